// A loss entered by the process machine plays the loss sound and asks for a Failure vibration,
// besides the records it fires (tests/core/ProcessMgrTest.cpp follows those).
#include <gtest/gtest.h>

#include "core/flow/ProcessMgr.h"
#include "platform/audio/AudioSource.h"
#include "platform/system/Haptics.h"
#include "services/AudioMgr.h"
#include "services/Sdk_VibrationMgr.h"
#include "services/ServicesFixture.h"

namespace skewers::testing {
namespace {

using T = ProcessMgr::Trigger;

class ProcessMgrLossTest : public ServicesTest {
 protected:
  void SetUp() override {
    Bus();
    UseAssets({"sounds/lose"});
    GameObject& go = GameObject::Create("AudioMgr");
    go.SetActive(false);
    audio = &go.AddComponent<AudioMgr>();
    audio->clipArr = {{{"sounds/lose"}, "fx_lose_1"}};
    go.SetActive(true);
    Game::AddMgr<AudioMgr>(audio);
    process = Game::AddMgr<ProcessMgr>();
    Game::AddMgr<Sdk_VibrationMgr>(false);
    RunFrames(20);  // past the haptics' cool-down from the start
  }
  void Run(T trigger) {
    Task<> t = process->TryFire(trigger);
    for (int i = 0; i < 10 && !t.IsCompleted(); ++i) RunFrames(1);
    ASSERT_TRUE(t.IsCompletedSuccessfully());
  }
  bool LossSoundPlays() {
    std::vector<Ref<AudioSource>> sources;
    return audio->TryGetAudioSource("fx_lose_1", sources) && sources[0] && sources[0]->isPlaying();
  }

  AudioMgr* audio = nullptr;
  ProcessMgr* process = nullptr;
};

TEST_F(ProcessMgrLossTest, EachLossPlaysTheLossSoundAndAsksForAFailureVibration) {
  Run(T::MainMenu);
  Run(T::GameStart);
  EXPECT_FALSE(LossSoundPlays());
  EXPECT_TRUE(Haptics::Requests().empty());

  Run(T::GameLose);
  EXPECT_TRUE(LossSoundPlays());
  ASSERT_EQ(Haptics::Requests().size(), 1u);
  EXPECT_EQ(Haptics::Requests()[0].kind, static_cast<std::int32_t>(EHapticTypes::Failure));

  RunFrames(20);
  Run(T::Revive);
  Run(T::GameLose);  // the second loss: the same sound and vibration
  EXPECT_TRUE(LossSoundPlays());
  EXPECT_EQ(Haptics::Requests().size(), 2u);
}

TEST_F(ProcessMgrLossTest, AWinPlaysNoLossSound) {
  Run(T::MainMenu);
  Run(T::GameStart);
  Run(T::GameWin);
  EXPECT_FALSE(LossSoundPlays());
  EXPECT_TRUE(Haptics::Requests().empty());
}

}  // namespace
}  // namespace skewers::testing

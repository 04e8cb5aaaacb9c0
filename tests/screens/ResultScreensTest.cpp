// The win and fail windows of the game as a player meets them: the win screen's haptic, its
// filled stars for the stars earned, the victory sound a second after it starts showing and the
// star sounds from its animation; the fail screen's haptic; and their buttons, tapped where
// they are drawn, closing the window and firing the keys the game flow answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "screens/GameScreensFixture.h"
#include "screens/UI_Win.h"
#include "services/EHapticTypes.h"

namespace skewers::testing {
namespace {

class ResultScreensTest : public GameScreensTest {
 protected:
  /// Records each fire of `key` by its name.
  void Hear(std::string_view key) {
    bus->SubAcion(&listener, [this, k = std::string(key)] { heard.push_back(k); }, key);
  }
  static bool Shown(const GameObject* go) { return go && go->activeInHierarchy(); }

  ScreenListener listener;
  std::vector<std::string> heard;
};

TEST_F(ResultScreensTest, TheWinScreenShakesFillsTheEarnedStarsAndPlaysItsSoundsInTime) {
  common->starCount = 2;
  RunFor(200);  // past the haptics cool-down of the game's start
  Haptics::ClearRequests();
  ui->CreateMain("胜利");
  RunFrames(2);
  UIMain* win = ui->Get("胜利");
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(Haptic(), std::vector<int>{static_cast<int>(EHapticTypes::Success)}) << "in the frame it was made";
  EXPECT_TRUE(Shown(Find(*win, "Star1/Filled")));
  EXPECT_TRUE(Shown(Find(*win, "Star2/Filled")));
  EXPECT_FALSE(Shown(Find(*win, "Star3/Filled"))) << "two stars earned: the third shows empty";
  EXPECT_FALSE(Playing("9胜利结算"));

  RunFor(400);  // the star animation's first event comes at 0.45 s
  EXPECT_FALSE(Playing("10星星的"));
  RunFor(100);
  EXPECT_TRUE(Playing("10星星的"));
  RunFor(450);
  EXPECT_FALSE(Playing("9胜利结算"));
  RunFor(100);
  EXPECT_TRUE(Playing("9胜利结算")) << "a second after the window started showing";

  ui->CreateMain("胜利");  // shown again while open: no second haptic
  RunFor(200);
  EXPECT_EQ(Haptic().size(), 1u);
}

TEST_F(ResultScreensTest, TheStarsSoundAtRisingPitch) {
  UIMain& win = Open("胜利");
  auto* screen = win.GetComponent<UI_Win>();
  ASSERT_NE(screen, nullptr);
  std::vector<Ref<AudioSource>> sources;
  ASSERT_TRUE(audio->TryGetAudioSource("10星星的", sources));
  const float expected[] = {0.7f, 1.0f, 1.3f};
  for (int i = 0; i < 3; ++i) {
    if (i == 0) screen->星星的1();
    if (i == 1) screen->星星的2();
    if (i == 2) screen->星星的3();
    bool found = false;
    for (const Ref<AudioSource>& s : sources)
      if (s && s->isPlaying() && s->pitch() == expected[i] && s->volume() == 0.5f) found = true;
    EXPECT_TRUE(found) << "star " << i + 1;
  }
}

TEST_F(ResultScreensTest, TheWinScreensButtonsCloseItAndGoHomeOrToTheNextLevel) {
  Hear(AllEvent::Evt_CloseInGameUI);
  Hear(AllEvent::Evt_Start);
  UIMain& win = Open("胜利");
  TapOn(win, "Panel/Next");
  EXPECT_EQ(heard, std::vector<std::string>{std::string(AllEvent::Evt_Start)});
  RunFor(300);
  EXPECT_EQ(win.currentLayer, EWindowLayer::Hiden);

  Open("胜利");
  TapOn(win, "Panel/Menu");
  EXPECT_EQ(heard.back(), std::string(AllEvent::Evt_CloseInGameUI));
  RunFor(300);
  EXPECT_EQ(win.FsmState(), UIMain::State::Closed);
}

TEST_F(ResultScreensTest, TheFailScreenShakesAndItsButtonsReviveRestartOrGoHome) {
  Hear(AllEvent::Evt_Revive);
  Hear(AllEvent::Evt_Start);
  Hear(AllEvent::Evt_CloseInGameUI);
  struct Case {
    const char* button;
    std::string_view key;
  };
  for (const Case& c : {Case{"Panel/Revive", AllEvent::Evt_Revive}, Case{"Panel/Restart", AllEvent::Evt_Start},
                        Case{"Panel/Home", AllEvent::Evt_CloseInGameUI}}) {
    SCOPED_TRACE(c.button);
    RunFor(200);  // past the haptics cool-down
    Haptics::ClearRequests();
    heard.clear();
    UIMain& fail = Open("失败");
    EXPECT_EQ(Haptic(), std::vector<int>{static_cast<int>(EHapticTypes::Failure)});
    TapOn(fail, c.button);
    EXPECT_EQ(heard, std::vector<std::string>{std::string(c.key)});
    RunFor(400);
    EXPECT_EQ(fail.currentLayer, EWindowLayer::Hiden);
  }
}

TEST_F(ResultScreensTest, TheFailScreenWithoutReviveRestartsOrGoesHome) {
  Hear(AllEvent::Evt_Start);
  Hear(AllEvent::Evt_CloseInGameUI);
  Haptics::ClearRequests();
  UIMain& fail = Open("无广告失败");
  EXPECT_EQ(Find(fail, "Panel/Revive"), nullptr);
  TapOn(fail, "Panel/Restart");
  RunFor(400);
  EXPECT_EQ(fail.currentLayer, EWindowLayer::Hiden);
  Open("无广告失败");
  TapOn(fail, "Panel/Home");
  EXPECT_EQ(heard, (std::vector<std::string>{std::string(AllEvent::Evt_Start), std::string(AllEvent::Evt_CloseInGameUI)}));
}

}  // namespace
}  // namespace skewers::testing

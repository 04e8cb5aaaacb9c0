// Start-up on a small scene made in code: the registration order, the scan of the scene's
// managers, isInited, and the launch event one frame later.
#include "core/GameEntry.h"
#include "core/flow/ProcessMgr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CoreFixture.h"
#include "core/GameStateMgr.h"
#include "platform/Time.h"

namespace skewers {
namespace {

using testing::CoreTest;

constexpr std::string_view kLaunch = "Evt-游戏启动";

/// A manager placed in the scene.
class SceneMgr : public MonoSingleton<SceneMgr> {
  SKEWERS_TYPE(SceneMgr, MonoSingleton<SceneMgr>, "Tests.SceneMgr")
};

/// A manager on an inactive object: it has not run its creation step.
class HiddenMgr : public MonoSingleton<HiddenMgr> {
  SKEWERS_TYPE(HiddenMgr, MonoSingleton<HiddenMgr>, "Tests.HiddenMgr")
};

/// Subscribes to the launch event before its first frame, as the game-flow conductor does,
/// and notes the frames in which it hears it.
class LaunchListener : public QuilMono {
  SKEWERS_TYPE(LaunchListener, QuilMono, "Tests.LaunchListener")

 public:
  void Start() override {
    DelegateMgr* bus = Game::GetMgr<DelegateMgr>();
    ASSERT_NE(bus, nullptr);
    bus->SubAcion(this, [this] { heardAt.push_back(Time::frameCount()); }, kLaunch);
  }
  std::vector<std::int64_t> heardAt;
};

class GameEntryTest : public CoreTest {
 protected:
  /// The start scene: a scene manager, a hidden one, a listener, then the start-up component.
  GameEntry& BuildStartScene() {
    AddOn<SceneMgr>("UIMgr");
    GameObject& hidden = GameObject::Create("Hidden");
    hidden.SetActive(false);
    hidden.AddComponent<HiddenMgr>();
    listener = &AddOn<LaunchListener>("Listener");
    return AddOn<GameEntry>("GameEntry");
  }
  LaunchListener* listener = nullptr;
};

TEST_F(GameEntryTest, StartUpRegistersInOrderThenLaunchesOneFrameLater) {
  BuildStartScene();
  EXPECT_TRUE(Game::isInited()) << "registration runs inside the creation step";
  EXPECT_EQ(Application::targetFrameRate(), 60);
  EXPECT_EQ(Lines("mgr "), (std::vector<std::string>{
                               "<color=#00628E>[Test]</color>add mgr : Quil.DelegateMgr",
                               "<color=#00628E>[Test]</color>add mgr : Quil.ProcessMgr",
                               "<color=#00628E>[Test]</color>add mgr : Quil.GameStateMgr",
                               "<color=#00628E>[Test]</color>add mgr : Tests.SceneMgr",
                               "<color=#8A0002>[Debug]</color>mgr exist : Quil.ProcessMgr",
                               "<color=#8A0002>[Debug]</color>mgr exist : Quil.GameStateMgr",
                           }));
  EXPECT_EQ(Game::Instance()->mgrNameList(), (std::vector<std::string>{"DelegateMgr", "ProcessMgr", "GameStateMgr", "SceneMgr"}));
  EXPECT_EQ(Game::GetMgr<ProcessMgr>()->gameObject().name(), "2:ProcessMgr");
  EXPECT_EQ(Game::GetMgr<GameStateMgr>()->gameObject().name(), "3:GameStateMgr");
  EXPECT_EQ(Game::GetMgr<SceneMgr>()->gameObject().name(), "UIMgr");
  EXPECT_FALSE(Game::GetMgr<GameStateMgr>()->isGameStart);
  EXPECT_TRUE(listener->heardAt.empty());

  RunFrames(1);
  EXPECT_EQ(listener->heardAt, std::vector<std::int64_t>{1});
  RunFrames(5);
  EXPECT_EQ(listener->heardAt, std::vector<std::int64_t>{1}) << "exactly once";
  EXPECT_EQ(Game::GetMgr<HiddenMgr>(), nullptr) << "an inactive manager is not registered";
}

TEST_F(GameEntryTest, StartUpDuringPlayLaunchesInTheNextFrameNotBefore) {
  std::int64_t initedAt = -1;
  std::vector<std::int64_t> heardAt;
  AddRecorder(GameObject::Create("loader"), "loader").On("Update", [&](testing::Recorder& r) {
    if (Time::frameCount() != 3) return;
    r.gameObject().AddComponent<GameEntry>();
    initedAt = Game::isInited() ? Time::frameCount() : -1;
    Game::GetMgr<DelegateMgr>()->SubAcion(&*Game::Instance(), [&] { heardAt.push_back(Time::frameCount()); }, kLaunch);
  });
  RunFrames(3);
  EXPECT_EQ(initedAt, 3);
  EXPECT_TRUE(heardAt.empty()) << "not in the frame that set isInited";
  RunFrames(3);
  EXPECT_EQ(heardAt, std::vector<std::int64_t>{4});
}

TEST_F(GameEntryTest, TheSceneRegistryComponentIsUsed) {
  Game& registry = AddOn<Game>("Registry");
  BuildStartScene();
  EXPECT_EQ(Game::Instance(), &registry);
  EXPECT_EQ(Game::GetMgr<GameStateMgr>()->transform().parent(), &registry.transform());
  EXPECT_EQ(engine->FindObjectsOfType<Game>().size(), 1u);
}

TEST_F(GameEntryTest, AStartUpComponentDestroyedBeforeItsWaitLaunchesNothing) {
  GameEntry& entry = BuildStartScene();
  Object::DestroyImmediate(&entry.gameObject());
  RunFrames(3);
  EXPECT_TRUE(listener->heardAt.empty());
}

TEST_F(GameEntryTest, ASceneRowFindsItsManagerOrStopsWithAnError) {
  EXPECT_FALSE((AddStartUpMgr<MgrKind::Scene, SceneMgr>()));
  EXPECT_TRUE(log.Has("GameEntry: the start scene holds no Tests.SceneMgr; start-up stops here"));
  EXPECT_TRUE(log.Contains("holds no Tests.SceneMgr", LogLevel::Error));
  SceneMgr& audio = AddOn<SceneMgr>("Audio");
  EXPECT_TRUE((AddStartUpMgr<MgrKind::Scene, SceneMgr>()));
  EXPECT_EQ(Game::GetMgr<SceneMgr>(), &audio);
  EXPECT_EQ(audio.gameObject().name(), "Audio") << "found in the scene, not renamed";
  EXPECT_TRUE(log.Has("<color=#00628E>[Test]</color>add mgr : Tests.SceneMgr"));
}

TEST_F(GameEntryTest, TestFuncOnlyLogs) {
  GameEntry& entry = BuildStartScene();
  log.Clear();
  entry.TestFunc(&entry.transform());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "<color=#00628E>[Test]</color>我跳过了游戏哦！");
}

}  // namespace
}  // namespace skewers

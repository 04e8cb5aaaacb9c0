// Start-up on a small scene made in code: the registration order, the scan of the scene's
// managers, isInited, and the launch event one frame later.
#include "core/flow/GameEntry.h"
#include "core/flow/ProcessMgr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CoreFixture.h"
#include "core/GameStateMgr.h"
#include "core/flow/CommonMgr.h"
#include "data/ConfigMgr.h"
#include "data/DataFixture.h"
#include "data/DataMgr.h"
#include "data/LoaderMgr.h"
#include "data/LocalizeMgr.h"
#include "gameplay/SpikeMgr.h"
#include "platform/tasks/Time.h"
#include "services/AnalyserMgr.h"
#include "services/AudioMgr.h"
#include "services/FpsMgr.h"
#include "services/Sdk_RateMyAppMgr.h"

namespace skewers {
namespace {

using testing::CoreTest;

// Puts together a start scene, adds the start-up component last, and reads from the log, the name
// list and the objects what registration did. Adding that component registers the managers at
// once, inside its creation step, so whatever the scene has to supply must already be there. The
// launch comes only with a later frame, and listeners note the frame number to pin it down. Other
// tests change one condition each: start-up in mid-play, a registry placed in the scene, a
// destroyed start-up component, or no audio manager.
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
  // Runs when the first frame comes, after the start-up component has registered the bus. The
  // assertion therefore also checks that registration did not wait for a frame.
  void Start() override {
    DelegateMgr* bus = Game::GetMgr<DelegateMgr>();
    ASSERT_NE(bus, nullptr);
    bus->SubAcion(this, [this] { heardAt.push_back(Time::frameCount()); }, kLaunch);
  }
  // Frame numbers instead of a counter, so one comparison shows both when and how often the event
  // came.
  std::vector<std::int64_t> heardAt;
};

class GameEntryTest : public CoreTest {
 protected:
  // Start-up loads the player record: the store lives in a data directory of the test's own.
  GameEntryTest() {
    // Set before a test builds its scene, since start-up reads the store.
    DataDirectory::Set(dataDir.path());
    KeyValueStore::ResetDefault();
  }
  ~GameEntryTest() override {
    // The store is reset while its directory is still set; the directory itself is removed later,
    // with the member below.
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
  }
  testing::DataTempDir dataDir{"entry"};

  /// The start scene: the audio manager, a scene manager, a hidden one, a listener, then the
  /// start-up component.
  GameEntry& BuildStartScene(bool withAudio = true) {
    if (withAudio) AddOn<AudioMgr>("AudioMgr");
    // The object name differs from the type name on purpose, to tell which of the two each check
    // uses.
    AddOn<SceneMgr>("UIMgr");
    GameObject& hidden = GameObject::Create("Hidden");
    // Made inactive before the component is added, so that its creation step does not run.
    hidden.SetActive(false);
    hidden.AddComponent<HiddenMgr>();
    // The engine owns the component; this pointer serves only while the scene lives.
    listener = &AddOn<LaunchListener>("Listener");
    return AddOn<GameEntry>("GameEntry");
  }
  LaunchListener* listener = nullptr;
};

TEST_F(GameEntryTest, StartUpRegistersInOrderThenLaunchesOneFrameLater) {
  BuildStartScene();
  // No frame has run since the component was added.
  EXPECT_TRUE(Game::isInited()) << "registration runs inside the creation step";
  EXPECT_EQ(Application::targetFrameRate(), 60);
  const std::string add = "<color=#00628E>[Test]</color>add mgr : ";
  const std::string exist = "<color=#8A0002>[Debug]</color>mgr exist : ";
  // The filter keeps both "add mgr" and "mgr exist" lines, in log order. Sixteen rows are added
  // first. The scan then meets the twelve of them that are components and adds only the scene
  // manager; the four plain ones, such as DelegateMgr, are on no object and do not come up.
  EXPECT_EQ(Lines("mgr "), (std::vector<std::string>{
                               add + "Quil.LoaderMgr",
                               add + "Quil.ConfigMgr",        add + "Quil.DelegateMgr",
                               add + "Quil.SaverMgr",         add + "Quil.CommonMgr",
                               add + "Quil.LocalizeMgr",      add + "Quil.AnalyserMgr",
                               add + "Quil.AudioMgr",         add + "Quil.FpsMgr",
                               add + "Quil.ProcessMgr",       add + "Quil.Sdk_VibrationMgr",
                               add + "Quil.Sdk_FacebookMgr",  add + "Quil.Sdk_RateMyAppMgr",
                               add + "Quil.DataMgr",          add + "Quil.GameStateMgr",
                               add + "Quil.SpikeMgr",
                               // the scene scan, in hierarchy order: the scene's own managers,
                               // then the registry's objects (in the persistent scene, last)
                               exist + "Quil.AudioMgr",       add + "Tests.SceneMgr",
                               exist + "Quil.LoaderMgr",
                               exist + "Quil.ConfigMgr",      exist + "Quil.CommonMgr",
                               exist + "Quil.LocalizeMgr",    exist + "Quil.AnalyserMgr",
                               exist + "Quil.FpsMgr",         exist + "Quil.ProcessMgr",
                               exist + "Quil.Sdk_RateMyAppMgr", exist + "Quil.DataMgr",
                               exist + "Quil.GameStateMgr",   exist + "Quil.SpikeMgr",
                           }));
  // Names here are without the type's prefix. The scene manager comes seventeenth because the scan
  // follows the rows, and the inactive one is not listed.
  EXPECT_EQ(Game::Instance()->mgrNameList(),
            (std::vector<std::string>{"LoaderMgr", "ConfigMgr", "DelegateMgr", "SaverMgr", "CommonMgr", "LocalizeMgr",
                                      "AnalyserMgr", "AudioMgr", "FpsMgr", "ProcessMgr", "Sdk_VibrationMgr",
                                      "Sdk_FacebookMgr", "Sdk_RateMyAppMgr", "DataMgr", "GameStateMgr",
                                      "SpikeMgr", "SceneMgr"}));
  // Component managers carry their registration numbers; plain and scene managers use one.
  const std::pair<std::string, Component*> named[] = {
      {"1:LoaderMgr", Game::GetMgr<LoaderMgr>()},
      {"2:ConfigMgr", Game::GetMgr<ConfigMgr>()},     {"5:CommonMgr", Game::GetMgr<CommonMgr>()},
      {"6:LocalizeMgr", Game::GetMgr<LocalizeMgr>()}, {"7:AnalyserMgr", Game::GetMgr<AnalyserMgr>()},
      {"9:FpsMgr", Game::GetMgr<FpsMgr>()},           {"10:ProcessMgr", Game::GetMgr<ProcessMgr>()},
      {"13:Sdk_RateMyAppMgr", Game::GetMgr<Sdk_RateMyAppMgr>()},
      {"14:DataMgr", Game::GetMgr<DataMgr>()},        {"15:GameStateMgr", Game::GetMgr<GameStateMgr>()},
      {"16:SpikeMgr", Game::GetMgr<SpikeMgr>()},
      {"AudioMgr", Game::GetMgr<AudioMgr>()},
  };
  // The number is the place in the name list. The gaps at 3, 4, 11 and 12 are the plain managers,
  // and 8 is the audio manager, which came from the scene and kept its name.
  for (const auto& [name, mgr] : named) {
    ASSERT_NE(mgr, nullptr) << name;
    EXPECT_EQ(mgr->gameObject().name(), name);
  }
  EXPECT_EQ(Game::GetMgr<SceneMgr>()->gameObject().name(), "UIMgr");
  EXPECT_FALSE(Game::GetMgr<GameStateMgr>()->isGameStart);
  EXPECT_TRUE(listener->heardAt.empty());

  RunFrames(1);
  // The listener subscribes and hears the event in this same frame, so the launch must come after
  // the first calls to Start.
  EXPECT_EQ(listener->heardAt, std::vector<std::int64_t>{1});
  RunFrames(5);
  EXPECT_EQ(listener->heardAt, std::vector<std::int64_t>{1}) << "exactly once";
  EXPECT_EQ(Game::GetMgr<HiddenMgr>(), nullptr) << "an inactive manager is not registered";
}

TEST_F(GameEntryTest, StartUpDuringPlayLaunchesInTheNextFrameNotBefore) {
  // Stays -1 unless the start-up component was added and registration had finished by the next
  // statement.
  std::int64_t initedAt = -1;
  std::vector<std::int64_t> heardAt;
  AddOn<AudioMgr>("AudioMgr");
  AddRecorder(GameObject::Create("loader"), "loader").On("Update", [&](testing::Recorder& r) {
    // Update runs in each frame; the guard adds the component once, in frame 3.
    if (Time::frameCount() != 3) return;
    r.gameObject().AddComponent<GameEntry>();
    initedAt = Game::isInited() ? Time::frameCount() : -1;
    // Subscribed in the frame of registration, with the registry component as owner because the
    // test has no component of its own.
    Game::GetMgr<DelegateMgr>()->SubAcion(&*Game::Instance(), [&] { heardAt.push_back(Time::frameCount()); }, kLaunch);
  });
  RunFrames(3);
  EXPECT_EQ(initedAt, 3);
  EXPECT_TRUE(heardAt.empty()) << "not in the frame that set isInited";
  RunFrames(3);
  // Registered in frame 3, launched in frame 4, and not again in frames 5 and 6.
  EXPECT_EQ(heardAt, std::vector<std::int64_t>{4});
}

TEST_F(GameEntryTest, TheSceneRegistryComponentIsUsed) {
  // Added before the start scene, so that start-up finds it when it first asks for the registry.
  Game& registry = AddOn<Game>("Registry");
  BuildStartScene();
  EXPECT_EQ(Game::Instance(), &registry);
  // Managers made by start-up hang under the registry of the scene.
  EXPECT_EQ(Game::GetMgr<GameStateMgr>()->transform().parent(), &registry.transform());
  EXPECT_EQ(engine->FindObjectsOfType<Game>().size(), 1u);
}

TEST_F(GameEntryTest, AStartUpComponentDestroyedBeforeItsWaitLaunchesNothing) {
  GameEntry& entry = BuildStartScene();
  // Removes the component before any frame runs. The registrations stay, as the listener still
  // finds the bus, but the wait belongs to the component and ends with it.
  Object::DestroyImmediate(&entry.gameObject());
  RunFrames(3);
  EXPECT_TRUE(listener->heardAt.empty());
}

TEST_F(GameEntryTest, ASceneRowFindsItsManagerOrStopsWithAnError) {
  // The extra parentheses keep the macro from taking the comma between the template arguments as
  // its own.
  EXPECT_FALSE((AddStartUpMgr<MgrKind::Scene, SceneMgr>()));
  EXPECT_TRUE(log.Has("GameEntry: the start scene holds no Tests.SceneMgr; start-up stops here"));
  // The line above compares the text; this one also checks that it was logged as an error.
  EXPECT_TRUE(log.Contains("holds no Tests.SceneMgr", LogLevel::Error));
  // The same call succeeds once the scene holds the manager, so the failed attempt left nothing
  // behind that blocks a second one.
  SceneMgr& audio = AddOn<SceneMgr>("Audio");
  EXPECT_TRUE((AddStartUpMgr<MgrKind::Scene, SceneMgr>()));
  EXPECT_EQ(Game::GetMgr<SceneMgr>(), &audio);
  EXPECT_EQ(audio.gameObject().name(), "Audio") << "found in the scene, not renamed";
  EXPECT_TRUE(log.Has("<color=#00628E>[Test]</color>add mgr : Tests.SceneMgr"));
}

TEST_F(GameEntryTest, AStartSceneWithoutTheAudioManagerStopsAtItsRow) {
  BuildStartScene(/*withAudio=*/false);
  EXPECT_TRUE(log.Has("GameEntry: the start scene holds no Quil.AudioMgr; start-up stops here"));
  EXPECT_FALSE(Game::isInited());
  // The seven rows before the audio manager stay registered. Start-up stops without undoing them,
  // and the launch waits for isInited, which stays false.
  EXPECT_EQ(Game::Instance()->mgrNameList().back(), "AnalyserMgr") << "no row after the audio manager's";
  RunFrames(3);
  EXPECT_TRUE(listener->heardAt.empty()) << "the game is never launched";
}

TEST_F(GameEntryTest, TestFuncOnlyLogs) {
  GameEntry& entry = BuildStartScene();
  // Drops the start-up lines, so the single line counted below comes from the call.
  log.Clear();
  entry.TestFunc(&entry.transform());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "<color=#00628E>[Test]</color>我跳过了游戏哦！");
}

}  // namespace
}  // namespace skewers

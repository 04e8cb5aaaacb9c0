// The real start scene, loaded as the game loads it: start-up registers the managers in their
// fixed order and launches the game one frame after the registry is initialised.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/QuilMono.h"
#include "core/flow/CommonMgr.h"
#include "data/SaverMgr.h"
#include "gameplay/LevelMgr.h"
#include "data/DataFixture.h"
#include "platform/scene/SceneLoader.h"
#include "platform/tasks/Time.h"
#include "support/Harness.h"
#include "support/ReadOnlyDir.h"
#include "ui/UIMgr.h"

namespace skewers {
namespace {

/// Subscribes to the launch event before the first frame's continuations, as the game-flow
/// conductor does.
class LaunchWatcher : public QuilMono {
  SKEWERS_TYPE(LaunchWatcher, QuilMono, "Tests.LaunchWatcher")
 public:
  void Start() override {
    // The handler records the frame number at the moment the event arrives, so one list answers
    // both questions the test has: how often the launch was announced and in which frame.
    Game::GetMgr<DelegateMgr>()->SubAcion(this, [this] { heardAt.push_back(Time::frameCount()); },
                                          AllEvent::Evt_GameActive);
  }
  // Holds one entry per firing heard; a launch announced twice would leave two entries and fail
  // the comparison with a one-element list.
  std::vector<std::int64_t> heardAt;
};

// Start-up loads the player record: the store lives in a data directory of the test's own.
class StartSceneTest : public testing::EngineTest {
 protected:
  // The directory is set before the default store is reset, so a store opened earlier cannot carry
  // over and the next one is opened in this test's own directory.
  StartSceneTest() {
    DataDirectory::Set(dataDir.path());
    KeyValueStore::ResetDefault();
  }
  // The destructor body runs before the members are destroyed, so the store is closed while its
  // directory still exists. Only then is the directory setting cleared for the next test.
  ~StartSceneTest() override {
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
  }
  // As a member it is built before the constructor body that reads its path, and it is destroyed
  // after the destructor body has closed the store.
  testing::DataTempDir dataDir{"start"};
};

/// The same for a whole run of the program.
struct ProgramDataDir {
  // The tests that call RunGame use no fixture, so they declare this as their first local. Locals
  // are destroyed in reverse order, which keeps the directory in place until the run and the log
  // capture are over.
  ProgramDataDir() {
    DataDirectory::Set(dir.path());
    KeyValueStore::ResetDefault();
  }
  ~ProgramDataDir() {
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
  }
  testing::DataTempDir dir{"program"};
};

TEST_F(StartSceneTest, StartUpRegistersTheManagersAndLaunchesOneFrameAfterItIsInitialised) {
  ASSERT_NE(SceneLoader::LoadScene("scenes/Start"), nullptr);
  EXPECT_TRUE(Game::isInited());
  std::vector<std::string> trace;
  // Other log lines are filtered out, but the order is kept. Comparing whole lists then makes a
  // missing, an additional or a moved manager fail alike.
  for (const auto& line : log.Lines())
    if (line.text.find("add mgr : ") != std::string::npos) trace.push_back(line.text);
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "<color=#00628E>[Test]</color>add mgr : Quil.LoaderMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.ConfigMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.DelegateMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.SaverMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.CommonMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.LocalizeMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.AnalyserMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.AudioMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.FpsMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.ProcessMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.Sdk_VibrationMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.Sdk_FacebookMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.Sdk_RateMyAppMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.DataMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.GameStateMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.SpikeMgr",
                       "<color=#00628E>[Test]</color>add mgr : Quil.UIMgr",
                       "<color=#00628E>[Test]</color>add mgr : Pellow.Gameplay.LevelMgr",
                       "<color=#00628E>[Test]</color>add mgr : Pellow.Gameplay.FoodMgr",
                       "<color=#00628E>[Test]</color>add mgr : Pellow.Gameplay.PhysicTrajectoryMgr",
                   }));

  // The watcher is created after the scene has loaded but before a frame has run, so its Start
  // still comes in time to hear a launch in frame 1.
  auto& watcher = GameObject::Create("watcher").AddComponent<LaunchWatcher>();
  // The launch is due in the first frame; the two further frames would reveal a second firing.
  RunFrames(3);
  EXPECT_EQ(watcher.heardAt, std::vector<std::int64_t>{1}) << "fired once, in the first frame";
}

TEST_F(StartSceneTest, TheWindowManagerHasItsFourLayerRootsWithTheParkingRootHidden) {
  ASSERT_NE(SceneLoader::LoadScene("scenes/Start"), nullptr);
  UIMgr* ui = Game::GetMgr<UIMgr>();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->resPath, "UI");
  // A fatal check, because the loop below indexes four entries of the list.
  ASSERT_EQ(ui->layersList.size(), 4u);
  const std::vector<std::string> names{"Hiden", "Still", "Dynamic", "Pop"};
  for (std::size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(ui->layersList[i]) << names[i];
    EXPECT_EQ(ui->layersList[i]->name(), names[i]);
    // Index 0 is the parking root and must be inactive; for 1, 2 and 3 the comparison gives true,
    // so those roots must be active.
    EXPECT_EQ(ui->layersList[i]->activeSelf(), i != 0) << names[i];
  }
}

TEST(GameProgramTest, HeadlessRunOfThreeFramesPrintsTheRegistrationTraceAndEndsCleanly) {
  ProgramDataDir data;
  LogCapture log;
  CommandLine options;
  options.headless = true;
  options.frames = 3;
  EXPECT_EQ(RunGame(options), 0);
  EXPECT_TRUE(log.Has("<color=#00628E>[Test]</color>add mgr : Quil.DelegateMgr"));
  EXPECT_FALSE(log.Contains("", LogLevel::Error)) << "a clean start logs no error";
}

TEST(GameProgramTest, TheRunsSeedIsWrittenToTheLogAndASetSeedIsKept) {
  ProgramDataDir data;
  LogCapture log;
  CommandLine options;
  options.headless = true;
  options.frames = 2;
  options.seed = 42;
  EXPECT_EQ(RunGame(options), 0);
  EXPECT_TRUE(log.Has("skewers: random seed 42 (from --seed)"));
  // The same options serve a second run in the same process, now without a seed. The log is
  // cleared as well, so that no line of the first run can satisfy the check on the second.
  options.seed.reset();
  log.Clear();
  EXPECT_EQ(RunGame(options), 0);
  EXPECT_TRUE(log.Contains("(from the system; --seed ")) << "a seed the player can give back with --seed";
}

TEST(GameProgramTest, AMissingStartSceneIsNamedAndEndsTheRunWithAnError) {
  ProgramDataDir data;
  LogCapture log;
  CommandLine options;
  options.headless = true;
  options.frames = 3;
  options.scene = "scenes/DoesNotExist";
  // The exit code is 1 here against 0 for a good run, so a calling script can tell the two apart
  // without reading the log.
  EXPECT_EQ(RunGame(options), 1);
  EXPECT_TRUE(log.Contains("scenes/DoesNotExist", LogLevel::Error));
}

/// Saves a player at level 5 into the store of `dir`, as an earlier run would have.
void SaveLevelFive(const std::filesystem::path& dir) {
  // The store is a local object, so it is gone when the helper returns, before a caller reads the
  // file's bytes or makes the directory read-only.
  KeyValueStore store(dir / "store.db");
  store.SetString("Pellow.Common.PlayerData",
                  R"({"_id":1,"currentLevel":5,"maxLevel":5,"coin":12,"isAudioOn":false,"isAudioFXOn":true,)"
                  R"("isShakeOn":false,"isRemoveAds":false})");
  // Flushing here puts the record on disk; the callers compare the file itself, so a record still
  // pending in memory would not do. The fatal assertion is also why this helper returns void.
  ASSERT_TRUE(store.Flush());
}

// Binary mode keeps line ends as they are, which a byte-for-byte comparison needs. A file that
// cannot be opened gives an empty string.
std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts lines, not occurrences: a line that holds the text twice adds one. The comparison yields
// a bool, which adds 0 or 1 to the sum.
int LinesContaining(const LogCapture& log, std::string_view part) {
  int n = 0;
  for (const auto& line : log.Lines()) n += line.text.find(part) != std::string::npos;
  return n;
}

TEST_F(StartSceneTest, AReadOnlyDataDirectoryWithASavedLevelFiveStartsAtLevelFiveAndLeavesTheFileAsItWas) {
  SaveLevelFive(dataDir.path());
  // Read after the record was flushed and before the game starts, so that a write by the game
  // shows up as a difference at the end.
  const std::string before = Bytes(dataDir.path() / "store.db");
  {
    testing::ReadOnlyDir readOnly(dataDir.path());
    // If the directory could still be written to, an unchanged file and a failed save would prove
    // nothing, so the test stops here.
    ASSERT_TRUE(readOnly.Holds());
    // The store is reset once more after the directory became read-only, so the game has to open
    // it under that condition and not reuse one opened earlier.
    KeyValueStore::ResetDefault();
    ASSERT_NE(SceneLoader::LoadScene("scenes/Start"), nullptr);
    CommonMgr* common = Game::GetMgr<CommonMgr>();
    ASSERT_NE(common, nullptr);
    ASSERT_NE(common->playerDt, nullptr);
    EXPECT_EQ(common->playerDt->currentLevel, 5) << "the saved record is read, not a new player's";
    EXPECT_EQ(common->playerDt->coin, 12);
    EXPECT_FALSE(log.Contains("New Data", LogLevel::Info));
    RunFrames(300);
    // A start request plays the saved level: level 5 is loaded and started.
    Game::GetMgr<DelegateMgr>()->FireAction(AllEvent::Evt_Start);
    // The start request is followed by loading, so the test lets 2000 ms pass before it looks for
    // the level in play.
    RunFor(2000);
    LevelMgr* levels = Game::GetMgr<LevelMgr>();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->trueLevel, 5);
    ASSERT_TRUE(levels->curLevel) << "the level is in play";
    common->playerDt->coin = 13;  // a change the game saves at once
    EXPECT_FALSE(Game::GetMgr<SaverMgr>()->Save(*common->playerDt)) << "the save says it did not reach the disk";
    RunFrames(10);
    KeyValueStore::ResetDefault();  // closing flushes what is pending: still nothing is written
    // Counted after the load, the refused save and the closing of the store, so a warning repeated
    // at one of these steps would make the count 2.
    EXPECT_EQ(LinesContaining(log, "progress will not be kept"), 1) << "the game says it once";
  }
  EXPECT_EQ(Bytes(dataDir.path() / "store.db"), before) << "the save file is byte-identical";
}

TEST(GameProgramTest, AReadOnlyDataDirectoryPlaysWithOneWarningAndNoError) {
  ProgramDataDir data;
  SaveLevelFive(data.dir.path());
  const std::string before = Bytes(data.dir.path() / "store.db");
  // The capture begins after the record was saved, so it holds the output of the run and not that
  // of the preparation.
  LogCapture log;
  {
    testing::ReadOnlyDir readOnly(data.dir.path());
    ASSERT_TRUE(readOnly.Holds());
    CommandLine options;
    options.headless = true;
    options.frames = 120;
    EXPECT_EQ(RunGame(options), 0);
  }
  EXPECT_EQ(LinesContaining(log, "progress will not be kept"), 1);
  // Going through the lines one by one makes a failure print the text of each offending line.
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
  EXPECT_EQ(Bytes(data.dir.path() / "store.db"), before);
}

}  // namespace
}  // namespace skewers

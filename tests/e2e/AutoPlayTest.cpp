// The autoplay player plays the real game through the screen: it wins every designed level within
// three attempts (revive taken where offered), its release world predicts where the foods land,
// and the program's headless run prints one line per level, the same lines for the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "app/App.h"
#include "core/flow/CommonMgr.h"
#include "data/DataMgr.h"
#include "e2e/GameFixture.h"

namespace skewers::testing {
namespace {

/// Designed levels: indices 0 … 29 of the level tables.
constexpr int kDesignedLevels = 30;

class AutoPlayWinsTest : public GameTest, public ::testing::WithParamInterface<int> {};

TEST_P(AutoPlayWinsTest, WinsTheLevelWithinThreeAttempts) {
  const int index = GetParam();
  const DataMgr* data = Game::GetMgr<DataMgr>();
  ASSERT_TRUE(data);
  if (index >= static_cast<int>(data->levelCfgArr.size())) GTEST_SKIP() << "the tables hold no level " << index;
  // The player's record says where the main menu's start goes: as if the player had reached it.
  Record().currentLevel = index;
  Record().maxLevel = std::max(Record().maxLevel, index);
  AutoPlayer& player = Autoplay({.levels = 3});
  bool won = false;
  RunUntil([&] {
    won = std::any_of(player.results().begin(), player.results().end(), [](const LevelResult& r) { return r.won; });
    return won || player.finished();
  }, 3 * 600'000.0);
  for (const LevelResult& r : player.results()) std::cout << "autoplay: " << r.Line() << "\n";
  std::cout << "autoplay: " << player.landingsAsPredicted() << " of " << player.landingsSeen()
            << " landings as predicted, " << player.simulatedSteps() << " steps simulated\n";
  ASSERT_FALSE(player.results().empty()) << "level " << index << " was never finished";
  EXPECT_TRUE(won) << "level " << index << " lost three times";
  for (const LevelResult& r : player.results()) EXPECT_EQ(r.index, index) << "a lost level is played again";
  EXPECT_FALSE(log.Contains("", LogLevel::Error)) << "level " << index;
  // The release world is a copy of the level: most foods land where it said.
  EXPECT_GE(player.landingsAsPredicted() * 10, player.landingsSeen() * 8)
      << player.landingsAsPredicted() << " of " << player.landingsSeen() << " landings as predicted";
}

INSTANTIATE_TEST_SUITE_P(EveryDesignedLevel, AutoPlayWinsTest, ::testing::Range(0, kDesignedLevels),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

// The program's headless demo: `--headless --autoplay --levels N` prints one line per level, and
// with --seed the same lines (all but the wall time) on every run.
TEST(AutoPlayProgramTest, HeadlessRunPrintsOneLinePerLevelAndRepeatsWithTheSameSeed) {
  auto run = [](const std::string& label) {
    TempDir dir(label);
    LogCapture capture;
    const int code = RunProgram({"--headless", "--autoplay", "--levels", "2", "--seed", "42", "--data-dir",
                                 (dir.path() / "data").string(), "--state-dir", (dir.path() / "state").string(),
                                 "--shots", (dir.path() / "shots").string()},
                                stdout, stderr);
    EXPECT_EQ(code, 0);
    std::vector<std::string> lines;
    for (const auto& line : capture.Lines())
      if (line.level == LogLevel::Notice && line.text.rfind("autoplay: level ", 0) == 0)
        lines.push_back(std::regex_replace(line.text, std::regex(", [0-9.]+ s wall time$"), ""));
    std::vector<std::string> shots;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "shots")) shots.push_back(e.path().filename().string());
    std::sort(shots.begin(), shots.end());
    EXPECT_EQ(shots, (std::vector<std::string>{"play-001-level-01-end.png", "play-001-level-01-start.png",
                                               "play-002-level-02-end.png", "play-002-level-02-start.png"}));
    EXPECT_FALSE(capture.Contains("", LogLevel::Error));
    return lines;
  };
  const std::vector<std::string> first = run("autoplay-a");
  ASSERT_EQ(first.size(), 2u);
  EXPECT_TRUE(std::regex_match(first[0], std::regex(R"(autoplay: level 1: won, [0-3] stars?, 3/3 orders, [0-9]+ foods, [0-9.]+ s game time)")))
      << first[0];
  EXPECT_EQ(first[1].rfind("autoplay: level 2: won", 0), 0u) << first[1];
  EXPECT_EQ(run("autoplay-b"), first);
}

}  // namespace
}  // namespace skewers::testing

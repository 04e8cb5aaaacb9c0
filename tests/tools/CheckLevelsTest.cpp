// The level checker on the game's own assets (it passes) and on copies of them broken in one
// way each (it fails, naming the file and the fault). Each case copies the asset folder into
// a temporary directory of its own, breaks the copy and runs the checker program on it, with
// the checker's own temporary files in that directory too.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "support/TempDir.h"

namespace skewers::testing {
namespace {

// Runs the checker as a program of its own and judges it by its exit code and printed text alone.
// CheckLevels fills a CheckRun from one run; Replace and AddFields rewrite one file in place and
// tell by their result whether the break took hold. The case table pairs a break with the line it
// must bring out, and the loop copies the assets, breaks the copy, runs the checker and compares.
// The break has to come before the run and go to the copy, because the helpers overwrite the file
// they are given.
struct CheckRun {
  int code = -1;
  std::string output;
};

/// Runs the checker on `assets`; the player data it makes for its run goes below `temp`.
CheckRun CheckLevels(const std::filesystem::path& assets, const std::filesystem::path& temp) {
  // TMPDIR is set for this one command, not for the test process. The single quotes carry spaces
  // in the paths through the shell, so a path must not hold a single quote itself. popen's pipe
  // takes standard output alone; 2>&1 adds the error output to it.
  const std::string command = "TMPDIR='" + temp.string() + "' '" + SKEWERS_CHECK_LEVELS + "' --assets '" +
                              assets.string() + "' 2>&1";
  // The code starts at -1, so a run that could not begin matches none of the exit codes the tests
  // expect (0, 1 and 2).
  CheckRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  // The output is read to its end before pclose waits: a checker that filled the pipe with nobody
  // reading would block. The length n is passed along because fread puts no terminating zero into
  // the buffer.
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  // pclose waits for the program and returns a wait status, not the exit code, so the code has to
  // be unpacked from it. An end without a normal exit becomes -1.
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A file that cannot be opened reads as empty text. Replace then finds nothing and returns false,
// while the JSON parser in AddFields throws on it.
std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Replaces the first `from` in `file` by `to`; false when `from` is not there.
bool Replace(const std::filesystem::path& file, const std::string& from, const std::string& to) {
  // The match is byte for byte, spacing included. The whole text is in memory before the file is
  // opened again below, since that opening empties it; without a match the file stays untouched.
  std::string text = Read(file);
  const auto at = text.find(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
  // next Replace or the checker reads the finished file.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  return true;
}

/// Adds `fields` to the first component of type `type` on the object named `name` in the
/// template `file`, whatever the file's layout; false when there is no such component.
bool AddFields(const std::filesystem::path& file, const std::string& name, const std::string& type,
               const nlohmann::json& fields) {
  nlohmann::json doc = nlohmann::json::parse(Read(file));
  // Depth first, an object before its children. It is a std::function captured by reference
  // because the lambda calls itself by this name, which an auto variable would not allow.
  std::function<bool(nlohmann::json&)> visit = [&](nlohmann::json& node) {
    // An object of the right name without the wanted component does not end the search: it goes on
    // into the children and then the siblings.
    if (node.value("name", "") == name && node.contains("components"))
      for (auto& c : node["components"])
        if (c.value("type", "") == type) {
          // update overwrites fields of the same name and keeps the others, so an onClick already
          // on the button is replaced, not extended.
          c["fields"].update(fields);
          return true;
        }
    if (node.contains("children"))
      for (auto& child : node["children"])
        if (visit(child)) return true;
    return false;
  };
  if (!visit(doc)) return false;
  // This writes the whole document anew with an indent of one, so a later Replace on the same file
  // could no longer count on the original spacing.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << doc.dump(1);
  return true;
}

TEST(CheckLevelsTest, TheGamesLevelsAndTablesPass) {
  TempDir temp("check-levels");
  // This run reads the real asset folder, not a copy; the temporary directory is just for what the
  // checker writes.
  const CheckRun run = CheckLevels(SKEWERS_ASSET_DIR, temp.path());
  EXPECT_EQ(run.code, 0) << run.output;
  // The count belongs to the assets: a level added to or taken from the game changes this number
  // too.
  EXPECT_NE(run.output.find("30 level templates and their tables checked"), std::string::npos) << run.output;
}

TEST(CheckLevelsTest, ABrokenCopyFailsNamingTheFileAndTheFault) {
  struct Case {
    const char* name;
    // Takes the root of the copied assets.
    std::function<bool(const std::filesystem::path&)> breakIt;  // false when the break could not be made
    const char* expected;
  };
  // The search texts are exact pieces of the asset files, so reformatting an asset can make a
  // break return false. The cases do not depend on their order, as each starts from a fresh copy.
  const Case cases[] = {
      {"a level without skewers",
       [](const std::filesystem::path& a) {
         // Replace changes one occurrence per call, and the second call finds the next because the
         // first no longer matches. Both must succeed: one remaining skewer would keep the level
         // from having none.
         return Replace(a / "levels/Level3.json", "\"template\": \"skewers/Skewer\"", "\"template\": \"scenery/Counter\"") &&
                Replace(a / "levels/Level3.json", "\"template\": \"skewers/Skewer\"", "\"template\": \"scenery/Counter\"");
       },
       "check_levels: levels/Level3.json: has no skewer"},
      {"a skewer without its direction marker",
       [](const std::filesystem::path& a) {
         // The break is in the shared skewer template, but the expected line names a level that
         // uses it and the skewer's name there.
         return Replace(a / "skewers/Skewer.json", "\"direction\": { \"ref\": \"direction\" }", "\"direction\": null");
       },
       "check_levels: levels/Level0.json: the skewer 'Skewer (1)' has no direction marker"},
      {"a skewer without its bottom",
       [](const std::filesystem::path& a) { return Replace(a / "skewers/Skewer.json", "\"tag\": \"刺底部\",", ""); },
       "check_levels: levels/Level0.json: the skewer 'Skewer (1)' has no bottom"},
      {"a level without a start rope",
       [](const std::filesystem::path& a) {
         return Replace(a / "levels/Level0.json", "\"template\": \"anchors/Anchor\"", "\"template\": \"scenery/Counter\"");
       },
       "check_levels: levels/Level0.json: has no start rope"},
      {"a start rope without a spawn point",
       [](const std::filesystem::path& a) {
         // Unlike the case before, a start rope is still found here; what it lacks is its spawn
         // point.
         return Replace(a / "levels/Level0.json", "\"template\": \"anchors/Anchor\"", "\"template\": \"anchors/SwingAnchor\"");
       },
       "check_levels: levels/Level0.json: the start rope 'Start (1)' has no spawn point"},
      {"an order with a food type that does not exist",
       [](const std::filesystem::path& a) {
         // With 8 food types counted from 0, the last valid one is 7, so 8 is the first value out
         // of range.
         return Replace(a / "_Configs/OrderCfg.json", "\"typeArr\": [0, 0]", "\"typeArr\": [0, 8]");
       },
       "check_levels: _Configs/OrderCfg.json: order row 0 (_id 1) asks for the food type 8, which OrderIntCfg does not have (it has 8)"},
      {"an order of five foods",
       [](const std::filesystem::path& a) {
         // Type 0 is valid in the untouched table, so the number of foods is the one thing wrong
         // here.
         return Replace(a / "_Configs/OrderCfg.json", "\"typeArr\": [0, 0]", "\"typeArr\": [0, 0, 0, 0, 0]");
       },
       "check_levels: _Configs/OrderCfg.json: order row 0 (_id 1) asks for 5 foods"},
      {"a level of four orders",
       [](const std::filesystem::path& a) {
         return Replace(a / "_Configs/LevelCfg.json", "\"orderArr\": [0]", "\"orderArr\": [0, 1, 2, 3]");
       },
       "check_levels: _Configs/LevelCfg.json: level row 0 (_id 1) has 4 orders"},
      {"a level naming an order row that does not exist",
       [](const std::filesystem::path& a) {
         return Replace(a / "_Configs/LevelCfg.json", "\"orderArr\": [0]", "\"orderArr\": [500]");
       },
       "check_levels: _Configs/LevelCfg.json: level row 0 (_id 1) names the order row 500, which OrderCfg does not have"},
      {"tables that stop short of startRndLevel",
       [](const std::filesystem::path& a) { return Replace(a / "scenes/Start.json", "\"startRndLevel\": 30", "\"startRndLevel\": 31"); },
       "check_levels: _Configs/ResLevelCfg.json: has 30 rows, but a start can reach the level indices 0 to 30"},
      {"a level template that is missing",
       [](const std::filesystem::path& a) {
         // The template file stays where it is; the row's path changes. The table holds the bare
         // name, and the message shows it as levels/Level99.json.
         return Replace(a / "_Configs/ResLevelCfg.json", "\"path\": \"Level5\"", "\"path\": \"Level99\"");
       },
       "check_levels: _Configs/ResLevelCfg.json: row 5 names the level template levels/Level99.json, which does not load"},
      {"a level template that is not JSON",
       [](const std::filesystem::path& a) { return Replace(a / "levels/Level6.json", "{", "{ oops"); },
       "check_levels: _Configs/ResLevelCfg.json: row 6 names the level template levels/Level6.json, which does not load"},
      {"a sprite that is missing",
       [](const std::filesystem::path& a) {
         return Replace(a / "elements/Booster.json", "\"sprites/level/booster\"", "\"sprites/level/no-such-booster\"");
       },
       "check_levels: levels/Level5.json: Booster (SpriteRenderer).sprite names the Sprite 'sprites/level/no-such-booster'"},
      {"a sound clip that is missing",
       [](const std::filesystem::path& a) {
         std::filesystem::remove(a / "sounds/portal.wav");
         return true;
       },
       "check_levels: scenes/Start.json: AudioMgr (AudioMgr).clips names the AudioClip 'sounds/portal'"},
      {"a button that opens a window without a template",
       [](const std::filesystem::path& a) {
         // The braces build an onClick array holding one object with three fields. AddFields is
         // used because it finds the button by object and component, not by the text around it.
         return AddFields(a / "UI/暂停.json", "Continue", "Button",
                          {{"onClick", {{{"operation", "创建面板"}, {"argument", 1}, {"text", "没有的窗口"}}}}});
       },
       "check_levels: UI/暂停.json: Continue (Button) opens the window '没有的窗口', which has no template"},
      {"an animation event that plays a sound no clip has",
       [](const std::filesystem::path& a) {
         // The event is slipped in after the first length of 0.2, and its time of 0.1 lies inside
         // that length.
         return Replace(a / "animation/Food.json", "\"length\": 0.2,",
                        "\"length\": 0.2, \"events\": [{ \"time\": 0.1, \"function\": \"播放声音\", \"argument\": \"没有的声音\" }],");
       },
       "check_levels: animation/Food.json: the state Show plays the sound '没有的声音', which is not a key of the start "
       "scene's AudioMgr"},
      {"a food icon that is missing",
       [](const std::filesystem::path& a) { return std::filesystem::remove(a / "foods/Img/3-番茄.svg"); },
       "check_levels: _Configs/OrderIntCfg.json: the food type 3 has no icon foods/Img/3-番茄"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made inside the loop, so each case's copy is deleted before the next one begins and breaks
    // cannot pile up.
    TempDir temp("check-levels");
    const std::filesystem::path copy = temp.path() / "assets";
    // Without the recursive option the folders below the top one would not be copied with their
    // contents.
    std::filesystem::copy(SKEWERS_ASSET_DIR, copy, std::filesystem::copy_options::recursive);
    // A break that did not take hold ends the whole test here, later cases included, since the run
    // would then prove nothing. The two checks below let the loop go on.
    ASSERT_TRUE(c.breakIt(copy)) << "the case no longer fits the assets";
    const CheckRun run = CheckLevels(copy, temp.path());
    // 1 stands for faults found in the assets, apart from the 2 that a bad command line gives.
    EXPECT_EQ(run.code, 1) << run.output;
    // A search, not a comparison of the whole output, so the checker may print other lines around
    // the expected one.
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
  }
}

TEST(CheckLevelsTest, AnAssetRootThatIsNoFolderIsABadCommandLine) {
  TempDir temp("check-levels");
  // The folder "none" is not created, so the path is well formed but leads nowhere.
  const CheckRun run = CheckLevels(temp.path() / "none", temp.path());
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.output.find("the asset root is not a directory"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace skewers::testing

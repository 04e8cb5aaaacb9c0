// Where fontconfig found the fonts, kept for the next run: used while the font file and
// fontconfig's configuration are unchanged, and refused, never trusted, when damaged.
#include "platform/ui/FontLocations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/Debug.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace skewers {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
namespace fs = std::filesystem;

class FontLocationsTest : public ::testing::Test {
 protected:
  FontLocationsTest() {
    // These are 14 bytes, the size that the hand-written entries in the damaged-file test give for
    // this font.
    std::ofstream(face) << "a font's bytes";
    fs::create_directories(temp.path() / "config");
  }
  FontLocations::Location Where() const { return {face.string(), 2, "Test Sans"}; }
  /// A fresh run's view of the file.
  std::optional<FontLocations::Location> FindInANewRun(const char* family = "test sans") {
    // A new object knows only what it reads from the file, so a find here proves that the location
    // was written and is still accepted.
    FontLocations next;
    next.Use(file);
    return next.Find(family);
  }

  // Must stay the first member: the ones below build their paths from it while they are being
  // initialised.
  TempDir temp{"font-locations"};
  // fontconfig's user configuration lives under a folder of the test's own.
  ScopedEnv xdg{"XDG_CONFIG_HOME", (temp.path() / "config").string()};
  fs::path face = temp.path() / "Test.ttf";
  fs::path file = temp.path() / "font-locations.txt";
};

TEST_F(FontLocationsTest, AFamilyFoundInOneRunIsFoundInTheNextWithoutCaseMattering) {
  FontLocations first;
  first.Use(file);
  EXPECT_FALSE(first.Find("Test Sans")) << "nothing is known before anything is remembered";
  first.Remember("Test Sans", Where());
  // The first object is still alive here, so Remember itself writes the file and does not leave
  // that to the destructor.
  ASSERT_TRUE(fs::exists(file));

  const auto found = FindInANewRun("TEST SANS");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->file, face.string());
  EXPECT_EQ(found->index, 2);
  EXPECT_EQ(found->family, "Test Sans");
  EXPECT_FALSE(FindInANewRun("Other Sans"));
}

TEST_F(FontLocationsTest, AChangedOrRemovedFontFileOrAChangedConfigurationIsAskedAgain) {
  {
    FontLocations first;
    first.Use(file);
    first.Remember("Test Sans", Where());
  }
  ASSERT_TRUE(FindInANewRun());

  // Opening the stream empties the file, which then grows from 14 to 35 bytes.
  std::ofstream(face) << "an updated font, longer than before";
  EXPECT_FALSE(FindInANewRun()) << "the file changed size";

  {
    // Remembering the font again records its new size, so the next refusal can only come from the
    // configuration change below. The later block does the same before the font is removed.
    FontLocations again;
    again.Use(file);
    again.Remember("Test Sans", Where());
  }
  ASSERT_TRUE(FindInANewRun());
  std::ofstream(temp.path() / "config" / "fontconfig.conf");  // not fontconfig's name: no change
  ASSERT_TRUE(FindInANewRun());
  fs::create_directories(temp.path() / "config" / "fontconfig");
  std::ofstream(temp.path() / "config" / "fontconfig" / "fonts.conf") << "<fontconfig/>";
  EXPECT_FALSE(FindInANewRun()) << "the player's fontconfig configuration changed";

  {
    FontLocations again;
    again.Use(file);
    again.Remember("Test Sans", Where());
  }
  ASSERT_TRUE(FindInANewRun());
  fs::remove(face);
  EXPECT_FALSE(FindInANewRun()) << "the file is gone";
}

TEST_F(FontLocationsTest, ADamagedFileIsRefusedNamingItAndWrittenAnew) {
  const std::string head = "skewers font locations 1\nconfig " + FontLocations::ConfigStamp() + "\n";
  // Fields are separated by tabs: the family in lower case, the face index, the font file's size,
  // a further number, the family as written, and the font's full path.
  const std::string good = "test sans\t0\t14\t1\tTest Sans\t" + face.string() + "\n";
  struct Case {
    const char* what;
    std::string text;
  };
  // Each case spoils one thing and keeps the rest well formed, so every check is tried by itself.
  // The garbage is given with its length of 10, because without it the string would end at the
  // leading zero byte and be empty.
  const Case cases[] = {
      {"another version", "skewers font locations 9\n" + head.substr(head.find('\n') + 1) + good},
      {"no stamp", "skewers font locations 1\n" + good},
      {"a relative file", head + "test sans\t0\t14\t1\tTest Sans\tTest.ttf\n"},
      {"a field missing", head + "test sans\t0\t14\tTest Sans\t" + face.string() + "\n"},
      {"a negative index", head + "test sans\t-1\t14\t1\tTest Sans\t" + face.string() + "\n"},
      {"a size that is no number", head + "test sans\t0\tbig\t1\tTest Sans\t" + face.string() + "\n"},
      {"binary garbage", std::string("\0\x01\x02garbage", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    // A new capture for each case, so a warning from an earlier one cannot satisfy the check.
    LogCapture log;
    FontLocations run;
    run.Use(file);
    EXPECT_FALSE(run.Find("test sans"));
    EXPECT_TRUE(log.Contains("Text: the font locations file " + file.string(), LogLevel::Warning));
    // Remember replaces the refused file with a whole one, so the damage costs one lookup and does
    // not come back in each run.
    run.Remember("Test Sans", Where());
    EXPECT_TRUE(FindInANewRun()) << "written anew";
  }
}

TEST_F(FontLocationsTest, AFileThatCannotBeWrittenWarnsOnceAndTheRunGoesOn) {
  // The folder does not exist and is not created, so each attempt to write fails.
  file = temp.path() / "missing-folder" / "font-locations.txt";
  LogCapture log;
  FontLocations run;
  run.Use(file);
  run.Remember("Test Sans", Where());
  // The second failed write must stay silent, or the log would get a warning for every font.
  run.Remember("Other Sans", Where());
  int warnings = 0;
  for (const auto& line : log.Lines())
    warnings += line.level == LogLevel::Warning && line.text.find("cannot write the font locations file") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(run.Find("Test Sans")) << "this run still knows it";
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(FontLocationsTest, NamesThatWouldBreakTheFileAreNotKept) {
  FontLocations run;
  run.Use(file);
  // A tab would split one field into two and a line break would split one entry into two lines.
  // The third call has a relative path, which would depend on the folder the next run starts in.
  run.Remember("Test\tSans", Where());
  run.Remember("Test Sans", {face.string(), 0, "Test\nSans"});
  run.Remember("Test Sans", {"relative/Test.ttf", 0, "Test Sans"});
  EXPECT_FALSE(FindInANewRun("test\tsans"));
  EXPECT_FALSE(FindInANewRun());
}

}  // namespace
}  // namespace skewers

// Settings: the environment beats the settings file, which beats the built-in value; a broken
// file is reported with its path but never with the values it holds; an edited file is read
// again.
#include "platform/storage/Settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/Debug.h"
#include "platform/storage/DataDirectory.h"

namespace skewers {
namespace {

namespace fs = std::filesystem;

// The three parts are the key in settings.json, the environment variable and the built-in value,
// as the tests below use them.
constexpr Setting kColour{"colour", "SKEWERS_TEST_COLOUR", "red"};
constexpr Setting kSecret{"secret", "SKEWERS_TEST_SECRET", "built-in-secret"};

// Points the data directory at a temporary path named after the process id. Tests run in one
// process share that path and the environment, so both are cleared before and after each test.
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    dir = fs::path(::testing::TempDir()) / ("skewers-settings-" + std::to_string(getpid()));
    // Files left by a run that had the same process id would otherwise supply values where a test
    // expects the built-in one.
    fs::remove_all(dir);
    DataDirectory::Set(dir);
    unsetenv("SKEWERS_TEST_COLOUR");
    unsetenv("SKEWERS_TEST_SECRET");
  }
  ~SettingsTest() override {
    unsetenv("SKEWERS_TEST_COLOUR");
    unsetenv("SKEWERS_TEST_SECRET");
    DataDirectory::Set({});
    fs::remove_all(dir);
  }
  // The stream is a temporary, so it is flushed and closed by the end of the statement and the
  // next Get sees the whole text.
  void WriteFile(const std::string& text) {
    fs::create_directories(dir);
    std::ofstream(dir / "settings.json", std::ios::trunc) << text;
  }

  LogCapture log;
  fs::path dir;
};

TEST_F(SettingsTest, EnvironmentBeatsFileWhichBeatsTheBuiltInValue) {
  EXPECT_EQ(Settings::FilePath(), dir / "settings.json");
  // Nothing has created the directory yet, so a missing file must simply yield the built-in value.
  EXPECT_EQ(Settings::Get(kColour), "red");
  WriteFile(R"({"colour":"blue","unrelated":5})");
  EXPECT_EQ(Settings::Get(kColour), "blue");
  setenv("SKEWERS_TEST_COLOUR", "green", 1);
  EXPECT_EQ(Settings::Get(kColour), "green");
  setenv("SKEWERS_TEST_COLOUR", "", 1);  // an empty variable counts as unset
  EXPECT_EQ(Settings::Get(kColour), "blue");
  EXPECT_EQ(Settings::Get(kSecret), "built-in-secret");
  EXPECT_FALSE(log.Contains("Settings", LogLevel::Error));
}

TEST_F(SettingsTest, AnEditedFileIsReadAgain) {
  WriteFile(R"({"colour":"blue"})");
  EXPECT_EQ(Settings::Get(kColour), "blue");
  // The new text differs in length as well as content, so the two files can be told apart even if
  // both writes get the same timestamp.
  WriteFile(R"({"colour":"a longer colour name"})");
  EXPECT_EQ(Settings::Get(kColour), "a longer colour name");
  fs::remove(dir / "settings.json");
  EXPECT_EQ(Settings::Get(kColour), "red");
}

TEST_F(SettingsTest, ABrokenFileIsAWarningWithItsPathNeverWithItsValuesAndIsLeftInPlace) {
  struct Case {
    std::string text;
    const char* warningPart;
  };
  // Columns count from 1. In the second case the object fills columns 1 to 26 and a space is 27;
  // "tr" could still begin "true", so the error falls on the "a" at column 30. The explicit length
  // in the third case keeps the bytes after the embedded NUL. The last two cases are valid JSON of
  // the wrong shape.
  const Case cases[] = {
      {R"({"secret":"do-not-log-me", "colour": )", "is not valid JSON: syntax error while parsing value - unexpected end of input (line 1, column 37); the built-in"},
      {R"({"secret":"do-not-log-me"} trailing)", "is not valid JSON: syntax error while parsing value - invalid literal (line 1, column 30)"},
      {std::string("{\"secret\":\"do-not-log-me\"}\0{\"colour\":\"blue\"}", 45), "is not valid JSON: a NUL byte (JSON text holds none) (line 1, column 27)"},
      {R"({"secret":"do-not-log-me","colour":1e400})", "is not valid JSON: number overflow parsing (line 1, column 40)"},
      {R"({"secret":"do-not-log-me","colour":)" + std::string(500, '[') + std::string(500, ']') + "}",
       "is not valid JSON: objects and arrays nested deeper than 128 levels"},
      {"", "is not valid JSON: the text is empty; the built-in values are used"},
      {R"(["do-not-log-me"])", "must hold one JSON object of text values, not array"},
      {R"({"secret":"do-not-log-me","colour":7})", "the value of \"colour\" must be a string"},
  };
  for (const Case& c : cases) {
    // Without this, a message from an earlier case could satisfy or spoil the checks of this one.
    log.Clear();
    WriteFile(c.text);
    EXPECT_EQ(Settings::Get(kColour), "red") << c.text;
    EXPECT_TRUE(log.Contains("Settings: " + (dir / "settings.json").string(), LogLevel::Warning)) << c.text;
    EXPECT_TRUE(log.Contains(c.warningPart, LogLevel::Warning)) << c.text;
    EXPECT_FALSE(log.Contains("do-not-log-me")) << c.text;
    EXPECT_FALSE(log.Contains("Settings", LogLevel::Error)) << c.text;
    // Binary mode and stream-buffer iterators give back each byte, including NULs and spaces, for
    // an exact comparison.
    std::ifstream in(dir / "settings.json", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), c.text)
        << "the file is left as it was";
  }
}

}  // namespace
}  // namespace skewers

// The data directory: the flag beats the environment variable, which beats XDG_DATA_HOME,
// which beats ~/.local/share; the directory is made on first use.
#include "platform/storage/DataDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Debug.h"
#include "support/TempDir.h"

namespace skewers {
namespace {

namespace fs = std::filesystem;

/// Saves and restores the environment variables the choice reads, and the override.
class DataDirectoryTest : public ::testing::Test {
 protected:
  DataDirectoryTest() {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~DataDirectoryTest() override {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (saved[i]) setenv(kNames[i], saved[i]->c_str(), 1);
      else unsetenv(kNames[i]);
    }
    DataDirectory::Set({});
  }
  static void SetEnv(const char* name, const std::string& value) {
    if (value.empty()) unsetenv(name);
    else setenv(name, value.c_str(), 1);
  }

  static constexpr const char* kNames[] = {"SKEWERS_DATA_DIR", "XDG_DATA_HOME", "HOME"};
  std::vector<std::optional<std::string>> saved;
  testing::TempDir temp{"datadir"};
  const fs::path root = temp.path() / "root";
};

TEST_F(DataDirectoryTest, ChoosesTheFirstGivenOfFlagEnvironmentXdgAndHome) {
  struct Case {
    const char* flag;
    const char* skewersDataDir;
    const char* xdgDataHome;
    const char* home;
    const char* expected;  // below root
  };
  const Case cases[] = {
      {"flag", "env", "xdg", "home", "flag"},
      {"", "env", "xdg", "home", "env"},
      {"", "", "xdg", "home", "xdg/skewers"},
      {"", "", "", "home", "home/.local/share/skewers"},
      {"", "", "=relative-xdg", "home", "home/.local/share/skewers"},  // XDG paths must be absolute
  };
  for (const Case& c : cases) {
    // "" leaves a variable unset, "=text" sets the text itself, anything else is a path below root.
    const auto under = [&](const char* p) {
      if (*p == '=') return std::string(p + 1);
      return *p ? (root / p).string() : std::string();
    };
    DataDirectory::Set(*c.flag ? fs::path(under(c.flag)) : fs::path());
    SetEnv("SKEWERS_DATA_DIR", under(c.skewersDataDir));
    SetEnv("XDG_DATA_HOME", under(c.xdgDataHome));
    SetEnv("HOME", under(c.home));
    const fs::path got = DataDirectory::Get();
    EXPECT_EQ(got, root / c.expected) << c.expected;
    EXPECT_TRUE(fs::is_directory(got)) << got;  // made on first use
  }
}

TEST_F(DataDirectoryTest, ADirectoryThatCannotBeMadeIsReportedWithItsPath) {
  fs::create_directories(root);
  {
    std::FILE* f = std::fopen((root / "file").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  DataDirectory::Set(root / "file" / "data");
  LogCapture log;
  const fs::path got = DataDirectory::Get();
  EXPECT_EQ(got, root / "file" / "data");
  EXPECT_TRUE(log.Contains("DataDirectory: cannot create " + (root / "file" / "data").string(), LogLevel::Error));
}

}  // namespace
}  // namespace skewers

// The state directory, where each run's log is kept: the environment variable beats
// XDG_STATE_HOME, which beats ~/.local/state; choosing it makes nothing.
#include "platform/storage/StateDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace skewers {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;

TEST(StateDirectoryTest, ChoosesTheFirstGivenOfEnvironmentXdgAndHome) {
  testing::TempDir temp("statedir");
  const struct {
    const char* skewersStateDir;  // "" unset, "=text" the text itself, otherwise a path below the temp dir
    const char* xdgStateHome;
    const char* home;
    const char* expected;  // below the temp dir
  } cases[] = {
      {"env", "xdg", "home", "env"},
      {"", "xdg", "home", "xdg/skewers"},
      {"", "", "home", "home/.local/state/skewers"},
      {"", "=relative-xdg", "home", "home/.local/state/skewers"},  // XDG paths must be absolute
  };
  for (const auto& c : cases) {
    const auto value = [&](const char* p) -> std::optional<std::string> {
      if (!*p) return std::nullopt;
      if (*p == '=') return std::string(p + 1);
      return (temp.path() / p).string();
    };
    ScopedEnv state("SKEWERS_STATE_DIR", value(c.skewersStateDir));
    ScopedEnv xdg("XDG_STATE_HOME", value(c.xdgStateHome));
    ScopedEnv home("HOME", value(c.home));
    EXPECT_EQ(StateDirectory::Get(), temp.path() / c.expected) << c.expected;
    EXPECT_FALSE(fs::exists(temp.path() / c.expected)) << "choosing makes nothing";
  }
}

}  // namespace
}  // namespace skewers

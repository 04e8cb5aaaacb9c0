// The main of every test program. Before the first test runs, the data and state directories
// (and the XDG homes they fall back on) point into a fresh temporary directory of this
// process, removed when it ends: a test program run alone, outside ctest, never writes to the
// player's own record, settings, outbox or log. A test that starts this program again as a
// child (SKEWERS_TEST_HOME inherited) shares its parent's directory, which the parent removes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/TempDir.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::optional<skewers::testing::TempDir> own;
  std::filesystem::path home;
  if (const char* inherited = std::getenv("SKEWERS_TEST_HOME"); inherited && *inherited) {
    home = inherited;
  } else {
    home = own.emplace("test-run").path();
    setenv("SKEWERS_TEST_HOME", home.c_str(), 1);
  }
  setenv("SKEWERS_DATA_DIR", (home / "data").c_str(), 1);
  setenv("SKEWERS_STATE_DIR", (home / "state").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "xdg-data").c_str(), 1);
  setenv("XDG_STATE_HOME", (home / "xdg-state").c_str(), 1);
  return RUN_ALL_TESTS();
}

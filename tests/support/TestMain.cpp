// The main of every test program. Before the first test runs, the data and state directories
// (and the XDG homes they fall back on) point into a fresh temporary directory of this
// process, removed when it ends: a test program run alone, outside ctest, never writes to the
// player's own record, settings, outbox or log.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TempDir.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const skewers::testing::TempDir home("test-run");
  setenv("SKEWERS_DATA_DIR", (home.path() / "data").c_str(), 1);
  setenv("SKEWERS_STATE_DIR", (home.path() / "state").c_str(), 1);
  setenv("XDG_DATA_HOME", (home.path() / "xdg-data").c_str(), 1);
  setenv("XDG_STATE_HOME", (home.path() / "xdg-state").c_str(), 1);
  return RUN_ALL_TESTS();
}

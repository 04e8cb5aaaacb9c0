// The main of every test program. Before the first test runs, the data and state directories
// (and the XDG homes they fall back on) point into a fresh temporary directory of this
// process, removed when it ends: a test program run alone, outside ctest, never writes to the
// player's own record, settings, outbox or log. A test that starts this program again as a
// child (SKEWERS_TEST_HOME inherited) shares its parent's directory, which the parent removes.
//
// Unless the environment says otherwise, SDL uses its dummy video and audio drivers, OpenAL its
// null device, and the game opens no sound device at all (SKEWERS_SOUND=off): the tests run on
// the virtual clock, and a device mixes in real time, so on a loaded machine a short click would
// end before a test looked. The engine's audio tests switch the device back on for themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/TempDir.h"
#include "support/Xvfb.h"

#if defined(__SANITIZE_ADDRESS__)
// Asked by the sanitizer build's leak checker at exit: a process that opened a real window is
// not checked (see RealWindowOpened).
extern "C" int __lsan_is_turned_off() { return skewers::testing::RealWindowOpened() ? 1 : 0; }
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("SDL_VIDEODRIVER", "dummy", /*overwrite=*/0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("SKEWERS_SOUND", "off", 0);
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

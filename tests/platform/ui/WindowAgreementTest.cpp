// The test window drawn twice — in a real window on an X server (Xvfb, started for the test on
// a display of its own) through SDL's renderer, and headless by the engine's rasteriser — must
// look the same: what a headless screenshot shows is what a player sees. When no X server can
// be started the test says why and is skipped, never passed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "UITestSupport.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneLoader.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern char** environ;

namespace skewers::testing {
namespace {

/// An Xvfb server of this test's own: it picks a free display and tells its number through a
/// pipe (-displayfd) once it accepts clients; it is stopped when the object goes.
class Xvfb {
 public:
  Xvfb() {
    const std::string program = Locate("Xvfb");
    if (program.empty()) {
      failure_ = "Xvfb is not installed (scripts/install-deps installs the Debian package xvfb)";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
      failure_ = "no pipe for Xvfb's display number";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x1024x24",
                          "-nolisten", "tcp", nullptr};
    const int spawned =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(fds[0]);
      failure_ = "Xvfb could not be started";
      return;
    }
    // Waiting for another program to come up is not a timed assertion: the limit only keeps a
    // broken server from hanging the run.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 20000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) failure_ = "Xvfb started but named no display within 20 s";
    else display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  /// The display to connect to (":7"); empty when the server is not running.
  const std::string& display() const { return display_; }
  /// Why the server is not running.
  const std::string& failure() const { return failure_; }

 private:
  static std::string Locate(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
      const std::size_t end = std::min(dirs.find(':', start), dirs.size());
      const std::string candidate = dirs.substr(start, end - start) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
    return {};
  }

  pid_t pid_ = -1;
  std::string display_;
  std::string failure_;
};

/// While it lives, the sanitizer build's leak checker does not count new allocations.
struct LeakCheckPause {
  LeakCheckPause() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
  }
  ~LeakCheckPause() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
};

class WindowAgreementTest : public EngineTest {
 protected:
  static constexpr int kWidth = 540, kHeight = 960;

  /// The test window's third frame drawn in `window`, on a fresh engine.
  SurfacePtr DrawTestWindow(std::unique_ptr<Window>& window) {
    EXPECT_NE(SceneLoader::LoadScene("scenes/UITest"), nullptr);
    RunFrames(3);
    return window->ReadPixels();
  }
};

TEST_F(WindowAgreementTest, TheTestWindowLooksTheSameInARealWindowAndHeadless) {
  Xvfb server;
  if (server.display().empty()) GTEST_SKIP() << "no X server for a real window: " << server.failure();
  const std::string oldDriver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);

  // The X and GL libraries SDL loads for a real window keep a few allocations to the end of the
  // program (libdbus, Mesa's drivers); they are not the engine's to free, so the leak checker of
  // the sanitizer build does not count what is allocated while the real window lives.
  std::optional<LeakCheckPause> pause(std::in_place);
  WindowSettings real;
  real.width = kWidth;
  real.height = kHeight;
  real.vsync = false;
  std::unique_ptr<Window> window = Window::Open(real);
  if (!window) {
    setenv("SDL_VIDEODRIVER", oldDriver.c_str(), 1);
    GTEST_SKIP() << "Xvfb runs on " << server.display() << " but SDL cannot open a window on it: " << SDL_GetError();
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(window->renderer(), &info);
  ASSERT_EQ(Screen::width(), kWidth);
  ASSERT_EQ(Screen::height(), kHeight);
  SurfacePtr windowed = DrawTestWindow(window);
  ASSERT_TRUE(windowed);
  window.reset();
  setenv("SDL_VIDEODRIVER", oldDriver.c_str(), 1);
  pause.reset();

  Restart({});
  WindowSettings headless;
  headless.headless = true;
  headless.width = kWidth;
  headless.height = kHeight;
  window = Window::Open(headless);
  ASSERT_TRUE(window);
  SurfacePtr drawn = DrawTestWindow(window);
  ASSERT_TRUE(drawn);

  // Pixel by pixel: the largest difference of a channel, how many pixels differ by more than a
  // rounding, and the mean difference.
  long long total = 0, differing = 0;
  int worst = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgba a = PixelAt(*windowed, x, y), b = PixelAt(*drawn, x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      worst = std::max(worst, d);
      total += d;
      differing += d > 4;
    }
  const double pixels = static_cast<double>(kWidth) * kHeight;
  const double mean = static_cast<double>(total) / pixels;
  RecordProperty("renderer", info.name ? info.name : "?");
  RecordProperty("meanDifference", std::to_string(mean));
  RecordProperty("worstDifference", worst);
  RecordProperty("pixelsDifferingBy4", static_cast<int>(differing));
  // Measured with Mesa's OpenGL renderer: a mean of 0.02 and no channel more than 2 apart.
  const std::string renderer = info.name ? info.name : "?";
  EXPECT_LT(mean, 0.25) << "mean channel difference; renderer " << renderer;
  EXPECT_LE(worst, 12) << "renderer " << renderer;
  EXPECT_LT(static_cast<double>(differing) / pixels, 0.001)
      << differing << " pixels differ by more than 4 (worst " << worst << "); renderer " << renderer;
}

}  // namespace
}  // namespace skewers::testing

// An X server of a test's own (Xvfb), for the tests that need a real window: it picks a free
// display and is stopped when the object goes. When it cannot start, the test says why and is
// skipped, never passed:
//
//   Xvfb server;
//   if (server.display().empty()) GTEST_SKIP() << "no X server for a real window: " << server.failure();
//   ScopedRealWindowDriver driver(server);   // DISPLAY and SDL_VIDEODRIVER=x11 while it lives
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern char** environ;

namespace skewers::testing {

/// An Xvfb server of the test's own: it picks a free display and tells its number through a
/// pipe (-displayfd) once it accepts clients; it is stopped when the object goes.
class Xvfb {
 public:
  /// A server whose one screen is `screen` (width x height x depth) pixels.
  explicit Xvfb(const std::string& screen = "1024x1024x24") {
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
    const char* argv[] = {program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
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

/// True once the process has opened a real window. The sanitizer build then skips its leak check
/// at exit (the test main answers the leak checker's `__lsan_is_turned_off`): the X and GL
/// libraries SDL loads for a real window keep allocations to the end of the program, and the
/// checker's tracer, which stops the process to scan it, once crashed after such a test had
/// passed. What a real-window test allocates is not counted anyway (`LeakCheckPause`); the
/// game's own leaks are checked by the same tests headless.
inline bool& RealWindowOpened() {
  static bool opened = false;
  return opened;
}

/// While it lives, SDL opens real windows on `server`'s display; the variables it changed are
/// put back when it goes.
class ScopedRealWindowDriver {
 public:
  explicit ScopedRealWindowDriver(const Xvfb& server)
      : oldDisplay_(Get("DISPLAY")), oldDriver_(Get("SDL_VIDEODRIVER")) {
    RealWindowOpened() = true;
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  ~ScopedRealWindowDriver() {
    Put("DISPLAY", oldDisplay_);
    Put("SDL_VIDEODRIVER", oldDriver_);
  }
  ScopedRealWindowDriver(const ScopedRealWindowDriver&) = delete;
  ScopedRealWindowDriver& operator=(const ScopedRealWindowDriver&) = delete;

 private:
  static std::string Get(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
  }
  static void Put(const char* name, const std::string& value) {
    if (value.empty()) unsetenv(name);
    else setenv(name, value.c_str(), 1);
  }
  std::string oldDisplay_;
  std::string oldDriver_;
};

}  // namespace skewers::testing

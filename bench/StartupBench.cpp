// Start-up: from process start to the first presented frame of the main menu, and the peak
// resident memory of the run, for the game (`skewers --until-menu`) and, in the same run, for
// the bare program (BareStartup: the same libraries started the same way, one frame drawn).
// Headless first, then in a window: under the display in DISPLAY, or under an Xvfb server
// started for the run; the window case is skipped, with the reason, when neither is there.
// OpenAL runs on its null device in both programs (ALSOFT_DRIVERS=null), so the sound device
// opened is the same on every machine.
//
// Each program runs once unmeasured (the disk cache, the data directory's first use, the game's
// raster cache filled: its figure is printed apart, as the cold start-up), then ten times each,
// the two taking turns so that the machine's noise falls on both; the figures are medians. A run is timed from just before it is spawned to the moment its line ("skewers:
// main menu presented at frame N", "bare: frame presented") arrives on its standard output; its
// peak resident memory is the kernel's account of it when it has ended.
//
//   StartupBench [--runs N]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/Xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
  double ms = 0;       ///< process start to its line
  double peakMiB = 0;  ///< peak resident memory
};

/// The environment of this process with `display` as DISPLAY (removed when empty), and OpenAL
/// on its null device: both programs open the same sound device whatever the machine has (a
/// sound card, a sound server, or none), as on CI.
std::vector<std::string> Environment(const std::string& display) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "ALSOFT_DRIVERS=", 15) != 0) env.emplace_back(*e);
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  env.emplace_back("ALSOFT_DRIVERS=null");
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

/// Runs `args` until it writes a line starting with `marker` on its standard output, then lets
/// it end. Nothing when it ends (or is silent for 20 s) without the line; `error` then says why.
std::optional<Run> TimeRun(std::vector<std::string> args, const std::string& display, const std::string& marker,
                           const fs::path& errFile, std::string& error) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    error = "no pipe";
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> env = Environment(display);
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);
  pid_t pid = 0;
  const Clock::time_point start = Clock::now();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    error = std::string("cannot start ") + args[0] + ": " + std::strerror(spawned);
    return std::nullopt;
  }
  std::optional<Run> run;
  std::string text;
  char buffer[4096];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 20'000) <= 0) {
      error = "no line in 20 s";
      kill(pid, SIGKILL);
      break;
    }
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) {
      error = "it ended without the line '" + marker + "'";
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.find(marker) != std::string::npos) {
      run = Run{std::chrono::duration<double, std::milli>(Clock::now() - start).count(), 0};
      break;
    }
  }
  // Drain the rest of its output so that it never blocks on a full pipe while ending.
  while (read(out[0], buffer, sizeof buffer) > 0) {
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (run && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
    error = "it failed after its line (status " + std::to_string(status) + ")";
    run.reset();
  }
  if (run) run->peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Fixed(double v, int digits = 1) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

std::string Tail(const fs::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "r");
  if (!f) return {};
  std::string all;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) all.append(buffer, n);
  std::fclose(f);
  return all.size() > 800 ? all.substr(all.size() - 800) : all;
}

/// Times the game and the bare program `runs` times each in one mode and prints the lines.
bool Measure(const char* mode, bool window, const std::string& display, int runs, const fs::path& dir) {
  const fs::path data = dir / (std::string(mode) + "-data");
  fs::create_directories(data);
  std::vector<std::string> game = {SKEWERS_GAME_PROGRAM, "--until-menu", "--data-dir", data.string(), "--state-dir",
                                   data.string()};
  if (!window) game.insert(game.begin() + 1, "--headless");
  std::vector<std::string> bare = {SKEWERS_BARE_PROGRAM};
  if (window) bare.emplace_back("--window");
  std::vector<double> gameMs, bareMs, gameMiB, bareMiB;
  Run coldGame, coldBare;
  const fs::path errors = dir / "stderr.txt";
  for (int i = -1; i < runs; ++i) {  // run -1 is the unmeasured one
    std::string error;
    const std::optional<Run> g = TimeRun(game, display, "skewers: main menu presented at frame", errors, error);
    if (!g) {
      std::printf("start-up, %s: the game did not show its main menu: %s\n%s\n", mode, error.c_str(),
                  Tail(errors).c_str());
      return false;
    }
    const std::optional<Run> b = TimeRun(bare, display, "bare: frame presented", errors, error);
    if (!b) {
      std::printf("start-up, %s: the bare program did not draw its frame: %s\n%s\n", mode, error.c_str(),
                  Tail(errors).c_str());
      return false;
    }
    if (i < 0) {
      coldGame = *g;
      coldBare = *b;
      continue;
    }
    gameMs.push_back(g->ms);
    bareMs.push_back(b->ms);
    gameMiB.push_back(g->peakMiB);
    bareMiB.push_back(b->peakMiB);
  }
  const double gm = Median(gameMs), bm = Median(bareMs), gr = Median(gameMiB), br = Median(bareMiB);
  std::printf("start-up, %s: game %s ms, bare %s ms (medians of %d; game fastest %s, slowest %s) = %sx\n", mode,
              Fixed(gm).c_str(), Fixed(bm).c_str(), runs, Fixed(*std::min_element(gameMs.begin(), gameMs.end())).c_str(),
              Fixed(*std::max_element(gameMs.begin(), gameMs.end())).c_str(), Fixed(gm / bm, 2).c_str());
  std::printf("peak resident memory, %s: game %s MiB, bare %s MiB (medians of %d) = %sx\n", mode, Fixed(gr).c_str(),
              Fixed(br).c_str(), runs, Fixed(gr / br, 2).c_str());
  // The first run found an empty state directory: the art had to be drawn, not read from the
  // raster cache, as at a player's very first start. One run, so a rough figure; no budget.
  std::printf("cold start-up, %s (the first run, nothing cached yet): game %s ms, bare %s ms = %sx; peak resident "
              "memory %s MiB\n",
              mode, Fixed(coldGame.ms).c_str(), Fixed(coldBare.ms).c_str(), Fixed(coldGame.ms / coldBare.ms, 2).c_str(),
              Fixed(coldGame.peakMiB).c_str());
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) runs = std::max(1, std::atoi(argv[2]));
  std::random_device rd;
  const fs::path dir = fs::temp_directory_path() / ("skewers-bench-startup-" + std::to_string(rd()));
  fs::create_directories(dir);
  bool ok = Measure("headless", false, "", runs, dir);
  const char* given = std::getenv("DISPLAY");
  if (given && *given) {
    ok = Measure("window", true, given, runs, dir) && ok;
  } else {
    // Tall enough for the 720x1280 window.
    const skewers::testing::Xvfb server("1280x1400x24");
    if (server.display().empty()) std::printf("start-up, window: skipped: %s\n", server.failure().c_str());
    else ok = Measure("window", true, server.display(), runs, dir) && ok;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return ok ? 0 : 1;
}

// Play: the game playing itself headless (`skewers --headless --autoplay --levels 10`, run in
// this process through the program's own entry point), from a new player record: without drawing
// (as the headless run plays: only the frames a screenshot asks for are drawn), and drawing every
// frame at 540x960 and at 720x1280. Each drawn size is played twice: first with an empty state
// directory, so the run draws its SVG art and stores the rasters in the raster cache (printed as
// "first run"), then from a new record again but with the caches the first run left, as every
// start after a player's first has them. The second run's figures are the drawn frames' budgets. Every frame is timed by the engine's
// frame profile (platform/base/FrameProfile.h): its CPU time (all threads, the drawing bands
// included) and the wall-clock time of its physics, gameplay logic, UI and drawing.
//
// Per run it prints the frames simulated per wall-second with their ratio to real time at 60
// frames a second, twice: for the whole run, and for the game's frames alone (the autoplay
// player's own thinking, which runs after each frame, left out; that is the cost of the game a
// player plays); then the median and 99th-percentile CPU time of a frame, the same over the
// level frames alone (those of a level in play, from its start to its result window, as the
// autoplay player sees it: not the menu's, the transitions' between levels or the result
// windows'), and the shares. The
// baseline of each ratio is real time (a frame every 1/60 s); the drawn runs also say what
// drawing costs against the run without it, and how much of the target each drawn frame drew
// (the game draws only what changed): the share of frames redrawn whole, and the median and
// mean pixels a frame.
//
//   PlayBench [--levels N] [--seed S]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/App.h"
#include "platform/base/FrameProfile.h"
#include "platform/render/RasterCache.h"

namespace {

namespace fs = std::filesystem;
using namespace skewers;

struct Figures {
  double frames = 0, wallSeconds = 0, gameFrameSeconds = 0;
  double medianCpuMs = 0, p99CpuMs = 0;
  double playFrames = 0, playMedianCpuMs = 0, playP99CpuMs = 0;  ///< the frames of a level in play
  double shares[kFrameSections] = {};
  double slowShares[kFrameSections] = {};  ///< the same, over the frames at or above the p99
  std::vector<std::pair<double, std::size_t>> slowest;  ///< the five longest frames: wall ms, frame number
  double drawnFrames = 0, wholeFrames = 0;  ///< frames drawn, and of those redrawn whole
  double medianDrawnPixels = 0, meanDrawnPixels = 0;  ///< target pixels a drawn frame drew (again)
  double pixels = 0;  ///< the target's
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t at = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
  return v[at];
}

/// The state directory's caches, which a start after the first finds: the SVG rasters and the
/// fonts' locations.
const char* const kCaches[] = {RasterCache::kFolderName, "font-locations.txt"};

/// Plays `levels` levels from a new record and returns the run's figures; false when the run
/// failed (its errors are on the terminal). With `caches` set, the run starts with the caches
/// found there and leaves its own there when it ends.
bool Play(const char* label, bool draw, int width, int height, int levels, const std::string& seed, Figures& out,
          const fs::path* caches = nullptr) {
  std::random_device rd;
  const fs::path dir = fs::temp_directory_path() / ("skewers-bench-play-" + std::to_string(rd()));
  fs::create_directories(dir / "state");
  std::error_code ec;
  if (caches)
    for (const char* c : kCaches)
      if (fs::exists(*caches / c)) fs::rename(*caches / c, dir / "state" / c, ec);
  if (draw) setenv("SKEWERS_DRAW_ALL", "1", 1);
  else unsetenv("SKEWERS_DRAW_ALL");
  const std::vector<std::string> args = {"--headless", "--autoplay", "--levels", std::to_string(levels),
                                         "--seed", seed, "--size", std::to_string(width) + "x" + std::to_string(height),
                                         "--data-dir", (dir / "data").string(), "--state-dir", (dir / "state").string()};
  std::printf("\n%s: skewers", label);
  for (const std::string& a : args) std::printf(" %s", a.c_str());
  std::printf("%s\n", draw ? " (SKEWERS_DRAW_ALL=1)" : "");
  std::fflush(stdout);
  FrameProfile::Clear();
  FrameProfile::SetEnabled(true);
  const auto start = std::chrono::steady_clock::now();
  const int code = RunProgram(args, stdout, stderr);
  out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  FrameProfile::SetEnabled(false);
  unsetenv("SKEWERS_DRAW_ALL");
  if (caches) {
    fs::create_directories(*caches, ec);
    for (const char* c : kCaches)
      if (fs::exists(dir / "state" / c)) fs::rename(dir / "state" / c, *caches / c, ec);
  }
  fs::remove_all(dir, ec);
  const std::vector<FrameTimes>& frames = FrameProfile::frames();
  if (code != 0 || frames.empty()) {
    std::printf("%s: the run failed (exit status %d)\n", label, code);
    return false;
  }
  std::vector<double> cpuMs, playCpuMs;
  double sections[kFrameSections] = {}, wall = 0;
  for (const FrameTimes& f : frames) {
    cpuMs.push_back(static_cast<double>(f.cpuNs) / 1e6);
    if (f.inPlay) playCpuMs.push_back(cpuMs.back());
    wall += static_cast<double>(f.wallNs) / 1e9;
    for (int s = 0; s < kFrameSections; ++s) sections[s] += static_cast<double>(f.sectionNs[s]) / 1e9;
  }
  out.frames = static_cast<double>(frames.size());
  std::vector<double> drawn;
  for (const FrameTimes& f : frames) {
    if (f.drawnPixels < 0) continue;
    drawn.push_back(static_cast<double>(f.drawnPixels));
    out.wholeFrames += f.drawnWhole;
  }
  out.drawnFrames = static_cast<double>(drawn.size());
  out.medianDrawnPixels = Percentile(drawn, 0.5);
  for (double d : drawn) out.meanDrawnPixels += d / static_cast<double>(drawn.size());
  out.pixels = static_cast<double>(width) * height;
  out.gameFrameSeconds = wall;
  out.medianCpuMs = Percentile(cpuMs, 0.5);
  out.p99CpuMs = Percentile(cpuMs, 0.99);
  out.playFrames = static_cast<double>(playCpuMs.size());
  out.playMedianCpuMs = Percentile(playCpuMs, 0.5);
  out.playP99CpuMs = Percentile(playCpuMs, 0.99);
  for (int s = 0; s < kFrameSections; ++s) out.shares[s] = wall > 0 ? sections[s] / wall : 0;
  for (std::size_t i = 0; i < frames.size(); ++i)
    out.slowest.emplace_back(static_cast<double>(frames[i].wallNs) / 1e6, i + 1);
  std::sort(out.slowest.begin(), out.slowest.end(), std::greater<>());
  out.slowest.resize(std::min<std::size_t>(5, out.slowest.size()));
  double slow[kFrameSections] = {}, slowWall = 0;
  for (const FrameTimes& f : frames) {
    if (static_cast<double>(f.cpuNs) / 1e6 < out.p99CpuMs) continue;
    slowWall += static_cast<double>(f.wallNs);
    for (int s = 0; s < kFrameSections; ++s) slow[s] += static_cast<double>(f.sectionNs[s]);
  }
  for (int s = 0; s < kFrameSections; ++s) out.slowShares[s] = slowWall > 0 ? slow[s] / slowWall : 0;
  return true;
}

void PrintShares(const char* label, const char* which, const double (&shares)[kFrameSections]) {
  std::printf("%s, %s: physics %.1f%%, gameplay logic %.1f%%, UI %.1f%%, drawing %.1f%%\n", label, which,
              100 * shares[static_cast<int>(FrameSection::Physics)], 100 * shares[static_cast<int>(FrameSection::Logic)],
              100 * shares[static_cast<int>(FrameSection::UI)], 100 * shares[static_cast<int>(FrameSection::Drawing)]);
}

void Print(const char* label, const Figures& f) {
  const double whole = f.frames / f.wallSeconds, game = f.frames / f.gameFrameSeconds;
  std::printf("%s: %.0f frames (%.1f s of play at 60 fps) in %.2f s wall\n", label, f.frames, f.frames / 60,
              f.wallSeconds);
  std::printf("%s, whole run: %.0f frames per wall-second = %.1fx real time\n", label, whole, whole / 60);
  std::printf("%s, the game's frames: %.0f frames per wall-second = %.1fx real time\n", label, game, game / 60);
  std::printf("%s, frame CPU time: median %.4f ms, p99 %.4f ms\n", label, f.medianCpuMs, f.p99CpuMs);
  std::printf("%s, a level frame's CPU time (the %.0f frames of a level in play): median %.4f ms, p99 %.4f ms\n",
              label, f.playFrames, f.playMedianCpuMs, f.playP99CpuMs);
  PrintShares(label, "share of a frame", f.shares);
  PrintShares(label, "share of the frames at or above the p99", f.slowShares);
  if (f.drawnFrames > 0)
    std::printf("%s, drawing: %.0f frames drawn, %.1f%% of them redrawn whole; pixels drawn a frame: median %.0f "
                "(%.2f%% of the target), mean %.0f (%.2f%%)\n",
                label, f.drawnFrames, 100 * f.wholeFrames / f.drawnFrames, f.medianDrawnPixels,
                100 * f.medianDrawnPixels / f.pixels, f.meanDrawnPixels, 100 * f.meanDrawnPixels / f.pixels);
  std::printf("%s, the longest frames:", label);
  for (const auto& [ms, frame] : f.slowest) std::printf(" frame %zu %.2f ms;", frame, ms);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  int levels = 10;
  std::string seed = "1";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--levels") == 0) levels = std::max(1, std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--seed") == 0) seed = argv[i + 1];
  }
  std::random_device rd;
  const fs::path caches = fs::temp_directory_path() / ("skewers-bench-play-caches-" + std::to_string(rd()));
  Figures none, smallFirst, small, largeFirst, large;
  bool ok = Play("play, no drawing", false, 540, 960, levels, seed, none);
  ok = Play("play, drawn at 540x960, first run", true, 540, 960, levels, seed, smallFirst, &caches) && ok;
  ok = Play("play, drawn at 540x960", true, 540, 960, levels, seed, small, &caches) && ok;
  std::error_code ec;
  fs::remove_all(caches, ec);  // the larger size's rasters are its own
  ok = Play("play, drawn at 720x1280, first run", true, 720, 1280, levels, seed, largeFirst, &caches) && ok;
  ok = Play("play, drawn at 720x1280", true, 720, 1280, levels, seed, large, &caches) && ok;
  fs::remove_all(caches, ec);
  if (!ok) return 1;
  std::printf("\n");
  Print("play, no drawing", none);
  Print("play, drawn at 540x960, first run", smallFirst);
  Print("play, drawn at 540x960", small);
  Print("play, drawn at 720x1280, first run", largeFirst);
  Print("play, drawn at 720x1280", large);
  std::printf("drawing at 540x960 vs none: frame CPU median = %.2fx\n", small.medianCpuMs / none.medianCpuMs);
  std::printf("drawing at 720x1280 vs none: frame CPU median = %.2fx\n", large.medianCpuMs / none.medianCpuMs);
  return 0;
}

// What one headless frame costs with 300 sprites at 720×1280, drawn by the engine's own
// rasteriser (SoftwareRaster, in the window's bands): the whole frame (the engine loop, sorting,
// building quads, rasterising, clearing), as a player's phone-sized frame would be drawn in CI.
// Goal: median under 8 ms on two cores, leaving half a 60 Hz frame for the game.
//
// The baseline is the same frame drawn by SDL's own software renderer in one piece, measured
// first in the same run. Each iteration is one frame, timed on its own, so the best frame, the
// median and the 99th percentile of frame times are reported (counters, and one line per
// benchmark with the median's ratio to the baseline's; the best frame shows the work itself on a
// machine whose other load stretches the median); after the table, BenchRatio compares the CPU
// time of the one-piece frames, raster against SDL.
//
// Frames of few sprites show what the band threads cost: the same frames of 0 to 64 sprites
// (and the 300) in one piece, always in two bands, and as the window decides (bands only for a
// frame with the work for them). The window's choice must never be slower than one piece, and
// where the frame is large enough it must gain what the bands gain (wall-clock time).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/system/Window.h"

namespace {

using namespace skewers;

/// A 64×64 sprite of one colour with a soft transparent rim, like a food icon's edge.
std::shared_ptr<Sprite> MakeIcon(Uint8 r, Uint8 g, Uint8 b) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
      const Uint8 a = static_cast<Uint8>(std::min(255, edge * 64));
      static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, r, g, b, a);
    }
  return Sprite::FromSurface(*s, "icon");
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

/// Median frame of SDL's software renderer per `turnedEvery`, from the baseline benchmark.
std::map<int, double>& BaselineMedians() {
  static std::map<int, double> medians;
  return medians;
}

/// How the sprite frames of few sprites are drawn.
enum class Split { WindowsChoice = 0, OnePiece = 1, AlwaysBands = 2 };

/// Times frames of `count` sprites (the scene of 300 or its first ones). `bands` as
/// WindowSettings::renderThreads (0: the window's own choice); `sdl` draws through SDL's software
/// renderer in one piece instead; a negative `minWork` keeps the window's threshold for bands.
/// Returns the median frame in milliseconds.
double RunScene(benchmark::State& state, int turnedEvery, int bands, bool sdl, int count = 300,
                double minWork = -1) {
  Engine engine;
  WindowSettings ws;
  ws.headless = true;
  ws.width = 720;
  ws.height = 1280;
  ws.renderThreads = bands;
  auto window = Window::Open(ws);
  if (!window) {
    state.SkipWithError("no headless window");
    return 0;
  }
  if (sdl) window->graphics().UseSdlRenderer();
  if (minWork >= 0) window->graphics().SetMinWorkForBands(minWork);
  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 0, -10});
  cam.AddComponent<Camera>().SetOrthographicSize(4.8f);
  const std::shared_ptr<Sprite> icons[] = {MakeIcon(230, 60, 40), MakeIcon(250, 200, 40), MakeIcon(60, 180, 70),
                                           MakeIcon(120, 80, 200)};
  // 300 sprites over the 5.4 × 9.6 view, stretched, in four sorting orders; with turnedEvery 1
  // every sprite is turned (triangles), with 10 one in ten is (the rest are scaled copies,
  // flipped or on a half turn).
  for (int i = 0; i < count; ++i) {
    GameObject& go = GameObject::Create("food");
    go.transform().SetPosition(
        {-2.4f + static_cast<float>(i % 15) * 0.34f, -4.4f + static_cast<float>(i / 15) * 0.46f, 0});
    go.transform().SetLocalRotation(i % turnedEvery == 0 ? static_cast<float>((i * 37) % 360) : (i % 2) * 180.0f);
    go.transform().SetLocalScale({1 + static_cast<float>(i % 3) * 0.25f, 1, 1});
    auto& r = go.AddComponent<SpriteRenderer>();
    r.SetSprite(icons[i % 4]);
    r.SetSortingOrder(i % 4);
    r.SetFlipX(i % 5 == 1);
  }
  engine.RunFrames(2);  // Starts, textures made

  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    engine.RunFrame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  const double median = Percentile(ms, 0.5), p99 = Percentile(ms, 0.99);
  state.counters["best_ms"] = Percentile(ms, 0);
  state.counters["median_ms"] = median;
  state.counters["p99_ms"] = p99;
  state.counters["draw_calls"] = window->graphics().drawCalls();
  if (count != 300) {
    state.counters["bands_used"] = window->graphics().bandsUsed();
    window.reset();
    return median;
  }
  if (sdl) {
    BaselineMedians()[turnedEvery] = median;
    std::printf("render frame, 300 sprites (one in %d turned) at 720x1280, SDL software renderer, one piece: "
                "median %.2f ms, p99 %.2f ms over %zu frames (baseline)\n",
                turnedEvery, median, p99, ms.size());
  } else {
    const auto base = BaselineMedians().find(turnedEvery);
    char ratio[96] = "";
    if (base != BaselineMedians().end() && median > 0)
      std::snprintf(ratio, sizeof ratio, ", %.1fx faster than SDL's software renderer", base->second / median);
    std::printf("render frame, 300 sprites (one in %d turned) at 720x1280, raster, %d bands: median %.2f ms, "
                "p99 %.2f ms over %zu frames%s (target median < 8 ms%s)\n",
                turnedEvery, window->graphics().bands(), median, p99, ms.size(), ratio, median < 8 ? "" : ", MISSED");
  }
  window.reset();
  return median;
}

/// range(0): one sprite in this many is turned; range(1): bands (0: one per core as the window
/// picks).
void BM_RenderFrame300Sprites720x1280(benchmark::State& state) {
  RunScene(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), false);
}
/// The baseline: SDL's own software renderer, one piece. range(0) as above.
void BM_SdlSoftwareFrame300Sprites720x1280(benchmark::State& state) {
  RunScene(state, static_cast<int>(state.range(0)), 1, true);
}
/// Median frames of few sprites by (sprites, split), from the benchmark below.
std::map<std::pair<int, int>, double>& FewMedians() {
  static std::map<std::pair<int, int>, double> medians;
  return medians;
}

/// range(0): sprites (one in ten turned); range(1): a Split. Two bands unless in one piece. The
/// window's choice runs last for each count and prints its median next to the other two.
void BM_RenderFrameFewSprites720x1280(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto split = static_cast<Split>(state.range(1));
  const double median = RunScene(state, 10, split == Split::OnePiece ? 1 : 2, false, count,
                                 split == Split::AlwaysBands ? 0 : -1);
  auto& medians = FewMedians();
  medians[{count, static_cast<int>(split)}] = median;
  if (split != Split::WindowsChoice) return;
  const auto one = medians.find({count, static_cast<int>(Split::OnePiece)});
  const auto bands = medians.find({count, static_cast<int>(Split::AlwaysBands)});
  if (one == medians.end() || bands == medians.end() || one->second <= 0) return;
  const double ratio = median / one->second;
  std::printf("render frame, %d sprites at 720x1280, 2 cores: one piece median %.3f ms, always in 2 bands %.3f ms "
              "(%.2fx), the window's choice %.3f ms (%.2fx of one piece, target <= 1.1x%s)\n",
              count, one->second, bands->second, bands->second / one->second, median, ratio,
              ratio <= 1.1 ? "" : ", MISSED");
}
BENCHMARK(BM_RenderFrameFewSprites720x1280)
    ->ArgsProduct({{0, 4, 16, 64}, {static_cast<int>(Split::OnePiece), static_cast<int>(Split::AlwaysBands),
                                    static_cast<int>(Split::WindowsChoice)}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MinTime(0.5);

// The baseline first, so each raster line can give its ratio.
BENCHMARK(BM_SdlSoftwareFrame300Sprites720x1280)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RenderFrame300Sprites720x1280)
    ->ArgsProduct({{1, 10}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

SKEWERS_BENCHMARK_MAIN({"raster against SDL's software renderer, all turned, one piece",
                         "BM_RenderFrame300Sprites720x1280/1/1/min_time:2.000",
                         "BM_SdlSoftwareFrame300Sprites720x1280/1/min_time:2.000", 0, "raster", "SDL"},
                        {"raster against SDL's software renderer, one in ten turned, one piece",
                         "BM_RenderFrame300Sprites720x1280/10/1/min_time:2.000",
                         "BM_SdlSoftwareFrame300Sprites720x1280/10/min_time:2.000", 0, "raster", "SDL"});

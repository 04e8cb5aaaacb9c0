// What a headless frame of the game's own start scene costs (540×960, the main menu up, every
// manager running, drawn by the raster), on the cores the process may use and, in the same run,
// pinned to one of them. A CI slice of two cores must never run the game slower than one core
// would: the band threads are woken only for frames with the work to pay for them.
//
// Each iteration is one frame on the virtual clock; times are wall-clock, since the frame's
// drawing may run on the band threads. The start scene is loaded and run for two seconds of
// game time before timing, so every measured frame is a settled main-menu frame.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "BenchDataDir.h"
#include "BenchRatio.h"
#include "platform/base/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/system/Dialogs.h"
#include "platform/system/Window.h"

namespace {

using namespace skewers;


/// While it lives, the calling thread (and every thread it starts) runs on the first core of
/// its affinity mask only.
class OneCore {
 public:
  OneCore() {
    CPU_ZERO(&saved_);
    if (sched_getaffinity(0, sizeof(saved_), &saved_) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &one);
        break;
      }
    pinned_ = sched_setaffinity(0, sizeof(one), &one) == 0;
  }
  ~OneCore() {
    if (pinned_) sched_setaffinity(0, sizeof(saved_), &saved_);
  }
  OneCore(const OneCore&) = delete;
  OneCore& operator=(const OneCore&) = delete;
  bool pinned() const { return pinned_; }

 private:
  cpu_set_t saved_;
  bool pinned_ = false;
};

void RunStartScene(benchmark::State& state) {
  skewers::bench::BenchDataDir data{"headless"};
  Debug::SetTerminalLevel(LogLevel::None);  // start-up's trace lines would drown the table
  {
    EngineSettings settings;
    settings.virtualClock = true;
    Engine engine(settings);
    Dialogs::SetScriptedAnswer("");
    WindowSettings ws;
    ws.headless = true;
    std::unique_ptr<Window> window = Window::Open(ws);
    if (!window || !SceneLoader::LoadScene("scenes/Start")) {
      state.SkipWithError("the headless window or the start scene cannot be made");
      return;
    }
    engine.RunFrames(120);
    for (auto _ : state) engine.RunFrame();
    state.counters["bands"] = window->graphics().bands();
    state.counters["bands_used"] = window->graphics().bandsUsed();
    engine.Quit();
    KeyValueStore::ResetDefault();
    window.reset();
  }
  Debug::SetTerminalLevel(LogLevel::Info);
}

/// On every core the process may use (two under `taskset -c 0,1`), bands as the window picks.
void BM_StartSceneFrame(benchmark::State& state) { RunStartScene(state); }
BENCHMARK(BM_StartSceneFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

/// The baseline: the same, on one core (the window then draws in one piece).
void BM_StartSceneFrameOneCore(benchmark::State& state) {
  OneCore one;
  if (!one.pinned()) {
    state.SkipWithError("cannot pin the benchmark to one core");
    return;
  }
  RunStartScene(state);
}
BENCHMARK(BM_StartSceneFrameOneCore)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// Both runs draw the same way (the frame is too small for the bands), so the goal is equality
// within the noise of a shared machine.
SKEWERS_BENCHMARK_MAIN({"headless start scene frame, all cores against one", "BM_StartSceneFrame/real_time",
                        "BM_StartSceneFrameOneCore/real_time", 1.1, "all cores", "one core", true});

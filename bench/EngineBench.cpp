// What one frame of the engine core costs: the bare loop, a scene of idle components, and the
// task scheduler holding many waits that are not due.
//
// The scheduler keeps timers in a priority queue so that a frame costs the routines that
// resume, not the routines that wait: the game parks hundreds of routines on long delays
// (order timers, idle animations, analytics flushes). A frame with 10,000 pending delays must
// cost at most twice a frame with 100.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "BenchRatio.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/tasks/Task.h"

namespace {

using namespace skewers;

/// A component that overrides no hook: what the frame lists cost on their own.
class Idle : public Component {
  SKEWERS_TYPE(Idle, Component, "Bench.Idle")
};

/// Thirty days of game time: never due within a benchmark (a million 60 fps frames are under
/// five hours).
constexpr std::int64_t kNeverDueMs = 30LL * 24 * 3600 * 1000;

Task<> WaitLong() { co_await Delay(kNeverDueMs); }

/// Runs frames until the Starts of whatever was made have run, so every measured frame is alike.
void Settle(Engine& engine) { engine.RunFrames(2); }

void BM_FrameEmpty(benchmark::State& state) {
  Engine engine;
  engine.ActiveScene();
  Settle(engine);
  for (auto _ : state) engine.RunFrame();
}
BENCHMARK(BM_FrameEmpty);

void BM_FrameIdleComponents(benchmark::State& state) {
  Engine engine;
  for (std::int64_t i = 0; i < state.range(0); ++i) GameObject::Create("idle").AddComponent<Idle>();
  Settle(engine);
  for (auto _ : state) engine.RunFrame();
  state.counters["components"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameIdleComponents)->Arg(1000);

void BM_FramePendingDelays(benchmark::State& state) {
  Engine engine;
  engine.ActiveScene();
  for (std::int64_t i = 0; i < state.range(0); ++i) WaitLong();  // detached: each goes on waiting
  Settle(engine);
  for (auto _ : state) engine.RunFrame();
  state.counters["pending"] = static_cast<double>(TaskScheduler::PendingTimers());
}
BENCHMARK(BM_FramePendingDelays)->Arg(100)->Arg(10000);

}  // namespace

SKEWERS_BENCHMARK_MAIN({"idle components", "BM_FrameIdleComponents/1000", "BM_FrameEmpty", 0, "1000", "none"},
                       {"pending delays", "BM_FramePendingDelays/10000", "BM_FramePendingDelays/100", 2})

// What the framework's hot paths cost next to the plain code they stand for.
//
// The game fires key-only events from frame code (a food lands, an order ticks) and fetches
// managers by type wherever it needs one, so both must stay close to a direct call:
// - FireAction under a key of the catalogue (interned) with 1 subscriber: at most 3x calling the
//   same callback directly; with 10 subscribers at most 10x;
// - FireAction under a key given as text (a designer-bound callback's key), 1 subscriber: shown
//   next to the interned key;
// - GetMgr<T>: under 100 ns (Google Benchmark's table shows the time; the ratio line puts it
//   next to a bare string-keyed hash lookup of the same name).
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchRatio.h"
#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/QuilMono.h"
#include "platform/base/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace {

using namespace skewers;

class Listener : public QuilMono {
  SKEWERS_TYPE(Listener, QuilMono, "Bench.Listener")
};

/// A running registry with the bus registered and initialised, as after start-up.
struct Registry {
  Engine engine;
  DelegateMgr* bus;
  Registry() {
    Debug::SetTerminalLevel(LogLevel::Error);  // start-up's trace lines would drown the table
    bus = Game::AddMgr<DelegateMgr>(false);
    Game::SetIsInited(true);
  }
};

int gCalls = 0;

void Subscribe(Registry& r, std::int64_t listeners) {
  for (std::int64_t i = 0; i < listeners; ++i) {
    auto& l = GameObject::Create("listener").AddComponent<Listener>();
    r.bus->SubAcion(&l, [] { benchmark::DoNotOptimize(++gCalls); }, AllEvent::Win);
  }
}

void BM_FireAction(benchmark::State& state) {
  Registry r;
  Subscribe(r, state.range(0));
  for (auto _ : state) r.bus->FireAction(AllEvent::Win);
}
BENCHMARK(BM_FireAction)->Arg(1)->Arg(10);

void BM_FireActionByText(benchmark::State& state) {
  Registry r;
  Subscribe(r, state.range(0));
  const std::string text(AllEvent::Win);  // a key read from a template
  for (auto _ : state) r.bus->FireAction(std::string_view(text));
}
BENCHMARK(BM_FireActionByText)->Arg(1);

void BM_DirectCalls(benchmark::State& state) {
  std::vector<std::function<void()>> callbacks;
  for (std::int64_t i = 0; i < state.range(0); ++i)
    callbacks.emplace_back([] { benchmark::DoNotOptimize(++gCalls); });
  for (auto _ : state)
    for (auto& cb : callbacks) cb();
}
BENCHMARK(BM_DirectCalls)->Arg(1)->Arg(10);

void BM_GetMgr(benchmark::State& state) {
  Registry r;
  for (auto _ : state) benchmark::DoNotOptimize(Game::GetMgr<DelegateMgr>());
}
BENCHMARK(BM_GetMgr);

void BM_HashLookup(benchmark::State& state) {
  std::unordered_map<std::string, void*> map{{"DelegateMgr", &state}, {"GameStateMgr", nullptr}};
  const std::string name = "DelegateMgr";
  for (auto _ : state) benchmark::DoNotOptimize(map.find(name)->second);
}
BENCHMARK(BM_HashLookup);

}  // namespace

SKEWERS_BENCHMARK_MAIN({"FireAction, 1 subscriber", "BM_FireAction/1", "BM_DirectCalls/1", 3, "fire", "direct call"},
                       {"FireAction by text, 1 subscriber", "BM_FireActionByText/1", "BM_DirectCalls/1", 0, "fire",
                        "direct call"},
                       {"FireAction, 10 subscribers", "BM_FireAction/10", "BM_DirectCalls/10", 10, "fire",
                        "direct calls"},
                       {"GetMgr<T>", "BM_GetMgr", "BM_HashLookup", 0, "GetMgr", "hash lookup"})

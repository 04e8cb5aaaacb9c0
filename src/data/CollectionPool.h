// CollectionPool<C, Tag>: the shared body of the static collection pools (ListPool, GenericPool, ...).
//
// One pool per container type C and owner Tag (the pool class using it) for the whole program: its state lives in a function-local
// static, so every element type gets its own pool and its own lock. The pool owns every
// container it ever made and never frees one; New hands out a reference, Free takes it back.
// Containers are compared by identity (their address), so a container the pool did not hand
// out, or one returned twice, is refused and nothing changes.
//
// Pools are process-wide, not per engine run: a container handed out in one run must stay
// valid even if the caller keeps it past the run, and nothing in a pool is game state.
//
// Thread-safe: New and Free of one pool are serialised by its lock; pools of different
// container types are independent.
#pragma once

#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/ArgumentException.h"

namespace skewers {

template <class C, class Tag>
class CollectionPool {
 public:
  /// Pops the most recently returned idle container, or one made by `make` (returning a
  /// std::unique_ptr<C>) when none is idle, then runs `prepare(container)` and marks it busy.
  /// The container stays owned by the pool.
  template <class Make, class Prepare>
  static C& New(Make&& make, Prepare&& prepare) {
    State& s = Get();
    std::lock_guard lock(s.lock);
    if (s.free.empty()) s.free.push_back(make());
    std::unique_ptr<C> item = std::move(s.free.back());
    s.free.pop_back();
    C& ref = *item;
    prepare(ref);
    s.busy.emplace(&ref, std::move(item));
    return ref;
  }

  /// Takes back a container handed out by New: runs `reset(container)` and makes it idle.
  /// Throws ArgumentException(`message`, `paramName`) when it is not handed out; then nothing
  /// changes.
  template <class Reset>
  static void Free(C& container, Reset&& reset, const char* message, const char* paramName) {
    State& s = Get();
    std::lock_guard lock(s.lock);
    auto it = s.busy.find(&container);
    if (it == s.busy.end()) throw ArgumentException(message, paramName);
    reset(container);
    s.free.push_back(std::move(it->second));
    s.busy.erase(it);
  }

  /// Containers idle now (for tests and debug views).
  static std::size_t IdleCount() {
    State& s = Get();
    std::lock_guard lock(s.lock);
    return s.free.size();
  }
  /// Containers handed out now.
  static std::size_t BusyCount() {
    State& s = Get();
    std::lock_guard lock(s.lock);
    return s.busy.size();
  }

 private:
  struct State {
    std::mutex lock;
    std::vector<std::unique_ptr<C>> free;                  // idle, last in first out
    std::unordered_map<const C*, std::unique_ptr<C>> busy;  // handed out, by identity
  };
  static State& Get() {
    static State state;
    return state;
  }
};

/// A std::unique_ptr<T> from what a pool's constructor gives: a unique_ptr (kept) or a value.
template <class T, class Constructor>
std::unique_ptr<T> MakePooled(Constructor& constructor) {
  if constexpr (std::is_convertible_v<std::invoke_result_t<Constructor&>, std::unique_ptr<T>>)
    return constructor();
  else
    return std::make_unique<T>(constructor());
}

}  // namespace skewers

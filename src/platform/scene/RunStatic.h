// State that belongs to one run of the engine, though the game declares it static (the
// registry's flags, a singleton base's recorded instance). Each new engine starts it afresh,
// so tests that make an engine each see the state a fresh program would.
#pragma once

#include <cstdint>

#include "platform/scene/Engine.h"

namespace skewers {

/// The run-wide instance of T, value-initialised again whenever a new engine has started.
template <class T, class Tag = T>
T& RunStatic() {
  static T value{};
  static std::uint64_t run = 0;
  if (run != Engine::RunId()) {
    value = T{};
    run = Engine::RunId();
  }
  return value;
}

}  // namespace skewers

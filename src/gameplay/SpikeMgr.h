// SpikeMgr: the skewers' entry in the manager registry (sixteenth at start-up).
//
// The level keeps its own list of skewers; this manager's list is kept for code that wants
// every skewer of the run without a level at hand.
#pragma once

#include <vector>

#include "core/MonoSingleton.h"

namespace skewers {

class Spike;

class SpikeMgr : public MonoSingleton<SpikeMgr> {
  SKEWERS_TYPE(SpikeMgr, MonoSingleton<SpikeMgr>, "Quil.SpikeMgr")

 public:
  /// Skewers, as handles (a skewer gone reads empty). Nothing fills it at present.
  std::vector<Ref<Spike>> spikeList;

  void Reflect(Reflector& r) override;
};

}  // namespace skewers

// GameStateMgr: a component manager holding whether a level's play has started.
#pragma once

#include "core/MonoSingleton.h"

namespace skewers {

class GameStateMgr : public MonoSingleton<GameStateMgr> {
  SKEWERS_TYPE(GameStateMgr, MonoSingleton<GameStateMgr>, "Quil.GameStateMgr")

 public:
  /// False at first. The level loader sets it to false whenever it builds a level; nothing
  /// sets it to true. Scene behaviours that follow the play do nothing while it is false.
  bool isGameStart = false;

  void Reflect(Reflector& r) override;
};

}  // namespace skewers

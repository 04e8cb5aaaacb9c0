// LevelEle_SpeedUp: a booster. The first time a food touches it the food is marked
// (LevelEle_SpeedUpHelper); if the food is free at that moment its velocity is multiplied by
// `speedupMore`. A food is therefore boosted at most once, and never by a booster it first
// touched while hanging, pierced or dying.
#pragma once

#include "core/QuilMono.h"

namespace skewers {

class LevelEle_SpeedUp : public QuilMono {
  SKEWERS_TYPE(LevelEle_SpeedUp, QuilMono, "Pellow.Gameplay.LevelEle_SpeedUp")

 public:
  /// Factor on the food's velocity.
  float speedupMore = 2;

  void OnTriggerEnter2D(Collider2D& other) override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

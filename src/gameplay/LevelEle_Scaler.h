// LevelEle_Scaler: an enlarger. The first time a food touches it the food is marked
// (LevelEle_ScalerHelper); if the food is free at that moment its scale is multiplied by
// `scalerMore`. A food is therefore enlarged at most once, and never by an enlarger it first
// touched while hanging, pierced or dying.
#pragma once

#include "core/QuilMono.h"

namespace skewers {

class LevelEle_Scaler : public QuilMono {
  SKEWERS_TYPE(LevelEle_Scaler, QuilMono, "Pellow.Gameplay.LevelEle_Scaler")

 public:
  /// Factor on the food's local scale.
  float scalerMore = 1.5f;

  void OnTriggerEnter2D(Collider2D& other) override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

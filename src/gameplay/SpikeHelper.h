// SpikeHelper: the catching trigger at a skewer's tip.
//
// A free food (not pierced, not hanging, not dying) that enters the trigger while its skewer is
// open is pierced at the tip, put on the skewer, announced with "串食物" (the order matching
// runs inside that fire, before the skewer counts the landing), and felt and heard.
#pragma once

#include <cstdint>

#include "core/QuilMono.h"

namespace skewers {

class Spike;

class SpikeHelper : public QuilMono {
  SKEWERS_TYPE(SpikeHelper, QuilMono, "Pellow.Gameplay.SpikeHelper")

 public:
  /// The skewer this tip feeds. Set in the template.
  Ref<Spike> spike;
  /// Sprite sorting order given to a landed food.
  std::int32_t lastOrder = 1;

  void OnTriggerEnter2D(Collider2D& other) override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

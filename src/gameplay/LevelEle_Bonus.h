// LevelEle_Bonus: a bumper. When a food hits it, the level's burst effect is placed at the first
// contact point, turned to spray away from the bumper's surface (back along the contact normal),
// and played, with a light impact. How hard the food bounces is the bumper collider's own
// setting (its bounciness).
#pragma once

#include "core/QuilMono.h"

namespace skewers {

class ParticleSystem;

class LevelEle_Bonus : public QuilMono {
  SKEWERS_TYPE(LevelEle_Bonus, QuilMono, "Pellow.Gameplay.LevelEle_Bonus")

 public:
  /// A particle system of the level, moved and played at each hit. May be empty.
  Ref<ParticleSystem> burstEffect;

  void OnCollisionEnter2D(const Collision2D& collision) override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

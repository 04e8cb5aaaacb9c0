// LevelEle_AreaEffector: the look of a force area. The push itself is the AreaEffector2D on the
// same object (its angle, magnitude and drag are settings of the level); this component keeps
// the area's particles turned with the area, so arrows or streaks point the way it pushes
// whatever the rotation the level gives it.
#pragma once

#include "core/QuilMono.h"

namespace skewers {

class ParticleSystem;

class LevelEle_AreaEffector : public QuilMono {
  SKEWERS_TYPE(LevelEle_AreaEffector, QuilMono, "Pellow.Gameplay.LevelEle_AreaEffector")

 public:
  /// The area's particles (world simulation space). May be empty.
  Ref<ParticleSystem> particle;

  void Update() override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

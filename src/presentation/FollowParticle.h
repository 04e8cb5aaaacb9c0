// FollowParticle: keeps a particle effect on its target, each frame after all updates.
// Template field: "target" (a transform; may be empty, and then the effect stays put).
#pragma once

#include "core/QuilMono.h"
#include "platform/scene/Transform.h"

namespace skewers {

class FollowParticle : public QuilMono {
  SKEWERS_TYPE(FollowParticle, QuilMono, "Pellow.Common.FollowParticle")

 public:
  /// The transform followed; may be empty.
  Ref<Transform> target;

  /// Moves to the target's world position when the target exists.
  void LateUpdate() override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

// RopeSpriteRender: a rope sprite stretched from its object toward a point.
//
// The sprite hangs along its object's local downward axis; ChangeTarget turns the object so
// that axis points at the target and sizes the sprite so it reaches it (0.09 units wide).
// Straight down is rotation 0, straight up 180, down and to the right at 45° is 45.
#pragma once

#include "core/QuilMono.h"
#include "platform/base/Math.h"

namespace skewers {

class SpriteRenderer;

class RopeSpriteRender : public QuilMono {
  SKEWERS_TYPE(RopeSpriteRender, QuilMono, "Pellow.Gameplay.RopeSpriteRender")

 public:
  /// Width of the rope sprite (world units).
  static constexpr float kWidth = 0.09f;

  /// A renderer whose size can be set (sliced or tiled). Set in the asset.
  Ref<SpriteRenderer> spriteRenderer;
  /// A transform to point at every frame; optional.
  Ref<Transform> target;

  /// Turns and stretches the sprite toward the world point `p`.
  void ChangeTarget(Vector3 p);

  void Update() override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

// LevelEle_DoublePortal: one end of a paired teleporter that a food may enter from one side only.
//
// A free food that enters the trigger moving against the portal's side (the z of
// direction × velocity is 0 or less) disappears for 400 ms and comes out of the other end,
// `targetPlace`, at the same speed, turned to leave along the other end's direction turned a
// quarter counter-clockwise. A food that crosses from the other side passes through. Either way
// it is marked with the pair (LevelEle_PortalHelper), so it is not sent back when it comes out
// inside the other end's trigger. Each crossing plays the portal's particles, a light impact and
// the portal sound at both ends.
#pragma once

#include <cstdint>

#include "core/QuilMono.h"
#include "platform/base/Math.h"
#include "platform/tasks/Task.h"

namespace skewers {

class CapsuleCollider2D;
class ParticleSystem;
class Transform;

class LevelEle_DoublePortal : public QuilMono {
  SKEWERS_TYPE(LevelEle_DoublePortal, QuilMono, "Pellow.Gameplay.LevelEle_DoublePortal")

 public:
  /// How long the food is hidden before the second marker (ms, engine frame clock) ...
  static constexpr std::int64_t kFirstHideMs = 300;
  /// ... and after it, until the food comes out (ms).
  static constexpr std::int64_t kSecondHideMs = 100;

  /// The other end of the pair. Set in the level.
  Ref<LevelEle_DoublePortal> targetPlace;
  /// A marker beside the portal; the portal's direction points at it. Set in the template.
  Ref<Transform> direction;
  /// Played when a food passes. May be empty.
  Ref<ParticleSystem> par;
  /// The portal's trigger, taken before the first frame.
  Ref<CapsuleCollider2D> col;

  /// Unit vector from the portal to its direction marker. Without a marker: the error
  /// "方向为空" and the zero vector.
  Vector2 dir() const;

  /// Takes the object through the pair when it is a free food entering from the right side.
  /// Bound to this portal; ends with it.
  Task<> Teleport(Ref<GameObject> other);

  void Start() override;
  void OnTriggerEnter2D(Collider2D& other) override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

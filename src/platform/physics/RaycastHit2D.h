// RaycastHit2D: what a ray cast found — the nearest collider the ray meets, where, and at what
// angle — and the layer masks that the queries of Physics2D and PhysicsScene2D filter by.
//
// A hit is copied when the query returns; its collider reads as empty once the collider is
// destroyed. A default hit (nothing met) tests false.
#pragma once

#include <cstdint>

#include "platform/base/Math.h"
#include "platform/scene/Object.h"

namespace skewers {

class Collider2D;
class Rigidbody2D;
class Transform;

/// A set of physics layers: bit n stands for layer n.
using LayerMask = std::uint32_t;
/// Every layer.
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
/// The mask of layer `layer` alone (0..31; others give no layer).
constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

struct RaycastHit2D {
  /// The collider met; empty when the ray met nothing.
  Ref<Collider2D> collider;
  /// Where the ray met the collider's surface, world units.
  Vector2 point;
  /// The surface's unit normal there, pointing out of the collider (towards the ray's origin).
  Vector2 normal;
  /// Distance from the ray's origin to `point`, world units.
  float distance = 0;
  /// `distance` as a share (0..1) of the length the ray was cast over.
  float fraction = 0;

  explicit operator bool() const { return collider.Get() != nullptr; }
  /// The body the collider moves with; null for a static collider or no hit.
  Rigidbody2D* rigidbody() const;
  /// The collider's transform; null for no hit.
  Transform* transform() const;
};

}  // namespace skewers

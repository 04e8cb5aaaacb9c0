// CapsuleCollider2D: a rectangle of `size` with its two short ends rounded, standing up
// (Vertical) or lying down (Horizontal). A capsule shorter than it is wide is a circle.
// Built from two circles and a box; it still reports one contact pair per other collider.
//
// Supports: both directions, offset, scale (the ends take the scale across the capsule) and
// rotation. Does not support: a capsule under a rotated, non-uniformly scaled parent beyond the
// approximation of its ends as circles.
#pragma once

#include <cstdint>

#include "platform/physics/Collider2D.h"

namespace skewers {

enum class CapsuleDirection2D : std::int32_t { Vertical = 0, Horizontal = 1 };

class CapsuleCollider2D final : public Collider2D {
  SKEWERS_TYPE(CapsuleCollider2D, Collider2D, "Skewers.CapsuleCollider2D")

 public:
  /// Overall width and height in local units, before scale (0.5 × 1 by default).
  Vector2 size() const { return size_; }
  void SetSize(Vector2 size);
  CapsuleDirection2D direction() const { return direction_; }
  void SetDirection(CapsuleDirection2D direction);

  void Reflect(Reflector& r) override;

 protected:
  void BuildPieces(const Transform::Affine& toBody, std::vector<ShapePiece>& out) const override;

 private:
  Vector2 size_{0.5f, 1};
  CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

}  // namespace skewers

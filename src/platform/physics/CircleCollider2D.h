// CircleCollider2D: a circle of `radius` centred on `offset`. Under a non-uniform scale the
// circle stays round, with the larger of the two scales.
//
// Supports: offset, scale, a radius of any size Box2D can hold (tiny ones are left out until
// they grow). Does not support: ellipses.
#pragma once

#include "platform/physics/Collider2D.h"

namespace skewers {

class CircleCollider2D final : public Collider2D {
  SKEWERS_TYPE(CircleCollider2D, Collider2D, "Skewers.CircleCollider2D")

 public:
  /// Radius in the object's local units, before scale (0.5 by default).
  float radius() const { return radius_; }
  void SetRadius(float radius);

  void Reflect(Reflector& r) override;

 protected:
  void BuildPieces(const Transform::Affine& toBody, std::vector<ShapePiece>& out) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace skewers

// BoxCollider2D: a rectangle of `size` centred on `offset`, turned and scaled with its object.
//
// Supports: any size, non-uniform scale and rotation (exact: the corners are mapped). Does not
// support: rounded corners (edge radius).
#pragma once

#include "platform/physics/Collider2D.h"

namespace skewers {

class BoxCollider2D final : public Collider2D {
  SKEWERS_TYPE(BoxCollider2D, Collider2D, "Skewers.BoxCollider2D")

 public:
  /// Width and height in the object's local units, before scale (1 × 1 by default).
  Vector2 size() const { return size_; }
  void SetSize(Vector2 size);

  void Reflect(Reflector& r) override;

 protected:
  void BuildPieces(const Transform::Affine& toBody, std::vector<ShapePiece>& out) const override;

 private:
  Vector2 size_{1, 1};
};

}  // namespace skewers

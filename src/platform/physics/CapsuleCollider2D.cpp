/*
 * Describes a capsule as two end circles joined by a box, or as one circle when it is too short.
 * The setters store a value and have the base class rebuild, which calls BuildPieces again with
 * the current map to the body.
 */
#include "platform/physics/CapsuleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(CapsuleCollider2D);

void CapsuleCollider2D::SetSize(Vector2 size) {
  size_ = size;
  ShapeChanged();
}

void CapsuleCollider2D::SetDirection(CapsuleDirection2D direction) {
  direction_ = direction;
  ShapeChanged();
}

void CapsuleCollider2D::Reflect(Reflector& r) {
  Collider2D::Reflect(r);
  r.Field("size", size_);
  r.Field("direction", direction_);
}

void CapsuleCollider2D::BuildPieces(const Transform::Affine& toBody, std::vector<ShapePiece>& out) const {
  const bool vertical = direction_ == CapsuleDirection2D::Vertical;
  const float w = std::fabs(size_.x), h = std::fabs(size_.y);
  const float across = vertical ? w : h, along = vertical ? h : w;
  // The rounded ends scale with the axis across the capsule.
  const float sAcross = vertical ? std::hypot(toBody.a, toBody.b) : std::hypot(toBody.c, toBody.d);
  const float sAlong = vertical ? std::hypot(toBody.c, toBody.d) : std::hypot(toBody.a, toBody.b);
  const Vector2 o = offset();
  // The radius is in body units, while `half` below is divided back to local units because Apply
  // scales it again. At scale 1 the default 0.5 × 1 gives r = 0.25 and half = 0.25; at x scale 2,
  // r = 0.5 and half = 0.
  const float r = across * 0.5f * sAcross;
  // Half the distance between the end centres, in local units along the capsule.
  const float half = sAlong > 0 ? std::max(0.0f, along * 0.5f * sAlong - r) / sAlong : 0;
  const Vector2 axis = vertical ? Vector2{0, 1} : Vector2{1, 0};
  const Vector2 side = vertical ? Vector2{1, 0} : Vector2{0, 1};
  ShapePiece end;
  end.circle = true;
  end.radius = r;
  end.center = toBody.Apply(o + axis * half).xy();
  out.push_back(end);
  // With no straight part, the second circle would coincide with the first and the box would have
  // no length.
  if (half <= 0) return;
  end.center = toBody.Apply(o - axis * half).xy();
  out.push_back(end);
  ShapePiece box;
  // Stays local, unlike `r`, since the corners are still to be mapped.
  const float a = across * 0.5f;
  const Vector2 corners[4] = {o - axis * half - side * a, o - axis * half + side * a, o + axis * half + side * a,
                              o + axis * half - side * a};
  for (const Vector2& c : corners) box.points[static_cast<std::size_t>(box.count++)] = toBody.Apply(c).xy();
  out.push_back(box);
}

}  // namespace skewers

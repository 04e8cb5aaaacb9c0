/*
 * Turns a rectangle into one polygon piece, from which the base collider builds its fixtures; a
 * new size rebuilds them through ShapeChanged when there is a body.
 */
#include "platform/physics/BoxCollider2D.h"

#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(BoxCollider2D);

void BoxCollider2D::SetSize(Vector2 size) {
  size_ = size;
  ShapeChanged();
}

void BoxCollider2D::Reflect(Reflector& r) {
  Collider2D::Reflect(r);
  r.Field("size", size_);
}

void BoxCollider2D::BuildPieces(const Transform::Affine& toBody, std::vector<ShapePiece>& out) const {
  const Vector2 h{size_.x * 0.5f, size_.y * 0.5f};
  const Vector2 o = offset();
  ShapePiece piece;
  // A negative size may reverse the corner order, which the hull step in Collider2D evens out.
  const Vector2 corners[4] = {{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}};
  for (const Vector2& c : corners) piece.points[static_cast<std::size_t>(piece.count++)] = toBody.Apply(c).xy();
  out.push_back(piece);
}

}  // namespace skewers

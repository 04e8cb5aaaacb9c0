/*
 * Gives the base collider a single circle piece, with the centre mapped to the body's frame and
 * the radius scaled separately. Changing the radius rebuilds the fixtures.
 */
#include "platform/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(CircleCollider2D);

void CircleCollider2D::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CircleCollider2D::Reflect(Reflector& r) {
  Collider2D::Reflect(r);
  r.Field("radius", radius_);
}

void CircleCollider2D::BuildPieces(const Transform::Affine& toBody, std::vector<ShapePiece>& out) const {
  const float sx = std::hypot(toBody.a, toBody.b), sy = std::hypot(toBody.c, toBody.d);
  ShapePiece piece;
  piece.circle = true;
  piece.center = toBody.Apply(offset()).xy();
  // A radius of -0.5 under scales 2 and 3 gives 1.5.
  piece.radius = std::fabs(radius_) * std::max(sx, sy);
  out.push_back(piece);
}

}  // namespace skewers

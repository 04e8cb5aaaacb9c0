#include "platform/physics/AreaEffector2D.h"

#include <cmath>

#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsScene2D.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(AreaEffector2D);

AreaEffector2D::~AreaEffector2D() {
  if (world_) world_->RemoveEffector(*this);
}

Vector2 AreaEffector2D::ForceDirection() const {
  float degrees = forceAngle;
  if (!useGlobalAngle) degrees += transform().rotation();
  const float radians = degrees * physics::kDegToRad;
  return {std::cos(radians), std::sin(radians)};
}

void AreaEffector2D::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("forceAngle", forceAngle);
  r.Field("forceMagnitude", forceMagnitude);
  r.Field("useGlobalAngle", useGlobalAngle);
  r.Field("drag", drag);
  r.Field("angularDrag", angularDrag);
  r.Field("colliderMask", colliderMask);
}

void AreaEffector2D::OnEnable() {
  if (!world_) Physics2D::WorldOf(gameObject()).AddEffector(*this);
}

void AreaEffector2D::OnDisable() {
  if (world_) world_->RemoveEffector(*this);
}

}  // namespace skewers

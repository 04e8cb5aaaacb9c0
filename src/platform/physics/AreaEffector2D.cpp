/*
 * Ties an area effector to its object's physics world and holds its settings within the accepted
 * limits. OnEnable mends bad values before it adds the effector; OnDisable and the destructor take
 * it out again through world_, doing nothing while that is null.
 */
#include "platform/physics/AreaEffector2D.h"

#include <cmath>

#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsScene2D.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(AreaEffector2D);

namespace {
constexpr const char* kWho = "AreaEffector2D";
}  // namespace

AreaEffector2D::~AreaEffector2D() {
  if (world_) world_->RemoveEffector(*this);
}

// With forceAngle 30 on an object turned by 60 degrees, the local case gives 90 degrees, about (0,
// 1); with useGlobalAngle it stays 30, about (0.87, 0.5).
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

// Each field is tested alone, so one bad value leaves the others as set.
void AreaEffector2D::CheckSettings() {
  const GameObject& go = gameObject();
  if (!std::isfinite(forceAngle)) {
    physics::LogRefused(kWho, go, "force angle", physics::NumberText(forceAngle), "not finite", "0 degrees is used");
    forceAngle = 0;
  }
  if (!physics::Within(forceMagnitude, kMaxForce)) {
    physics::LogRefused(kWho, go, "force magnitude", physics::NumberText(forceMagnitude),
                        "not finite or beyond " + physics::NumberText(kMaxForce) + " N", "0 is used");
    forceMagnitude = 0;
  }
  // NaN < 0 is false, so the sign test alone would let NaN through.
  if (!std::isfinite(drag) || drag < 0) {
    physics::LogRefused(kWho, go, "drag", physics::NumberText(drag), "not finite or negative", "0 is used");
    drag = 0;
  }
  if (!std::isfinite(angularDrag) || angularDrag < 0) {
    physics::LogRefused(kWho, go, "angular drag", physics::NumberText(angularDrag), "not finite or negative", "0 is used");
    angularDrag = 0;
  }
}

// Applies the limits of CheckSettings without logging or changing anything; a limit changed in one
// must change in both.
bool AreaEffector2D::SettingsUsable() const {
  return std::isfinite(forceAngle) && physics::Within(forceMagnitude, kMaxForce) && std::isfinite(drag) && drag >= 0 &&
         std::isfinite(angularDrag) && angularDrag >= 0;
}

void AreaEffector2D::OnEnable() {
  CheckSettings();
  if (!world_) Physics2D::WorldOf(gameObject()).AddEffector(*this);
}

void AreaEffector2D::OnDisable() {
  if (world_) world_->RemoveEffector(*this);
}

}  // namespace skewers

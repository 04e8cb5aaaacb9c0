/*
 * Looks up the other collider's object and transform through its reference on each call, giving
 * null once the collider is gone.
 */
#include "platform/physics/Collision2D.h"

#include "platform/physics/Collider2D.h"
#include "platform/scene/Transform.h"

namespace skewers {

GameObject* Collision2D::gameObject() const {
  Collider2D* c = collider_.Get();
  return c ? &c->gameObject() : nullptr;
}

Transform* Collision2D::transform() const {
  Collider2D* c = collider_.Get();
  return c ? &c->transform() : nullptr;
}

}  // namespace skewers

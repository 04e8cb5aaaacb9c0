/*
 * Finds a hit's body or transform through its collider at call time, not query time.
 */
#include "platform/physics/RaycastHit2D.h"

#include "platform/physics/Collider2D.h"
#include "platform/scene/Transform.h"

namespace skewers {

Rigidbody2D* RaycastHit2D::rigidbody() const {
  Collider2D* c = collider.Get();
  // Also null once the collider that was hit is destroyed.
  return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit2D::transform() const {
  Collider2D* c = collider.Get();
  return c ? &c->transform() : nullptr;
}

}  // namespace skewers

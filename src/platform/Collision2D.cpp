/*
 * Resolves the collider handle at each call, giving its object or transform, or null when it is
 * empty.
 */
#include "platform/Collision2D.h"

#include "platform/Collider2D.h"
#include "platform/Transform.h"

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

/*
 * Copies the target's position in LateUpdate, so moves the target made during Update count in the
 * same frame.
 */
#include "presentation/FollowParticle.h"

#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(FollowParticle);

void FollowParticle::LateUpdate() {
  if (target) transform().SetPosition(target->position());
}

void FollowParticle::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("target", target);
}

}  // namespace skewers

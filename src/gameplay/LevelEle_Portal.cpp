/*
 * Teleports on trigger exit, not on entry. The handler first looks for a live marker, then leaves
 * its own, and only then decides whether the object may be moved.
 */
#include "gameplay/LevelEle_Portal.h"

#include "data/Log.h"
#include "gameplay/Food.h"
#include "gameplay/LevelEle_PortalHelper.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(LevelEle_Portal);

void LevelEle_Portal::Start() { col = gameObject().GetComponent<CapsuleCollider2D>(); }

void LevelEle_Portal::OnTriggerExit2D(Collider2D& other) {
  GameObject& go = other.gameObject();
  // No portal is passed, so a live marker left by a paired portal blocks the move as well.
  if (LevelEle_PortalHelper::Marks(go)) return;
  go.AddComponent<LevelEle_PortalHelper>();
  // Only a Food that is not free is held back; an object without a Food component goes on to be
  // moved.
  if (const Food* food = go.GetComponent<Food>(); food && !food->isFree()) return;
  const Transform* target = targetPlace.Get();
  if (!target) {
    Log::Error("LevelEle_Portal: " + gameObject().name() + " has no targetPlace");
    return;
  }
  // The body follows its moved transform at the next step and keeps its velocity.
  const Vector3 to = target->position();
  // Only x and y come from the target; the object keeps its own z.
  go.transform().SetPosition({to.x, to.y, go.transform().position().z});
}

void LevelEle_Portal::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("targetPlace", targetPlace);
  r.Field("col", col);
}

}  // namespace skewers

/*
 * Answers whether an object is still marked, and ages each marker until it removes itself. An
 * object can carry several markers at once, each with its own timer.
 */
#include "gameplay/LevelEle_PortalHelper.h"

#include <algorithm>

#include "core/flow/CommonMgr.h"
#include "gameplay/LevelEle_DoublePortal.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/tasks/Time.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(LevelEle_PortalHelper);

bool LevelEle_PortalHelper::Marks(const GameObject& go, const LevelEle_DoublePortal* portal) {
  for (const LevelEle_PortalHelper* h : go.GetComponents<LevelEle_PortalHelper>()) {
    // A marker already due for removal can still be among the components, and must not block a
    // portal.
    if (h->IsDestroyPending()) continue;
    if (!portal) return true;
    if (std::any_of(h->portals.begin(), h->portals.end(), [&](const Ref<LevelEle_DoublePortal>& p) { return p.Get() == portal; }))
      return true;
  }
  return false;
}

void LevelEle_PortalHelper::Update() {
  // At a time factor of 0.5 the marker lasts 0.5 s of unscaled frame time.
  timer_ += Time::deltaTime() * CommonMgr::timeScale;
  if (timer_ > kLifeSeconds && !IsDestroyPending()) Destroy(this);
}

void LevelEle_PortalHelper::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("portals", portals);
}

}  // namespace skewers

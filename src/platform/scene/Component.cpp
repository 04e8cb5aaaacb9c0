#include "platform/scene/Component.h"

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Lifecycle.h"

namespace skewers {

Component::~Component() {
  // A component is normally delisted by its destruction hooks; one that missed them (added to
  // its object while the object's own hooks ran) must still never be left in the frame lists.
  if (enabledCalled_)
    if (Engine* e = Engine::Current()) e->Delist(*this);
  EndBoundRoutines();
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value || ComponentAccess::IsTransform(*this)) return;
  enabled_ = value;
  if (!gameObject_->activeInHierarchy()) return;
  if (value) ComponentAccess::Activate(*this);
  else ComponentAccess::Deactivate(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

}  // namespace skewers

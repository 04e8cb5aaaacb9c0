#include "platform/Component.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Lifecycle.h"
#include "platform/TaskScheduler.h"

namespace skewers {

Component::~Component() {
  // A component is normally delisted by its destruction hooks; one that missed them (added to
  // its object while the object's own hooks ran) must still never be left in the frame lists.
  if (enabledCalled_)
    if (Engine* e = Engine::Current()) e->Delist(*this);
  detail::EndRoutines(routines_);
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

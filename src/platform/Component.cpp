#include "platform/Component.h"

#include "platform/GameObject.h"
#include "platform/Lifecycle.h"
#include "platform/TaskScheduler.h"

namespace skewers {

Component::~Component() { detail::EndRoutines(routines_); }

void Component::SetEnabled(bool value) {
  if (enabled_ == value || ComponentAccess::IsTransform(*this)) return;
  enabled_ = value;
  if (!gameObject_->activeInHierarchy()) return;
  if (value) ComponentAccess::Activate(*this);
  else ComponentAccess::Deactivate(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

}  // namespace skewers

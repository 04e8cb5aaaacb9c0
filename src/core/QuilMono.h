// QuilMono: the base of every component of the game.
//
// A QuilMono may subscribe to the event bus (it is an IDelegate). When it is destroyed it
// drops every subscription it holds, so no handler of a dead component stays on the bus.
// Component managers (MonoSingleton<T>) replace that step and keep their subscriptions.
#pragma once

#include "core/IDelegate.h"
#include "platform/scene/Component.h"

namespace skewers {

class QuilMono : public Component, public IDelegate {
  SKEWERS_TYPE(QuilMono, Component, "Quil.QuilMono")

 public:
  /// Destruction step: fetches the event bus from the registry and, when it is registered,
  /// drops all of this component's subscriptions. Components that replace the step call it
  /// after their own work.
  void OnDestroy() override;

 protected:
  QuilMono() = default;
};

}  // namespace skewers

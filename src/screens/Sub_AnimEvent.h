// Sub_AnimEvent: lets the animation events of a window's animations fire event-bus keys.
//
// Operations (for animation events and designer-bound callbacks):
//   "FireSelfEvent"(key)    fires the key-only event `key` with this component as its target,
//                           heard by the registration components that filter on it;
//   "FireGlobalEvent"(key)  fires the key-only event `key` without a target.
// Without an event bus both do nothing.
#pragma once

#include <string_view>

#include "core/QuilMono.h"

namespace skewers {

class DelegateMgr;

class Sub_AnimEvent : public QuilMono {
  SKEWERS_TYPE(Sub_AnimEvent, QuilMono, "Quil.Sub_AnimEvent")

 public:
  /// Fetches the event bus.
  void Awake() override;
  /// Fires `key` with this component as the target.
  void FireSelfEvent(std::string_view key);
  /// Fires `key` without a target (the global scope).
  void FireGlobalEvent(std::string_view key);
  void Reflect(Reflector& r) override;

 private:
  DelegateMgr* bus_ = nullptr;  // a plain manager: the registry owns it for the whole run
};

}  // namespace skewers

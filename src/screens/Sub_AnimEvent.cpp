/*
 * Passes the text of an animation event to the event bus as a key, with or without this component
 * as target; Awake must have fetched the bus first, or both calls are silently skipped.
 */
#include "screens/Sub_AnimEvent.h"

#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Sub_AnimEvent);

void Sub_AnimEvent::Awake() { Game::GetMgr(bus_); }

void Sub_AnimEvent::FireSelfEvent(std::string_view key) {
  if (bus_) bus_->FireAction(key, this);
}

void Sub_AnimEvent::FireGlobalEvent(std::string_view key) {
  if (bus_) bus_->FireAction(key);
}

void Sub_AnimEvent::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Op("FireSelfEvent", [this](const OpArgs& a) { FireSelfEvent(a.text()); });
  r.Op("FireGlobalEvent", [this](const OpArgs& a) { FireGlobalEvent(a.text()); });
}

}  // namespace skewers

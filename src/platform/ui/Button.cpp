/*
 * Pointer clicks, code calls and the reflected operation all go through Click(), so one
 * IsInteractable() test stands before onClick on each of these routes.
 */
#include "platform/ui/Button.h"

#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Button);

void Button::Awake() {
  Selectable::Awake();
  onClick.SetOwner(this, "onClick");
}

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

void Button::OnPointerClick(PointerEventData&) { Click(); }

void Button::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  ReflectEvent(r, "onClick", onClick);
  r.Op("Click", [this] { Click(); });
}

}  // namespace skewers

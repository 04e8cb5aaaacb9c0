/*
 * Keeps the on/off state in isOn_ and derives the graphic's tint from it at creation, after each
 * set and in LateUpdate, so a state read through Reflect or a newly set graphic also shows.
 */
#include "platform/ui/Toggle.h"

#include "platform/base/FrameProfile.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Toggle);

void Toggle::Awake() {
  Selectable::Awake();
  onValueChanged.SetOwner(this, "onValueChanged");
  ShowGraphic();
}

void Toggle::SetIsOn(bool on) {
  // The event fires only on a real change. A listener already reads the new state from isOn().
  if (on == isOn_) return;
  isOn_ = on;
  ShowGraphic();
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowGraphic();
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::LateUpdate() {
  const ProfileScope profile(FrameSection::UI);
  Selectable::LateUpdate();
  ShowGraphic();
}

// A graphic that is also the target graphic is left untouched.
void Toggle::ShowGraphic() {
  // The checkmark is hidden by its tint, so its own colour and enabled flag stay the designer's.
  if (Graphic* g = graphic_.Get(); g && g != targetGraphic()) g->SetTint({1, 1, 1, isOn_ ? 1.0f : 0.0f});
}

void Toggle::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.Field("isOn", isOn_);
  r.Field("graphic", graphic_);
  ReflectEvent(r, "onValueChanged", onValueChanged);
  r.Op("SetIsOn", [this](const OpArgs& a) { SetIsOn(a.integer() != 0); });
}

}  // namespace skewers

/*
 * Keeps a control's pressed state and turns it, with whether the control reacts, into a tint or an
 * override sprite on the target graphic. Pointer events and LateUpdate both go through ApplyLook,
 * which works the look out anew each time. OnDisable sets the normal look itself.
 */
#include "platform/ui/Selectable.h"

#include "platform/base/FrameProfile.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

namespace skewers {

bool Selectable::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && CanvasGroup::StateAt(gameObject()).interactable;
}

void Selectable::Awake() {
  // A target that is already set is kept.
  if (!targetGraphic_) targetGraphic_ = GetComponent<Graphic>();
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) pressed_ = true;
  ApplyLook();
}

void Selectable::OnPointerUp(PointerEventData&) {
  pressed_ = false;
  ApplyLook();
}

void Selectable::OnDisable() {
  // A control switched off (a window's fade holds its buttons off while it runs) keeps its
  // normal look; only a control that is on but does not react looks disabled.
  pressed_ = false;
  Graphic* g = targetGraphic_.Get();
  if (!g || transition_ == Transition::None) return;
  if (transition_ == Transition::ColorTint) g->SetTint(normalColor_);
  if (auto* image = dynamic_cast<Image*>(g); image && transition_ == Transition::SpriteSwap)
    image->SetOverrideSprite(nullptr);
}

// The setters only store values, so this pass picks up their changes and those of canvas groups.
void Selectable::LateUpdate() {
  const ProfileScope profile(FrameSection::UI);
  ApplyLook();
}

// Not reacting outranks pressed: a control locked while held shows the disabled look, though
// pressed_ stays true.
void Selectable::ApplyLook() {
  Graphic* g = targetGraphic_.Get();
  if (!g) return;
  const bool live = IsInteractable();
  switch (transition_) {
    case Transition::None:
      g->SetTint({1, 1, 1, 1});
      return;
    case Transition::ColorTint:
      g->SetTint(!live ? disabledColor_ : pressed_ ? pressedColor_ : normalColor_);
      return;
    case Transition::SpriteSwap: {
      // White clears any tint left from another transition, so the sprites show in their own
      // colours.
      g->SetTint({1, 1, 1, 1});
      auto* image = dynamic_cast<Image*>(g);
      if (!image) return;
      // The normal state yields an empty path, which clears the override and lets the image's own
      // sprite show again. The reference keeps the temporary string alive to the end of this
      // block.
      const std::string& path = !live ? disabledSprite_ : pressed_ ? pressedSprite_ : std::string();
      image->SetOverrideSprite(path.empty() ? nullptr : Resources::Load<Sprite>(path));
      return;
    }
  }
}

// pressed_ is left out, as it belongs to the current touch and not to the control's settings.
void Selectable::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("interactable", interactable_);
  r.Field("transition", transition_);
  r.Field("targetGraphic", targetGraphic_);
  r.Field("normalColor", normalColor_);
  r.Field("pressedColor", pressedColor_);
  r.Field("disabledColor", disabledColor_);
  r.Asset("pressedSprite", pressedSprite_, "Sprite");
  r.Asset("disabledSprite", disabledSprite_, "Sprite");
}

}  // namespace skewers

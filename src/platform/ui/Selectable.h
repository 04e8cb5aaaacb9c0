// Selectable: the base of the controls a player presses (Button, Toggle, Slider, InputField):
// whether it reacts, and how it looks while normal, pressed or not interactable.
//
// A control reacts when it is interactable, enabled on an active object and no canvas group
// above it says otherwise. Its look goes onto its target graphic (its own object's graphic
// unless set): with ColorTint the graphic is tinted by normalColor, pressedColor while the
// pointer holds it, or disabledColor while it does not react; with SpriteSwap an Image target
// shows pressedSprite or disabledSprite in those states. The look follows the state in the same
// frame, before drawing. A control whose component is switched off takes no taps and shows its
// normal look (a window holds its buttons off while it fades in).
//
// Supports: the two transitions, the three states, canvas-group locks. Does not support: hover
// and selected looks, animation-driven transitions, fading between tints.
#pragma once

#include <memory>
#include <string>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace skewers {

class Sprite;

enum class Transition : std::int32_t { None = 0, ColorTint = 1, SpriteSwap = 2 };

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
  SKEWERS_TYPE(Selectable, Component, "Skewers.UI.Selectable")

 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  /// True when the control reacts now (see the file comment).
  bool IsInteractable() const;
  /// True while the pointer holds the control.
  bool pressed() const { return pressed_; }

  Transition transition() const { return transition_; }
  void SetTransition(Transition t) { transition_ = t; }
  Graphic* targetGraphic() const { return targetGraphic_.Get(); }
  void SetTargetGraphic(Graphic* g) { targetGraphic_ = g; }
  Color normalColor() const { return normalColor_; }
  void SetNormalColor(Color c) { normalColor_ = c; }
  Color pressedColor() const { return pressedColor_; }
  void SetPressedColor(Color c) { pressedColor_ = c; }
  Color disabledColor() const { return disabledColor_; }
  void SetDisabledColor(Color c) { disabledColor_ = c; }

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;

  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;
  void Reflect(Reflector& r) override;

 protected:
  Selectable() = default;
  /// Puts the look of the current state on the target graphic.
  void ApplyLook();

 private:
  bool interactable_ = true;
  Transition transition_ = Transition::ColorTint;
  Ref<Graphic> targetGraphic_;
  Color normalColor_{1, 1, 1, 1};
  Color pressedColor_{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
  std::string pressedSprite_;
  std::string disabledSprite_;
  bool pressed_ = false;
};

}  // namespace skewers

// Toggle: an on/off control. A tap turns it over and calls onValueChanged with the new state;
// its graphic (a checkmark) shows while it is on.
//
// Supports: everything Selectable supports, setting the state from code with or without the
// event. Does not support: toggle groups (radio buttons).
#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace skewers {

class Toggle final : public Selectable, public IPointerClickHandler {
  SKEWERS_TYPE(Toggle, Selectable, "Skewers.UI.Toggle")

 public:
  /// Called with the new state each time it changes.
  UIEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  /// Sets the state; calls onValueChanged when it changes.
  void SetIsOn(bool on);
  /// Sets the state without calling anything.
  void SetIsOnWithoutNotify(bool on);
  /// The graphic shown while on (hidden while off).
  Graphic* graphic() const { return graphic_.Get(); }
  void SetGraphic(Graphic* g) { graphic_ = g; }

  void OnPointerClick(PointerEventData& data) override;
  void Awake() override;
  void LateUpdate() override;
  void Reflect(Reflector& r) override;

 private:
  void ShowGraphic();

  bool isOn_ = true;
  Ref<Graphic> graphic_;
};

}  // namespace skewers

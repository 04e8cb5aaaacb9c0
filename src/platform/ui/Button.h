// Button: a control that calls onClick when it is tapped — pressed and released over it while
// it reacts (see Selectable).
//
// onClick makes the designer-bound calls of the template first, then the code listeners (see
// UIEvent): a window's template binds "创建面板" of a building block, code adds listeners with
// onClick.AddListener. Click() taps the button from code, as a player would.
//
// Supports: everything Selectable supports, taps by mouse and touch. Does not support: long
// presses, double taps, keyboard activation.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace skewers {

class Button final : public Selectable, public IPointerClickHandler {
  SKEWERS_TYPE(Button, Selectable, "Skewers.UI.Button")

 public:
  /// Called on every tap while the button reacts.
  UIEvent<> onClick;

  /// Taps the button: calls onClick when it reacts now; false (and nothing called) otherwise.
  bool Click();

  void OnPointerClick(PointerEventData& data) override;
  void Awake() override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

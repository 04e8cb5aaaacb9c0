// UISub_Test: a test screen component with two configured key codes (show P, close O). It has
// no behaviour beyond a window's screen component: the keys are configuration only.
#pragma once

#include "platform/system/Input.h"
#include "ui/UISub.h"

namespace skewers {

class UISub_Test : public UISub {
  SKEWERS_TYPE(UISub_Test, UISub, "Quil.UISub_Test")

 public:
  KeyCode showKey = SDLK_p;
  KeyCode closeKey = SDLK_o;

  void Reflect(Reflector& r) override;
};

}  // namespace skewers

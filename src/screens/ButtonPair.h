// ButtonPair: a button of a window and the enabled state kept for it while the window's
// transition runs (UISub_Fade).
#pragma once

#include "platform/scene/Reflect.h"
#include "platform/ui/Button.h"

namespace skewers {

struct ButtonPair {
  /// The button (may be empty).
  Ref<Button> btn;
  /// Its enabled state saved when the transition started.
  bool isEnable = false;

  void Reflect(Reflector& r) {
    r.Field("btn", btn);
    r.Field("isEnable", isEnable);
  }
};

}  // namespace skewers

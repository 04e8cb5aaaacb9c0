// UI_Fail: the screen of the fail window ("失败"): a failure haptic as the window starts
// showing. Its buttons (revive, restart, home) are bound in the template with the building
// blocks.
#pragma once

#include "ui/UISub.h"

namespace skewers {

class Button;
class Sdk_VibrationMgr;

class UI_Fail : public UISub {
  SKEWERS_TYPE(UI_Fail, UISub, "Quil.UI_Fail")

 public:
  /// Bound in the template.
  Ref<Button> homeBtn;
  Ref<Button> restartBtn;
  /// The haptics manager (owned by the registry for the whole run); fetched on first use.
  Sdk_VibrationMgr* vibrationMgr = nullptr;

  void OnShowing() override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

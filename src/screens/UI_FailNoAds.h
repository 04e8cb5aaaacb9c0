// UI_FailNoAds: the screen of the fail window without the revive offer ("无广告失败"). It has no
// behaviour of its own; its restart button is bound in the template.
#pragma once

#include "ui/UISub.h"

namespace skewers {

class Button;

class UI_FailNoAds : public UISub {
  SKEWERS_TYPE(UI_FailNoAds, UISub, "Quil.UI_FailNoAds")

 public:
  /// Bound in the template.
  Ref<Button> restartBtn;

  void Reflect(Reflector& r) override;
};

}  // namespace skewers

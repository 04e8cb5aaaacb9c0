// UI_Money: the screen of the money window ("金钱"). Its label shows what the template writes
// in it: no code writes `moneyLabel`, since play earns no coins.
#pragma once

#include "platform/ui/Text.h"
#include "ui/UISub.h"

namespace skewers {

class UI_Money : public UISub {
  SKEWERS_TYPE(UI_Money, UISub, "Quil.UI_Money")

 public:
  Ref<Text> moneyLabel;

  void Reflect(Reflector& r) override;
};

}  // namespace skewers

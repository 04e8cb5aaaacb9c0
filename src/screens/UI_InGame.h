// UI_InGame: the screen of the in-game bar window ("游戏内"). It has no behaviour beyond a
// window's screen component; its controls are bound in the template.
#pragma once

#include "ui/UISub.h"

namespace skewers {

class UI_InGame : public UISub {
  SKEWERS_TYPE(UI_InGame, UISub, "Quil.UI_InGame")
};

}  // namespace skewers

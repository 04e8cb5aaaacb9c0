// LevelEle_SpeedUpHelper: the marker a booster leaves on a food it met, so that the food is sped up
// at most once in its life, by whichever booster it met first. It has no fields and no behaviour.
#pragma once

#include "core/QuilMono.h"

namespace skewers {

class LevelEle_SpeedUpHelper : public QuilMono {
  SKEWERS_TYPE(LevelEle_SpeedUpHelper, QuilMono, "Pellow.Gameplay.LevelEle_SpeedUpHelper")
};

}  // namespace skewers

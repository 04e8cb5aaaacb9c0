// LevelEle_ScalerHelper: the marker an enlarger leaves on a food it met, so that the food is enlarged
// at most once in its life, by whichever enlarger it met first. It has no fields and no behaviour.
#pragma once

#include "core/QuilMono.h"

namespace skewers {

class LevelEle_ScalerHelper : public QuilMono {
  SKEWERS_TYPE(LevelEle_ScalerHelper, QuilMono, "Pellow.Gameplay.LevelEle_ScalerHelper")
};

}  // namespace skewers

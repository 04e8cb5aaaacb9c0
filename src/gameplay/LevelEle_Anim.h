// LevelEle_Anim: marks an animated piece of a level's scenery (a turning fan, a blinking sign).
// It has no behaviour; the animation is the object's own animator.
#pragma once

#include "core/QuilMono.h"

namespace skewers {

class LevelEle_Anim : public QuilMono {
  SKEWERS_TYPE(LevelEle_Anim, QuilMono, "Pellow.Gameplay.LevelEle_Anim")
};

}  // namespace skewers

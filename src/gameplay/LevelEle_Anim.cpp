/*
 * Registers the component type; there is no logic to run here.
 */
#include "gameplay/LevelEle_Anim.h"

#include "platform/scene/GameObject.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(LevelEle_Anim);

}  // namespace skewers

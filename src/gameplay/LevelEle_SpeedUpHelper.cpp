/*
 * Registers the marker type; its presence alone carries the information.
 */
#include "gameplay/LevelEle_SpeedUpHelper.h"

#include "platform/scene/GameObject.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(LevelEle_SpeedUpHelper);

}  // namespace skewers

/*
 * Registers a window component that adds no behaviour of its own.
 */
#include "screens/UI_InGame.h"

#include "platform/scene/GameObject.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_InGame);

}  // namespace skewers

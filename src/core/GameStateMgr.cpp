/*
 * Registers the component type and reflects its play flag after the base's fields.
 */
#include "core/GameStateMgr.h"

#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(GameStateMgr);

void GameStateMgr::Reflect(Reflector& r) {
  MonoSingleton::Reflect(r);
  r.Field("isGameStart", isGameStart);
}

}  // namespace skewers

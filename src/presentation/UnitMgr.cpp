/*
 * Registers the component and ties its scene references to their template field names.
 */
#include "presentation/UnitMgr.h"

#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UnitMgr);

void UnitMgr::Reflect(Reflector& r) {
  MonoSingleton::Reflect(r);
  r.Field("follow", follow);
  r.Field("cam", cam);
  r.Field("virtualCamera", virtualCamera);
}

}  // namespace skewers

/*
 * Reflects the skewer list after the fields of the singleton base.
 */
#include "gameplay/SpikeMgr.h"

#include "gameplay/Spike.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(SpikeMgr);

void SpikeMgr::Reflect(Reflector& r) {
  MonoSingleton::Reflect(r);
  r.Field("spikeList", spikeList);
}

}  // namespace skewers

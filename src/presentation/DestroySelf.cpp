/*
 * Removes the object that carries this component when it starts.
 */
#include "presentation/DestroySelf.h"

#include "platform/scene/GameObject.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(DestroySelf);

void DestroySelf::Start() { Object::Destroy(&gameObject()); }

}  // namespace skewers

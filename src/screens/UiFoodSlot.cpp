/*
 * Registers the food preview slot and exposes its two images to reflection by name.
 */
#include "screens/UiFoodSlot.h"

#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UiFoodSlot);

void UiFoodSlot::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("foodImg", foodImg);
  r.Field("labelImg", labelImg);
}

}  // namespace skewers

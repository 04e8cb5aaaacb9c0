/*
 * Adds a restart button reference to the template fields of a window's screen component.
 */
#include "screens/UI_FailNoAds.h"

#include "platform/scene/Reflect.h"
#include "platform/ui/Button.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_FailNoAds);

void UI_FailNoAds::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("restartBtn", restartBtn);
}

}  // namespace skewers

/*
 * Adds two key codes to the template fields of a window's screen component.
 */
#include "screens/UISub_Test.h"

#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UISub_Test);

void UISub_Test::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("showKey", showKey);
  r.Field("closeKey", closeKey);
}

}  // namespace skewers

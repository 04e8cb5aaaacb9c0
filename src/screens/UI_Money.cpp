/*
 * Registers the money window's component and exposes its label to reflection.
 */
#include "screens/UI_Money.h"

#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_Money);

void UI_Money::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("moneyLabel", moneyLabel);
}

}  // namespace skewers

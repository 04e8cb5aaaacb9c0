/*
 * Plays a failure haptic whenever the window starts showing, and exposes two button references to
 * the template.
 */
#include "screens/UI_Fail.h"

#include "core/Game.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/Button.h"
#include "services/Sdk_VibrationMgr.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_Fail);

void UI_Fail::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("homeBtn", homeBtn);
  r.Field("restartBtn", restartBtn);
}

void UI_Fail::OnShowing() {
  UISub::OnShowing();
  // Tried again at each showing until the manager is found.
  if (!vibrationMgr) vibrationMgr = Game::GetMgr<Sdk_VibrationMgr>();
  if (vibrationMgr) vibrationMgr->Shake(EHapticTypes::Failure);
}

}  // namespace skewers

/*
 * Answers each tap on the object's button with a sound and a haptic, through a listener that Start
 * adds.
 */
#include "screens/UI_ClickShake.h"

#include "core/Game.h"
#include "platform/ui/Button.h"
#include "services/AudioMgr.h"
#include "services/Sdk_VibrationMgr.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_ClickShake);

void UI_ClickShake::Start() {
  Game::GetMgr(vibrationMgr);
  btn = GetComponent<Button>();
  Button* button = btn.Get();
  if (!button) return;
  const Ref<UI_ClickShake> self(this);
  button->onClick.AddListener([self] {
    if (self) self.Get()->OnClick();
  });
}

void UI_ClickShake::OnClick() {
  AudioMgr* audio = nullptr;
  // The audio manager is looked up at each tap; when it is missing only the sound is skipped.
  if (Game::GetMgr(audio)) audio->TryPlay("11UI的", true, 1, 1, false, -1);
  if (vibrationMgr) vibrationMgr->Shake(EHapticTypes::Selection);
}

}  // namespace skewers

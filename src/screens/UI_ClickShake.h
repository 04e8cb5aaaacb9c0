// UI_ClickShake: gives the button on its own object a click sound ("11UI的") and a light
// selection haptic on every tap. Without a button on its object it does nothing.
#pragma once

#include "core/QuilMono.h"

namespace skewers {

class Button;
class Sdk_VibrationMgr;

class UI_ClickShake : public QuilMono {
  SKEWERS_TYPE(UI_ClickShake, QuilMono, "Quil.UI_ClickShake")

 public:
  /// The button of its own object, taken before the first frame.
  Ref<Button> btn;
  /// The haptics manager (owned by the registry for the whole run).
  Sdk_VibrationMgr* vibrationMgr = nullptr;

  /// Fetches the haptics manager and adds the tap listener to the object's button.
  void Start() override;
  /// What a tap does: the click sound (when the audio manager exists), then the haptic.
  void OnClick();
};

}  // namespace skewers

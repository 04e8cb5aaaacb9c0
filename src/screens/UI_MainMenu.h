// UI_MainMenu: the screen of the main menu window ("主菜单"). Its start button fires
// "Evt-开始游戏" (no payload, no target) on every tap; it does not guard against a second tap,
// so two taps start two loads (the later replaces the earlier level).
//
// Only the start button is wired here. The template binds the rest through the building
// blocks: the start button also closes "主菜单" and fires "Evt-开启游戏内UI" (which starts the
// game music), the settings button opens "设置".
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "ui/UISub.h"

namespace skewers {

class UI_MainMenu : public UISub {
  SKEWERS_TYPE(UI_MainMenu, UISub, "Quil.UI_MainMenu")

 public:
  Ref<Button> startBtn;
  Ref<Button> settingsBtn;
  Ref<Image> titleImg;

  /// Adds the start button's listener (a window without one logs an error naming its object).
  void Start() override;
  void Reflect(Reflector& r) override;

 private:
  void OnStartClick();
};

}  // namespace skewers

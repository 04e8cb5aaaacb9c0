// UI_SettingsInGame: the screen of the pause window ("暂停"). It reports each "has shown" to
// analytics ("fb_mobile_ui_pause" with the level-start parameter set) and, while the level
// loader's isFaxing is set, opens the level-jump panel ("发行面板") as it starts showing and
// closes it as it starts closing.
//
// The window's resume, home and close buttons are bound in the template with the building
// blocks. Its three switches (music, sound effects, vibration) work as those of the settings
// window (UI_Settings): each flips its flag in the player record, shows it with its pictures
// (`images`, in that order) and saves the record at once; they are shown from the record
// whenever the window starts showing.
#pragma once

#include <vector>

#include "screens/UI_Settings.h"
#include "ui/UISub.h"

namespace skewers {

class Button;
class CommonMgr;
class LevelMgr;
class SaverMgr;

class UI_SettingsInGame : public UISub {
  SKEWERS_TYPE(UI_SettingsInGame, UISub, "Quil.UI_SettingsInGame")

 public:
  /// The level-jump panel's window type string.
  static constexpr std::string_view kFaxingPanel = "发行面板";

  /// Bound in the template.
  Ref<Button> closeBtn;
  Ref<Button> goOnBtn;
  Ref<Button> homeBtn;
  /// The switches' buttons.
  Ref<Button> audioBtn;
  Ref<Button> audioFxBtn;
  Ref<Button> shakeBtn;
  /// The pictures of the music, sound-effect and vibration switches, in this order.
  std::vector<UI_Settings::Pair> images;
  /// Fetched before the first frame (the level loader also on first use).
  Ref<LevelMgr> levelMgr;
  Ref<CommonMgr> commonMgr;
  SaverMgr* saverMgr = nullptr;  ///< a plain manager the registry owns for the whole run

  /// Fetches the managers, binds the three switches and shows them from the record.
  void Start() override;
  /// Shows the stored switches; opens "发行面板" while isFaxing is set.
  void OnShowing() override;
  /// Closes "发行面板" while isFaxing is set.
  void OnClosing() override;
  /// Reports the window to analytics.
  void OnShowed() override;
  void Reflect(Reflector& r) override;

  /// The switches' handlers, as UI_Settings's.
  void OnAudio();
  void OnAudioFX();
  void OnShake();

 private:
  bool IsFaxing();
};

}  // namespace skewers

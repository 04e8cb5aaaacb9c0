// UI_Settings: the screen of the settings window ("设置"): three switches — music, sound effects,
// vibration — each flipped by its button, shown by its on and off pictures, and saved with the
// player record at once.
//
// Music off pauses both background musics (home and in-game); music on starts the home music.
// The sound-effect and vibration switches only change the stored flag: the audio and haptics
// managers read the flags at every request. The window reports each "has shown" to analytics
// ("fb_mobile_ui_settings" with the level-start parameter set).
//
// The pause window (UI_SettingsInGame) has the same three switches; both windows show the
// record's switches again whenever they start showing, so a switch flipped in one is right in
// the other.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "ui/UISub.h"

namespace skewers {

class Button;
class CommonMgr;
class Image;
class LevelMgr;
class SaverMgr;

class UI_Settings : public UISub {
  SKEWERS_TYPE(UI_Settings, UISub, "Quil.UI_Settings")

 public:
  /// The pictures of one switch.
  struct Pair {
    Ref<Image> imageOn;   ///< shown while the switch is on
    Ref<Image> imageOff;  ///< shown while it is off
    void Reflect(Reflector& r);
  };
  /// The three switches, in the order of `images`.
  enum class Switch : std::int32_t { Audio = 0, AudioFX = 1, Shake = 2 };

  /// Bound in the template.
  Ref<Button> closeBtn;
  /// The switches' buttons.
  Ref<Button> audioBtn;
  Ref<Button> audioFxBtn;
  Ref<Button> shakeBtn;
  /// The pictures of the music, sound-effect and vibration switches, in this order
  /// (designer-set, exactly three).
  std::vector<Pair> images;
  /// Fetched before the first frame.
  Ref<CommonMgr> commonMgr;
  SaverMgr* saverMgr = nullptr;  ///< a plain manager the registry owns for the whole run
  Ref<LevelMgr> levelMgr;

  /// Fetches the managers, binds the three buttons and shows the stored switches.
  void Start() override;
  /// Shows the stored switches.
  void OnShowing() override;
  /// Reports the window to analytics.
  void OnShowed() override;
  void Reflect(Reflector& r) override;

  /// The buttons' handlers: flip the switch, show it, save the record.
  void OnAudio();
  void OnAudioFX();
  void OnShake();

  // ---- shared with the pause window ----
  /// Shows switch `i` of `images` as `on`: its on picture exactly when on, its off picture
  /// exactly when off. A switch the list lacks is left alone.
  static void ShowSwitch(const std::vector<Pair>& images, std::size_t i, bool on);
  /// Shows all three switches from the player record of `common` (nothing without one).
  static void ShowSwitches(const std::vector<Pair>& images, const CommonMgr* common);
  /// Flips `which` in the player record of `common`, shows it, switches the music (Audio) and
  /// saves the record through `saver`. Without a record it logs an error and changes nothing.
  static void Flip(Switch which, CommonMgr* common, SaverMgr* saver, const std::vector<Pair>& images);
  /// Sends `event` with the level-start parameter set when the analytics manager exists.
  static void Report(std::string_view event);
};

}  // namespace skewers

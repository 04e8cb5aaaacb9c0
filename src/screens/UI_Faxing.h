// UI_Faxing: the screen of the level-jump panel ("发行面板"), a tester's tool that loads any
// designed level by its index. When the panel shows, its text names the level actually loaded
// ("实际关卡为： 7"), in the player's language: the format is the string table's
// "levelJumpLoaded" (its {0} the level), and "实际关卡为： {0}" when the table lacks it. A tap on its button reads the typed number (decimal, optional sign,
// spaces around allowed); a text that is not a 32-bit number does nothing. The number is
// clamped to 0 … startRndLevel − 1 (25 becomes 19 and −3 becomes 0 with startRndLevel 20),
// loaded directly through LevelMgr::Faxing_Load, and "Evt-开始游戏" is fired, whose regular load
// the direct load keeps from doing anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "ui/UISub.h"

namespace skewers {

class LevelMgr;
class LocalizeMgr;

class UI_Faxing : public UISub {
  SKEWERS_TYPE(UI_Faxing, UISub, "Quil.UI_Faxing")

 public:
  Ref<InputField> inputField;
  Ref<Button> btn;
  Ref<Text> text;
  Ref<LevelMgr> levelMgr;
  Ref<LocalizeMgr> localizeMgr;

  /// The text key of the loaded-level format, and the format used without it.
  static constexpr std::string_view kLoadedKey = "levelJumpLoaded";
  static constexpr std::string_view kLoadedFormat = "实际关卡为： {0}";

  /// `typed` as a decimal 32-bit integer (spaces around and a sign allowed); none otherwise.
  static std::optional<std::int32_t> ParseLevel(std::string_view typed);
  /// `level` clamped to 0 … startRndLevel − 1 (0 when that range is empty).
  static std::int32_t ClampLevel(std::int32_t level, std::int32_t startRndLevel);
  /// The text naming `level` as loaded, in the current language of `localize` (the built-in
  /// Chinese format without a manager, before its first choice, or without the string).
  static std::string LoadedText(const LocalizeMgr* localize, std::int32_t level);

  /// Adds OnBtnClick to the button and fetches the level and localisation managers.
  void Start() override;
  /// Names the level actually loaded in `text`.
  void OnShowing() override;
  /// Loads the typed level and starts the game (see the header).
  void OnBtnClick();
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

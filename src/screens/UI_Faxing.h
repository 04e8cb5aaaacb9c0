// UI_Faxing: the screen of the level-jump panel ("发行面板"), a tester's tool that loads any
// designed level by its index. When the panel shows, its text names the level actually loaded
// ("实际关卡为： 7"). A tap on its button reads the typed number (decimal, optional sign,
// spaces around allowed); a text that is not a 32-bit number does nothing. The number is
// clamped to 0 … startRndLevel − 1 (25 becomes 19 and −3 becomes 0 with startRndLevel 20),
// loaded directly through LevelMgr::Faxing_Load, and "Evt-开始游戏" is fired, whose regular load
// the direct load keeps from doing anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "ui/UISub.h"

namespace skewers {

class LevelMgr;

class UI_Faxing : public UISub {
  SKEWERS_TYPE(UI_Faxing, UISub, "Quil.UI_Faxing")

 public:
  Ref<InputField> inputField;
  Ref<Button> btn;
  Ref<Text> text;
  Ref<LevelMgr> levelMgr;

  /// `typed` as a decimal 32-bit integer (spaces around and a sign allowed); none otherwise.
  static std::optional<std::int32_t> ParseLevel(std::string_view typed);
  /// `level` clamped to 0 … startRndLevel − 1 (0 when that range is empty).
  static std::int32_t ClampLevel(std::int32_t level, std::int32_t startRndLevel);

  /// Adds OnBtnClick to the button and fetches the level manager.
  void Start() override;
  /// Names the level actually loaded in `text`.
  void OnShowing() override;
  /// Loads the typed level and starts the game (see the header).
  void OnBtnClick();
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

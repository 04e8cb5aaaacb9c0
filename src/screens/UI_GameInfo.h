// UI_GameInfo: the screen of the level info window ("游戏信息"): the level caption and the pause
// button. The caption shows the player's level number (the highest level, maxLevel) through the
// localised format of key 38 ("第{0}关" / "Level {0}") and follows every "游戏开始"; between level
// starts it keeps its text. The pause button is bound in the template (it opens "暂停" and fires
// "Evt-游戏暂停").
//
// One frame after its first, a caption without a level manager hides its object.
#pragma once

#include <cstdint>
#include <string>

#include "platform/tasks/Task.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/UISub.h"

namespace skewers {

class LevelMgr;
class LocalizeMgr;

class UI_GameInfo : public UISub {
  SKEWERS_TYPE(UI_GameInfo, UISub, "Quil.UI_GameInfo")

 public:
  /// Localisation key of the caption's format; its one placeholder takes the level number.
  static constexpr std::uint32_t kCaptionKey = 38;

  Ref<Button> stopBtn;
  Ref<Text> txt;
  Ref<LevelMgr> levelMgr;
  Ref<LocalizeMgr> localizeMgr;

  /// The caption for level `level`: the format of key 38 with the number in its "{0}" (the
  /// number alone without a localisation manager).
  static std::string Caption(const LocalizeMgr* localize, std::int32_t level);
  /// Fetches the managers, subscribes the refresh to "游戏开始"; one frame later refreshes the
  /// caption, or hides it without a level manager.
  void Start() override;
  /// Shows the caption with the player's level now.
  void Refresh();
  void Reflect(Reflector& r) override;

 private:
  Task<> Begin();
};

}  // namespace skewers

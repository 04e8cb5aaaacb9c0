// UI_GameInfo2: the level caption of UI_GameInfo as a plain component, outside any window (a
// caption placed in a scene). It behaves as UI_GameInfo's caption does: it follows every
// "游戏开始", and hides itself one frame after its first when there is no level manager.
#pragma once

#include "core/QuilMono.h"
#include "platform/tasks/Task.h"
#include "platform/ui/Text.h"

namespace skewers {

class LevelMgr;
class LocalizeMgr;

class UI_GameInfo2 : public QuilMono {
  SKEWERS_TYPE(UI_GameInfo2, QuilMono, "Quil.UI_GameInfo2")

 public:
  Ref<Text> txt;
  Ref<LevelMgr> levelMgr;
  Ref<LocalizeMgr> localizeMgr;

  void Start() override;
  /// Shows the caption with the player's level now.
  void Refresh();
  void Reflect(Reflector& r) override;

 private:
  Task<> Begin();
};

}  // namespace skewers

/*
 * Keeps one text showing the player's highest level. Start hands over to the Begin routine, which
 * looks up the managers, subscribes Refresh to the level start and draws once a frame later.
 * Refresh reads the level anew on each call and formats it through the static Caption.
 */
#include "screens/UI_GameInfo.h"

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/LocalizeMgr.h"
#include "gameplay/LevelMgr.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_GameInfo);

std::string UI_GameInfo::Caption(const LocalizeMgr* localize, std::int32_t level) {
  const std::string number = std::to_string(level);
  if (!localize) return number;
  std::string format = localize->GetByKey(kCaptionKey);
  const std::size_t at = format.find("{0}");
  // A format without the placeholder is returned as it is, without the number.
  if (at == std::string::npos) return format;
  // Replaces the three characters of the first "{0}": "Level {0}" with level 12 gives "Level 12".
  return format.replace(at, 3, number);
}

void UI_GameInfo::Start() { Begin(); }

Task<> UI_GameInfo::Begin() {
  localizeMgr = Game::GetMgr<LocalizeMgr>();
  levelMgr = Game::GetMgr<LevelMgr>();
  DelegateMgr* bus = nullptr;
  if (Game::GetMgr(bus)) bus->SubAcion(this, [this] { Refresh(); }, AllEvent::Start);
  co_await NextFrame();
  if (levelMgr)
    Refresh();
  else if (Text* caption = txt.Get())
    caption->gameObject().SetActive(false);
}

void UI_GameInfo::Refresh() {
  Text* caption = txt.Get();
  const LevelMgr* levels = levelMgr.Get();
  if (!caption || !levels) return;
  caption->gameObject().SetActive(true);
  caption->SetText(Caption(localizeMgr.Get(), levels->maxLevel()));
}

void UI_GameInfo::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("stopBtn", stopBtn);
  r.Field("txt", txt);
}

}  // namespace skewers

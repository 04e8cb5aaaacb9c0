/*
 * Shows the highest level in a text that belongs to no window, borrowing the formatting of
 * UI_GameInfo::Caption. Begin looks up the managers, subscribes Refresh to the level start and
 * then draws once.
 */
#include "screens/UI_GameInfo2.h"

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/LocalizeMgr.h"
#include "gameplay/LevelMgr.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "screens/UI_GameInfo.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_GameInfo2);

void UI_GameInfo2::Start() { Begin(); }

Task<> UI_GameInfo2::Begin() {
  localizeMgr = Game::GetMgr<LocalizeMgr>();
  levelMgr = Game::GetMgr<LevelMgr>();
  DelegateMgr* bus = nullptr;
  // Subscribing comes before the wait, so a level start during that frame is not missed.
  if (Game::GetMgr(bus)) bus->SubAcion(this, [this] { Refresh(); }, AllEvent::Start);
  co_await NextFrame();
  if (levelMgr)
    Refresh();
  else if (Text* caption = txt.Get())
    caption->gameObject().SetActive(false);
}

void UI_GameInfo2::Refresh() {
  Text* caption = txt.Get();
  const LevelMgr* levels = levelMgr.Get();
  // Without a level manager the text and its visibility stay untouched.
  if (!caption || !levels) return;
  caption->gameObject().SetActive(true);
  caption->SetText(UI_GameInfo::Caption(localizeMgr.Get(), levels->maxLevel()));
}

void UI_GameInfo2::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("txt", txt);
}

}  // namespace skewers

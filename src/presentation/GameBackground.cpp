/*
 * Switches the scenery between main menu and play field in answer to events from the bus. Start
 * makes the subscriptions, and from then on the handlers do the work: some play the props'
 * animation, others swap the two backgrounds, at once or hidden behind a curtain. The curtain
 * handlers are routines that wait between their steps, so the scene can change while they run. A
 * missing picture, animator or curtain only skips its own step.
 */
#include "presentation/GameBackground.h"

#include <algorithm>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "data/Log.h"
#include "gameplay/LevelMgr.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(GameBackground);

// Each run of kLevelsPerPicture levels shares a picture, and the sequence repeats after
// kPictureCycle pictures. If the list is shorter than the cycle, the last picture stands in for
// the missing ones: place 3 with two pictures gives index 1.
std::int32_t GameBackground::PictureIndex(std::int32_t maxLevel, std::int32_t count) {
  if (count <= 0) return -1;
  // A damaged record's negative counter gives a negative remainder, which the clamp takes to
  // picture 0.
  return std::clamp(maxLevel / kLevelsPerPicture % kPictureCycle, 0, count - 1);
}

void GameBackground::Start() {
  levelMgr = Game::GetMgr<LevelMgr>();
  commonMgr = Game::GetMgr<CommonMgr>();
  // Without the event bus nothing is subscribed, and the background stays as the template set it.
  if (!Game::GetMgr(delegateMgr)) return;
  delegateMgr->SubAcion(this, [this] { PlayProps(kPropsIn); }, AllEvent::BeforeStart);
  delegateMgr->SubAcion(this, [this] { PlayProps(kPropsOut); }, AllEvent::Win);
  delegateMgr->SubAcion(this, [this] { PlayProps(kPropsOut); }, AllEvent::Lose);
  delegateMgr->SubAcion(this, [this] { PlayProps(kPropsIn); }, AllEvent::Evt_Revive);
  delegateMgr->SubAcion(this, [this] { ShowMainMenu(); }, AllEvent::Evt_GameActive);
  delegateMgr->SubAcion(this, [this] { CurtainTo(true); }, AllEvent::Evt_OpenInGameUI);
  delegateMgr->SubAcion(this, [this] { CurtainTo(false); }, AllEvent::Evt_CloseInGameUI);
  delegateMgr->SubAcion(this, [this] { CurtainAlone(); }, AllEvent::Evt_Start);
}

void GameBackground::PlayProps(std::string_view state) {
  if (Animator* props = gameStartAnim.Get()) props->Play(state);
}

void GameBackground::ShowMainMenu() {
  PlayProps(kPropsOut);
  if (SpriteRenderer* field = bgInGame.Get()) field->SetEnabled(false);
  if (Animator* beach = bgInMainMenu.Get()) {
    beach->gameObject().SetActive(true);
    beach->Play(kMenuLoop);
  }
  if (Animator* title = logo.Get()) title->Play(kLogoShow);
}

void GameBackground::ShowPlayField() {
  if (Animator* beach = bgInMainMenu.Get()) beach->gameObject().SetActive(false);
  SpriteRenderer* field = bgInGame.Get();
  if (!field) return;
  // Without player data the level counts as 0, which selects the first picture.
  const std::int32_t maxLevel = commonMgr && commonMgr->playerDt ? commonMgr->playerDt->maxLevel : 0;
  const std::int32_t index = PictureIndex(maxLevel, static_cast<std::int32_t>(bgInGameList.size()));
  if (index < 0)
    Log::Error("GameBackground on '" + gameObject().name() + "': bgInGameList holds no picture; the play field "
               "keeps its own");
  else
    field->SetSpritePath(bgInGameList[static_cast<std::size_t>(index)]);
  // Reached even when no picture could be chosen, so the field still appears.
  field->SetEnabled(true);
}

// The result tells CurtainTo whether there is a curtain to wait for.
bool GameBackground::RaiseCurtain() {
  Animator* curtain = blockAnim.Get();
  if (!curtain) return false;
  curtain->gameObject().SetActive(true);
  return true;
}

void GameBackground::LowerCurtain() {
  if (Animator* curtain = blockAnim.Get()) curtain->gameObject().SetActive(false);
}

// The backgrounds change between the two half waits, while the curtain animation is midway.
// Without a curtain there are no waits and the change happens at once.
Task<> GameBackground::CurtainTo(bool playField) {
  const bool curtain = RaiseCurtain();
  if (curtain) {
    co_await NextFrame();
    // Fetched again after the wait, because the curtain may have been destroyed in the meantime.
    if (Animator* a = blockAnim.Get()) a->Play(kCurtainShow);
    co_await Delay(kCurtainHalfMs);
  }
  if (playField) ShowPlayField();
  else ShowMainMenu();
  if (curtain) {
    co_await Delay(kCurtainHalfMs);
    LowerCurtain();
  }
}

Task<> GameBackground::CurtainAlone() {
  Animator* curtain = blockAnim.Get();
  // A curtain that is already up belongs to a running change, so it is neither restarted nor
  // lowered from here.
  if (!curtain || curtain->gameObject().activeInHierarchy()) co_return;
  RaiseCurtain();
  co_await NextFrame();
  if (Animator* a = blockAnim.Get()) a->Play(kCurtainShow);
  co_await Delay(kCurtainAloneMs);
  LowerCurtain();
}

void GameBackground::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("bgInMainMenu", bgInMainMenu);
  r.Field("logo", logo);
  r.Field("bgInGame", bgInGame);
  r.Asset("bgInGameList", bgInGameList, "Sprite");
  r.Field("blockAnim", blockAnim);
  r.Field("gameStartAnim", gameStartAnim);
}

}  // namespace skewers

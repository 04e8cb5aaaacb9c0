/*
 * Ties the flow events to windows, music, time factors, progress and analytics. Start caches the
 * managers and subscribes one handler per event; FixedUpdate steps the physics with the factor
 * those handlers leave in CommonMgr::physicalScale. The handlers work together through shared
 * state: the factors that a pause, win or loss sets stay until a start, resume or revive sets them
 * back. Managers are checked before use, so a missing one skips only the steps that need it.
 */
#include "core/flow/EvtRegisterMgr.h"

#include <functional>
#include <string>
#include <vector>

#include "core/AllDelegate.h"
#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "data/Log.h"
#include "gameplay/Level.h"
#include "gameplay/LevelMgr.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics2D.h"
#include "platform/scene/Reflect.h"
#include "platform/tasks/Time.h"
#include "services/AnalyserMgr.h"
#include "services/AudioMgr.h"
#include "services/Sdk_RateMyAppMgr.h"
#include "ui/UIMgr.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(EvtRegisterMgr);

// Follows two handles, so a loader or level that has gone reads as null.
Level* EvtRegisterMgr::curLevel() const {
  const LevelMgr* loader = levelMgr.Get();
  return loader ? loader->curLevel.Get() : nullptr;
}

void EvtRegisterMgr::Start() {
  Game::GetMgr(delegateMgr);
  uiMgr = Game::GetMgr<UIMgr>();
  commonMgr = Game::GetMgr<CommonMgr>();
  levelMgr = Game::GetMgr<LevelMgr>();
  // Without a bus no handler is subscribed, but physics still moves from the engine to
  // FixedUpdate.
  if (delegateMgr) {
    // OnWin, CloseInGame and OpenInGame return a Task that their lambdas drop, so the bus does not
    // wait for the delayed part.
    const std::pair<std::string_view, std::function<void()>> handlers[] = {
        {AllEvent::Win, [this] { OnWin(); }},
        {AllEvent::Lose, [this] { OnLose(); }},
        {AllEvent::Evt_Revive, [this] { OnRevive(); }},
        {AllEvent::BeforeStart, [this] { BeforeStart(); }},
        {AllEvent::BeforeBeforeStart, [this] { BeforeBeforeStart(); }},
        {AllEvent::Start, [this] { OnStart(); }},
        {AllEvent::Evt_OpenInGameUI, [this] { OpenInGame(); }},
        {AllEvent::Evt_CloseInGameUI, [this] { CloseInGame(); }},
        {AllEvent::Evt_Stop, [this] { Evt_Stop(); }},
        {AllEvent::Evt_GoOn, [this] { Evt_GoOn(); }},
        {AllEvent::Evt_GameActive, [this] { Evt_Active(); }},
    };
    for (const auto& [key, handler] : handlers) delegateMgr->SubAcion(this, handler, key);
  }
  // Must go together with FixedUpdate: with both the engine and this component simulating, bodies
  // would advance twice per step.
  Physics2D::SetAutoSimulation(false);
}

// With a fixed step of 0.02 s, a pause gives 0.02 × 0.1 = 0.002 s per call, and a result window
// 0.02 × 0.5 = 0.01 s.
void EvtRegisterMgr::FixedUpdate() { Physics2D::Simulate(Time::fixedDeltaTime() * CommonMgr::physicalScale); }

// ---- Windows and music --------------------------------------------------------------------

void EvtRegisterMgr::Open(std::string_view type) {
  if (UIMgr* ui = uiMgr.Get()) ui->CreateMain(std::string(type));
}

void EvtRegisterMgr::Close(std::string_view type) {
  if (UIMgr* ui = uiMgr.Get()) ui->Close(std::string(type), false);
}

void EvtRegisterMgr::StartMusic(std::string_view key) {
  AudioMgr* audio = nullptr;
  if (Game::GetMgr(audio)) audio->TryPlayBg(key, false, 1, kMusicVolume, true, -1);
}

void EvtRegisterMgr::PauseMusic(std::string_view key, bool stop) {
  AudioMgr* audio = nullptr;
  if (!Game::GetMgr(audio)) return;
  std::vector<Ref<AudioSource>> sources;
  if (!audio->TryGetAudioSource(key, sources)) return;
  for (const Ref<AudioSource>& source : sources) {
    AudioSource* s = source.Get();
    if (!s) continue;
    if (stop)
      s->Stop();
    else
      s->Pause();
  }
}

// ---- Handlers -----------------------------------------------------------------------------

void EvtRegisterMgr::Evt_Active() {
  StartMusic(kMenuMusic);
  PauseMusic(kGameMusic, false);
}

void EvtRegisterMgr::BeforeBeforeStart() {
  for (std::string_view type : kResultSet) Close(type);
  for (std::string_view type : kInGameSet) Close(type);
}

void EvtRegisterMgr::BeforeStart() {
  // Clears what a pause or a result window left behind; otherwise the new level would begin with
  // its timers stopped.
  CommonMgr::timeScale = 1;
  CommonMgr::physicalScale = 1;
  if (CommonMgr* common = commonMgr.Get()) {
    // LevelPass clears the coins but not the stars, so the last win's stars stay readable until
    // here.
    common->starCount = 0;
    common->levelCoinCount = 0;
  }
  AnalyserMgr* analytics = nullptr;
  if (Game::GetMgr(analytics)) analytics->LogAppEvent(AnalyserMgr::Event::LevelStart, std::nullopt, AnalyserMgr::LevelStartSet());
}

void EvtRegisterMgr::OnStart() {
  for (std::string_view type : kInGameSet) Open(type);
}

void EvtRegisterMgr::Evt_Stop() {
  CommonMgr::timeScale = 0;
  CommonMgr::physicalScale = kPausedPhysicalScale;
}

void EvtRegisterMgr::Evt_GoOn() {
  CommonMgr::physicalScale = 1;
  CommonMgr::timeScale = 1;
}

void EvtRegisterMgr::OnRevive() {
  // Undoes the 0 / 0.5 set by OnLose. The level's stars and coins are left alone, unlike in
  // BeforeStart, so play goes on with them.
  CommonMgr::timeScale = 1;
  CommonMgr::physicalScale = 1;
  for (std::string_view type : kResultSet) Close(type);
}

void EvtRegisterMgr::OnLose() {
  AnalyserMgr* analytics = nullptr;
  if (Game::GetMgr(analytics)) {
    // Without a loaded level the event is still sent, with default counters.
    const Level* level = curLevel();
    analytics->LogAppEvent(AnalyserMgr::Event::LevelEnd, std::nullopt,
                           AnalyserMgr::LevelEndSet(false, level ? level->counters() : AnalyserMgr::LevelCounters{}));
  }
  if (CommonMgr* common = commonMgr.Get()) common->LevelNotPass();
  CommonMgr::physicalScale = kEndedPhysicalScale;
  CommonMgr::timeScale = 0;
  Open(kFailWindow);
}

Task<> EvtRegisterMgr::OnWin() {
  AnalyserMgr* analytics = nullptr;
  if (Game::GetMgr(analytics)) {
    // Read before the pass is counted, so the event reports the level just played.
    const Level* level = curLevel();
    analytics->LogAppEvent(AnalyserMgr::Event::LevelEnd, std::nullopt,
                           AnalyserMgr::LevelEndSet(true, level ? level->counters() : AnalyserMgr::LevelCounters{}));
  }
  CommonMgr* common = commonMgr.Get();
  if (common) common->LevelPass();
  CommonMgr::physicalScale = kEndedPhysicalScale;
  CommonMgr::timeScale = 0;
  if (common) {
    std::string stars;
    for (std::int32_t i = 0; i < common->starCount; ++i) stars += "★";
    Log::Test("星星数量 : " + stars + " : 赚得金币： " + std::to_string(common->levelCoinCount));
    common->levelCoinCount = 0;
  }
  Open(kWinWindow);

  co_await Delay(kRatePromptDelayMs);
  Sdk_RateMyAppMgr* rate = nullptr;
  // Fetched again because the manager may have gone during the wait; currentLevel is also read
  // only now, so it includes changes made meanwhile.
  common = commonMgr.Get();
  if (common && common->playerDt && Game::GetMgr(rate))
    rate->TryRateMyApp(AllDelegate::GameEndUIPop(common->playerDt->currentLevel, false, true));
}

Task<> EvtRegisterMgr::CloseInGame() {
  AnalyserMgr* analytics = nullptr;
  if (Game::GetMgr(analytics))
    analytics->LogAppEvent(AnalyserMgr::Event::UI_MainMenu, std::nullopt, AnalyserMgr::LevelStartSet());
  // The analytics event above goes out at once; only the window and music changes wait.
  co_await Delay(kInGameUIDelayMs);
  for (std::string_view type : kInGameSet) Close(type);
  Close(kPauseWindow);
  Close(kSettingsWindow);
  Open(kMainMenu);
  StartMusic(kMenuMusic);
  PauseMusic(kGameMusic, true);
}

// The counterpart of CloseInGame, with the two music keys swapped and no analytics event.
Task<> EvtRegisterMgr::OpenInGame() {
  co_await Delay(kInGameUIDelayMs);
  Close(kPauseWindow);
  Close(kSettingsWindow);
  for (std::string_view type : kInGameSet) Open(type);
  StartMusic(kGameMusic);
  PauseMusic(kMenuMusic, true);
}

void EvtRegisterMgr::Reflect(Reflector& r) { MonoSingleton::Reflect(r); }

}  // namespace skewers

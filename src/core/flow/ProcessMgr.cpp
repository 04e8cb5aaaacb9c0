/*
 * Drives the phases of play: Awake builds the transition table once, and TryFire feeds triggers
 * into it. A permitted trigger changes the state, then OnEnter is awaited where the state has an
 * entry action, and OnActivate follows. Both read the phase back through fsmState() instead of
 * receiving it, so one pair of callbacks serves every configured state. They announce the phase on
 * the event bus with the player's current level. The bus and the other managers may be absent, so
 * each use of them checks first.
 */
#include "core/flow/ProcessMgr.h"

#include <string>

#include "core/AllDelegate.h"
#include "core/Game.h"
#include "core/StateMachineEx.h"
#include "core/flow/CommonMgr.h"
#include "data/PlayerData.h"
#include "services/AnalyserMgr.h"
#include "services/AudioMgr.h"
#include "services/EHapticTypes.h"
#include "services/Sdk_VibrationMgr.h"
#include "data/Log.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(ProcessMgr);

std::string_view ToString(ProcessMgr::EGameState state) {
  using S = ProcessMgr::EGameState;
  switch (state) {
    case S::_Any: return "_Any";
    case S::GameEntry: return "GameEntry";
    case S::MainMenu: return "MainMenu";
    case S::GameLose_1: return "GameLose_1";
    case S::GameLose_2: return "GameLose_2";
    case S::GameEnd: return "GameEnd";
    case S::NewGaming: return "NewGaming";
    case S::ReviveGameing: return "ReviveGameing";
  }
  // Reached only by a value outside the enum, such as a cast integer, so log lines still get a
  // text.
  return "?";
}

std::string_view ToString(ProcessMgr::Trigger trigger) {
  using T = ProcessMgr::Trigger;
  switch (trigger) {
    case T::Default: return "Default";
    case T::MainMenu: return "MainMenu";
    case T::GameStart: return "GameStart";
    case T::Revive: return "Revive";
    case T::GameLose: return "GameLose";
    case T::GameWin: return "GameWin";
  }
  return "?";
}

void ProcessMgr::Awake() {
  MonoSingleton<ProcessMgr>::Awake();
  using S = EGameState;
  using T = Trigger;
  // The machine must exist before the Configure calls below; until then fsmState() answers
  // MainMenu and TryFire only logs.
  fsm.emplace(S::_Any, S::GameEntry, FiringMode::Queued);
  auto enter = [this] { return OnEnter(); };
  auto activate = [this] { OnActivate(); };

  fsm->Configure(S::GameEntry).Permit(T::MainMenu, S::MainMenu).OnActivate(activate, "OnActivate");
  fsm->Configure(S::MainMenu).Permit(T::GameStart, S::NewGaming).OnActivate(activate, "OnActivate");
  // A loss here leads to GameLose_1, while the same trigger in ReviveGameing leads to GameLose_2.
  // The state alone counts the losses: NewGaming, GameLose_1, ReviveGameing, GameLose_2, and from
  // there Revive is not permitted. GameStart begins the cycle again.
  fsm->Configure(S::NewGaming)
      .Permit(T::GameLose, S::GameLose_1)
      .Permit(T::GameWin, S::GameEnd)
      .Permit(T::MainMenu, S::MainMenu)
      .OnEntryAsync(enter, "OnEnter")
      .OnActivate(activate, "OnActivate");
  fsm->Configure(S::ReviveGameing)
      .Permit(T::GameLose, S::GameLose_2)
      .Permit(T::GameWin, S::GameEnd)
      .Permit(T::MainMenu, S::MainMenu)
      .OnEntryAsync(enter, "OnEnter")
      .OnActivate(activate, "OnActivate");
  fsm->Configure(S::GameEnd)
      .Permit(T::GameStart, S::NewGaming)
      .Permit(T::MainMenu, S::MainMenu)
      .OnEntryAsync(enter, "OnEnter")
      .OnActivate(activate, "OnActivate");
  // A revive is possible once per game: from the first loss only.
  fsm->Configure(S::GameLose_1)
      .Permit(T::GameStart, S::NewGaming)
      .Permit(T::MainMenu, S::MainMenu)
      .Permit(T::Revive, S::ReviveGameing)
      .OnEntryAsync(enter, "OnEnter")
      .OnActivate(activate, "OnActivate");
  fsm->Configure(S::GameLose_2)
      .Permit(T::GameStart, S::NewGaming)
      .Permit(T::MainMenu, S::MainMenu)
      .OnEntryAsync(enter, "OnEnter")
      .OnActivate(activate, "OnActivate");

  // StartUp registers these four in rows 3, 5, 7 and 8, ahead of this manager's row 10, so they
  // can be fetched here. A manager of a later row has to be fetched at the moment of use.
  delegateMgr = Game::GetMgr<DelegateMgr>();
  commonMgr = Game::GetMgr<CommonMgr>();
  analyserMgr = Game::GetMgr<AnalyserMgr>();
  audioMgr = Game::GetMgr<AudioMgr>();
}

std::int32_t ProcessMgr::CurrentLevel() const {
  const CommonMgr* common = commonMgr.Get();
  return common && common->playerDt ? common->playerDt->currentLevel : 0;
}

void ProcessMgr::PlayLoss() {
  if (AudioMgr* audio = audioMgr.Get()) audio->TryPlay("fx_lose_1", true, 1, 1, false, -1);
  // The haptics manager registers after this one, so it is fetched when it is needed.
  if (Sdk_VibrationMgr* vibration = Game::GetMgr<Sdk_VibrationMgr>()) vibration->Shake(EHapticTypes::Failure);
}

void ProcessMgr::OnApplicationPause(bool) {}

ProcessMgr::EGameState ProcessMgr::fsmState() const { return fsm ? fsm->GetState() : EGameState::MainMenu; }

bool ProcessMgr::IsInGaming() const {
  const EGameState s = fsmState();
  return s == EGameState::NewGaming || s == EGameState::ReviveGameing;
}

Task<> ProcessMgr::TryFire(Trigger trigger) {
  if (!fsm) {
    Log::Debug(std::string(ToString(trigger)) + " : fire失败 ");
    return Task<>::CompletedTask();
  }
  return StateMachineEx::TryFireAsync(*fsm, trigger);
}

Task<> ProcessMgr::OnEnter() {
  // State and level are read before the first wait, so the record describes the moment of the
  // transition even if the player record changes while handlers run.
  const EGameState state = fsmState();
  Log::Test("Fsm OnEnter: " + std::string(ToString(state)));
  const std::int32_t level = CurrentLevel();
  switch (state) {
    case EGameState::GameLose_1:
      lastState = EGameState::GameLose_1;
      if (delegateMgr) co_await delegateMgr->FireAsync(AllDelegate::GameEnd(level, false, false));
      break;
    case EGameState::GameLose_2:
      // Both losses leave the same lastState; the record's second argument, false for the first
      // loss and true here, tells them apart.
      lastState = EGameState::GameLose_1;
      if (delegateMgr) co_await delegateMgr->FireAsync(AllDelegate::GameEnd(level, true, false));
      break;
    case EGameState::GameEnd:
      lastState = EGameState::GameEnd;
      if (delegateMgr) co_await delegateMgr->FireAsync(AllDelegate::GameEnd(level, false, true));
      break;
    case EGameState::NewGaming:
      // A new game waits one frame, then for the BeforeGameStart handlers, then another frame.
      // GameStartNew follows from OnActivate, so preparation done in those awaited handlers is
      // finished by then.
      co_await OnDelayedEnter(1);
      if (delegateMgr) co_await delegateMgr->FireAsync(AllDelegate::BeforeGameStart());
      co_await NextFrame();
      break;
    case EGameState::ReviveGameing:
      co_await OnDelayedEnter(1);
      break;
    default:
      break;
  }
}

// Any value below 2 still waits one frame, so 0 behaves like 1; a value of 3 becomes
// DelayFrame(2).
Task<> ProcessMgr::OnDelayedEnter(int frame) {
  if (frame < 2) co_await NextFrame();
  else co_await DelayFrame(frame - 1);
}

void ProcessMgr::OnActivate() {
  const EGameState state = fsmState();
  Log::Test("Fsm OnActivate: " + std::string(ToString(state)));
  auto fire = [this](const auto& record) {
    if (delegateMgr) delegateMgr->Fire(record);
  };
  switch (state) {
    case EGameState::MainMenu:
      fire(AllDelegate::GameMainMenu());
      break;
    case EGameState::GameLose_1:
    case EGameState::GameLose_2:
      // Sound, vibration and both fields come before the record is fired, so a handler that reads
      // lastState already sees the loss.
      PlayLoss();
      lastState = EGameState::GameLose_1;
      isLastWin = false;
      fire(AllDelegate::GameEndUIPop(CurrentLevel(), state == EGameState::GameLose_2, false));
      break;
    case EGameState::GameEnd:
      lastState = EGameState::GameEnd;
      fire(AllDelegate::GameEndUIPop(CurrentLevel(), true, isToWin));
      break;
    case EGameState::NewGaming:
      fire(AllDelegate::GameStartNew(CurrentLevel(), isLastWin));
      break;
    case EGameState::ReviveGameing:
      fire(AllDelegate::GameStartRevive(Vector3::zero()));
      break;
    default:
      break;
  }
}

}  // namespace skewers

#include "core/flow/ProcessMgr.h"

#include <string>

#include "core/AllDelegate.h"
#include "core/Game.h"
#include "core/StateMachineEx.h"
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
  fsm.emplace(S::_Any, S::GameEntry, FiringMode::Queued);
  auto enter = [this] { return OnEnter(); };
  auto activate = [this] { OnActivate(); };

  fsm->Configure(S::GameEntry).Permit(T::MainMenu, S::MainMenu).OnActivate(activate, "OnActivate");
  fsm->Configure(S::MainMenu).Permit(T::GameStart, S::NewGaming).OnActivate(activate, "OnActivate");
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

  // CommonMgr, AnalyserMgr and AudioMgr are fetched here too once they exist.
  delegateMgr = Game::GetMgr<DelegateMgr>();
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
  const EGameState state = fsmState();
  Log::Test("Fsm OnEnter: " + std::string(ToString(state)));
  // currentLevel of every record is the player record's, from CommonMgr once it exists.
  switch (state) {
    case EGameState::GameLose_1:
      lastState = EGameState::GameLose_1;
      if (delegateMgr) co_await delegateMgr->FireAsync(AllDelegate::GameEnd(0, false, false));
      break;
    case EGameState::GameLose_2:
      lastState = EGameState::GameLose_1;
      if (delegateMgr) co_await delegateMgr->FireAsync(AllDelegate::GameEnd(0, true, false));
      break;
    case EGameState::GameEnd:
      lastState = EGameState::GameEnd;
      if (delegateMgr) co_await delegateMgr->FireAsync(AllDelegate::GameEnd(0, false, true));
      break;
    case EGameState::NewGaming:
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
      // The loss sound "fx_lose_1" and the Failure vibration join here with AudioMgr and the
      // haptics.
      lastState = EGameState::GameLose_1;
      isLastWin = false;
      fire(AllDelegate::GameEndUIPop(0, state == EGameState::GameLose_2, false));
      break;
    case EGameState::GameEnd:
      lastState = EGameState::GameEnd;
      fire(AllDelegate::GameEndUIPop(0, true, isToWin));
      break;
    case EGameState::NewGaming:
      fire(AllDelegate::GameStartNew(0, isLastWin));
      break;
    case EGameState::ReviveGameing:
      fire(AllDelegate::GameStartRevive(Vector3::zero()));
      break;
    default:
      break;
  }
}

}  // namespace skewers

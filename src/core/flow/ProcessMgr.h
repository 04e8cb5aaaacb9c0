// ProcessMgr: the phases of play as a state machine — application entry, main menu, a new game,
// a revived game, a first and a second loss, the end of a game.
//
// Each phase change is announced on the event bus with a typed payload record of AllDelegate,
// fired with no extra key and no target. The machine is a MyFsm in queued firing mode, so a
// trigger fired from an action, or from a handler of one of the fired events, runs after the
// transition in progress. Entering one of the five play and end states first runs OnEnter (an
// asynchronous entry action that is awaited), then OnActivate; the entry and main-menu states
// have OnActivate only.
//
// Triggers reach the machine only through TryFire, and the level flow of the game runs on the
// key-only events, so in the game the machine stays in GameEntry; it stands ready as part of
// the framework.
//
// Besides the event bus the machine's actions use, once they exist, CommonMgr (the player
// record's current level, which every record carries as `currentLevel`), AudioMgr (the loss
// sound "fx_lose_1") and the haptics (the Failure vibration) on entering a loss; AnalyserMgr
// is fetched too. Until then `currentLevel` is 0 and a loss is silent.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/DelegateMgr.h"
#include "core/MonoSingleton.h"
#include "core/MyFsm.h"
#include "platform/tasks/Task.h"

namespace skewers {

class AnalyserMgr;
class AudioMgr;
class CommonMgr;

class ProcessMgr : public MonoSingleton<ProcessMgr> {
  SKEWERS_TYPE(ProcessMgr, MonoSingleton<ProcessMgr>, "Quil.ProcessMgr")

 public:
  enum class EGameState : std::int32_t {
    _Any = -1,          ///< the any-state pseudo-state of the machine
    GameEntry = 0,      ///< application entry, the initial state
    MainMenu = 1,
    GameLose_1 = 2,     ///< first loss: a revive is still possible
    GameLose_2 = 3,     ///< second loss, after a revive
    GameEnd = 4,        ///< end of a game (win or settlement)
    NewGaming = 5,      ///< a new game in play
    ReviveGameing = 6,  ///< a revived game in play
  };
  enum class Trigger : std::int32_t { Default = -1, MainMenu = 0, GameStart = 1, Revive = 2, GameLose = 3, GameWin = 4 };

  friend std::string_view ToString(EGameState state);
  friend std::string_view ToString(Trigger trigger);

  /// The kind of the last end phase: GameLose_1 after either loss, GameEnd after the end state.
  EGameState lastState = EGameState::GameEntry;
  /// The machine, built in the creation step.
  std::optional<MyFsm<EGameState, Trigger>> fsm;
  /// Copied into GameEndUIPop.isWin when the end state is activated; nothing sets it.
  bool isToWin = false;

  /// The machine's state; MainMenu while the machine is not built yet.
  EGameState fsmState() const;
  bool IsProcessState(EGameState state) const { return fsmState() == state; }
  /// True in NewGaming and ReviveGameing.
  bool IsInGaming() const;
  /// Fires `trigger` when the current state permits it; otherwise logs "{trigger} : fire失败 "
  /// at debug level and completes at once. The task completes when the transition's actions
  /// have (a handler's error ends them and is reported through it).
  Task<> TryFire(Trigger trigger);

  /// Builds the machine with its full transition table and fetches the event bus, the player
  /// progress, analytics and the audio manager (all registered before it).
  void Awake() override;
  /// Pausing or resuming the application changes nothing.
  void OnApplicationPause(bool paused) override;

 private:
  Task<> OnEnter();
  Task<> OnDelayedEnter(int frame);
  void OnActivate();

  /// The player record's current level, 0 without a record.
  std::int32_t CurrentLevel() const;
  /// The loss sound and the Failure vibration.
  void PlayLoss();

  /// Copied into GameStartNew.lastIsWin; set to false when a loss is activated.
  bool isLastWin = false;
  DelegateMgr* delegateMgr = nullptr;
  Ref<CommonMgr> commonMgr;
  Ref<AnalyserMgr> analyserMgr;
  Ref<AudioMgr> audioMgr;
};

}  // namespace skewers

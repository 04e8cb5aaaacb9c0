// EvtRegisterMgr: the game's conductor. It loads no level, matches no order and draws nothing;
// it listens to the flow events and, for each, opens and closes the right windows, switches the
// music, sets the two time factors, updates the player's progress, reports analytics and, after
// a win, offers the rate prompt. It also steps the physics world: the engine's automatic
// simulation is switched off, and every physics step this component advances the world by the
// fixed step times CommonMgr::physicalScale.
//
// The time factors over a level's life (CommonMgr::timeScale / CommonMgr::physicalScale):
//   before the start of a level ("游戏开始前"), revive, resume     1 / 1
//   pause ("Evt-游戏暂停")                                        0 / 0.1
//   won ("游戏胜利") or lost ("游戏失败"), behind the result window 0 / 0.5
// so while paused the order timers stand still and bodies fall at a tenth of their speed.
//
// Windows are opened with UIMgr::CreateMain and closed with UIMgr::Close; the requests are
// started and never waited for. The in-game set always goes in one order (kInGameSet). The
// fixed waits (600 ms, 2000 ms) run on the engine's frame clock: timeScale does not stop them,
// and a later event does not cancel them.
//
// A component manager registered last at start-up (after the scene's managers). It caches the
// event bus, the window manager, the progress and the level loader before its first frame, and
// subscribes there, one frame before start-up fires "Evt-游戏启动". It has no state of its own:
// every reaction depends only on the event and on the shared factors and records. Main thread.
#pragma once

#include <array>
#include <string_view>

#include "core/MonoSingleton.h"
#include "platform/tasks/Task.h"

namespace skewers {

class CommonMgr;
class DelegateMgr;
class Level;
class LevelMgr;
class UIMgr;

class EvtRegisterMgr : public MonoSingleton<EvtRegisterMgr> {
  SKEWERS_TYPE(EvtRegisterMgr, MonoSingleton<EvtRegisterMgr>, "Quil.EvtRegisterMgr")

 public:
  /// The in-game windows, in the order they are always opened and closed: input panel,
  /// next-food panel, order list, level info, in-game bar, money.
  static constexpr std::array<std::string_view, 6> kInGameSet = {"输入面板", "后续食物", "订单",
                                                                 "游戏信息", "游戏内", "金钱"};
  /// The result and overlay windows that a level start and a revive close, in that order.
  static constexpr std::array<std::string_view, 5> kResultSet = {"胜利", "无广告失败", "失败", "暂停", "设置"};
  static constexpr std::string_view kMainMenu = "主菜单";
  static constexpr std::string_view kWinWindow = "胜利";
  static constexpr std::string_view kFailWindow = "失败";
  static constexpr std::string_view kPauseWindow = "暂停";
  static constexpr std::string_view kSettingsWindow = "设置";
  /// Music keys: the menu's and the game's background music.
  static constexpr std::string_view kMenuMusic = "1首页背景音乐";
  static constexpr std::string_view kGameMusic = "2游戏背景音乐";
  /// Music plays at this volume, looping, without restarting a source that already plays.
  static constexpr float kMusicVolume = 0.3f;
  /// The time factors while paused and behind a result window.
  static constexpr float kPausedPhysicalScale = 0.1f;
  static constexpr float kEndedPhysicalScale = 0.5f;
  /// Wait before the window requests of CloseInGame and OpenInGame (ms, frame clock).
  static constexpr std::int64_t kInGameUIDelayMs = 600;
  /// Wait between a win's window and the rate prompt (ms, frame clock).
  static constexpr std::int64_t kRatePromptDelayMs = 2000;

  /// The event bus, the window manager, the progress and the level loader, cached before the
  /// first frame (null or empty when not registered).
  DelegateMgr* delegateMgr = nullptr;
  Ref<UIMgr> uiMgr;
  Ref<CommonMgr> commonMgr;
  Ref<LevelMgr> levelMgr;

  /// The level the level loader has loaded now; null when none (or without a level loader).
  Level* curLevel() const;

  /// Caches the managers, subscribes every handler (key-only, global target) and switches the
  /// engine's automatic 2D physics off.
  void Start() override;
  /// Advances the physics world by the fixed step × CommonMgr::physicalScale (nothing at 0).
  void FixedUpdate() override;

  // ---- Handlers, one per flow event ----
  /// "Evt-游戏启动": the menu music starts; every source of the game music pauses.
  void Evt_Active();
  /// "游戏开始前前": closes the result and overlay windows, then the in-game set.
  void BeforeBeforeStart();
  /// "游戏开始前": both factors 1; the level's stars and coins 0; the level-start event
  /// "fb_mobile_level_start" when the analytics manager is registered.
  void BeforeStart();
  /// "游戏开始": opens the in-game set.
  void OnStart();
  /// "Evt-游戏暂停": timeScale 0, physicalScale 0.1.
  void Evt_Stop();
  /// "Evt-游戏继续": physicalScale 1, timeScale 1.
  void Evt_GoOn();
  /// "Evt-游戏复活": both factors 1; closes the result and overlay windows (the level reopens
  /// its failed orders on the same event).
  void OnRevive();
  /// "游戏失败": the level-end event ("输了"), CommonMgr::LevelNotPass (saves), physicalScale
  /// 0.5 and timeScale 0, then opens "失败".
  void OnLose();
  /// "游戏胜利": the level-end event ("赢了", read before the progress moves on, so it reports
  /// the level just played), CommonMgr::LevelPass (saves), physicalScale 0.5 and timeScale 0,
  /// the stars and coins logged, the level's coins 0, "胜利" opened; 2000 ms later the rate
  /// prompt considers asking, with the already advanced current level.
  Task<> OnWin();
  /// "Evt-关闭游戏内UI": the event "fb_mobile_ui_mainmenu"; 600 ms later the in-game set,
  /// "暂停" and "设置" close, "主菜单" opens, the menu music starts and the game music stops.
  Task<> CloseInGame();
  /// "Evt-开启游戏内UI": 600 ms later "暂停" and "设置" close, the in-game set opens, the game
  /// music starts and the menu music stops.
  Task<> OpenInGame();

  void Reflect(Reflector& r) override;

 private:
  void Open(std::string_view type);
  void Close(std::string_view type);
  /// Plays `key` as background music (restart false, pitch 1, volume 0.3, looping, any clip);
  /// nothing without an audio manager.
  static void StartMusic(std::string_view key);
  /// Pauses (or stops) every source of `key`; nothing without an audio manager or sources.
  static void PauseMusic(std::string_view key, bool stop);
};

}  // namespace skewers

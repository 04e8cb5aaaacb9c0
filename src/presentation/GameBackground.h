// GameBackground: the scene's backdrop — the main menu's animated beach with its logo, or the
// play field's picture with its props — and the curtain that hides each switch.
//
// Driven by the game flow's events:
//   "Evt-游戏启动"      the main-menu backdrop at once, without the curtain
//   "Evt-开启游戏内UI"  the curtain; at its midpoint the play-field backdrop
//   "Evt-关闭游戏内UI"  the curtain; at its midpoint the main-menu backdrop
//   "Evt-开始游戏"      the curtain alone, unless a curtain is already running
//   "游戏开始前", "Evt-游戏复活"  the props come in ("游戏开始" on gameStartAnim)
//   "游戏胜利", "游戏失败"        the props go ("游戏结束")
//
// A curtain switches its object on, one frame later plays "显示" on blockAnim, switches the
// backdrop 500 ms later (the curtain covers the screen then) and switches itself off 500 ms
// after that; the curtain alone stays 1000 ms. The curtains for the in-game screen opening and
// closing do not look for a running curtain: two of them overlapping both run to their end.
// Every wait runs on the engine's frame clock.
//
// The play field shows picture PictureIndex(maxLevel, count) of bgInGameList: it changes every
// ten levels and cycles through five pictures (fewer pictures: the last one stands in).
//
// Template fields: "bgInMainMenu" (animator of the menu backdrop, state "海滩背景动画"; its object
// is switched off during play, so the logo sits below it), "logo" (animator, state "Show"),
// "bgInGame" (the play field's sprite renderer), "bgInGameList" (sprite paths), "blockAnim"
// (the curtain's animator, its object off between curtains), "gameStartAnim" (the props'
// animator, states "游戏开始" and "游戏结束").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/QuilMono.h"
#include "platform/animation/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tasks/Task.h"

namespace skewers {

class CommonMgr;
class DelegateMgr;
class LevelMgr;

class GameBackground : public QuilMono {
  SKEWERS_TYPE(GameBackground, QuilMono, "Pellow.Common.GameBackground")

 public:
  /// The pictures a play field cycles through, one for every ten levels.
  static constexpr std::int32_t kPictureCycle = 5;
  static constexpr std::int32_t kLevelsPerPicture = 10;
  /// From "显示" to the backdrop switch, and from the switch to the curtain's end (ms).
  static constexpr std::int64_t kCurtainHalfMs = 500;
  /// How long the curtain alone stays after "显示" (ms).
  static constexpr std::int64_t kCurtainAloneMs = 1000;
  /// State names the animators must have.
  static constexpr std::string_view kMenuLoop = "海滩背景动画";
  static constexpr std::string_view kLogoShow = "Show";
  static constexpr std::string_view kCurtainShow = "显示";
  static constexpr std::string_view kPropsIn = "游戏开始";
  static constexpr std::string_view kPropsOut = "游戏结束";

  Ref<Animator> bgInMainMenu;
  Ref<Animator> logo;
  Ref<SpriteRenderer> bgInGame;
  /// Resource paths of the play field's pictures.
  std::vector<std::string> bgInGameList;
  Ref<Animator> blockAnim;
  Ref<Animator> gameStartAnim;

  /// The play-field picture for highest level counter `maxLevel` among `count` pictures:
  /// floor(maxLevel / 10) modulo 5, kept within 0 … count − 1; -1 when there are none.
  static std::int32_t PictureIndex(std::int32_t maxLevel, std::int32_t count);

  /// The main-menu backdrop now: props out, the play field hidden, the beach on and looping,
  /// the logo popping in.
  void ShowMainMenu();
  /// The play field now: the beach off, the picture for the player's level shown.
  void ShowPlayField();
  /// The curtain, switching to the play field ("Evt-开启游戏内UI") or to the main menu
  /// ("Evt-关闭游戏内UI") at its midpoint.
  Task<> CurtainTo(bool playField);
  /// The curtain alone ("Evt-开始游戏"); nothing while a curtain is running.
  Task<> CurtainAlone();

  /// Fetches the managers and subscribes the reactions.
  void Start() override;
  void Reflect(Reflector& r) override;

 private:
  void PlayProps(std::string_view state);
  /// Switches the curtain on; false without a curtain.
  bool RaiseCurtain();
  void LowerCurtain();

  DelegateMgr* delegateMgr = nullptr;
  Ref<LevelMgr> levelMgr;
  Ref<CommonMgr> commonMgr;
};

}  // namespace skewers

// The whole game as a player meets it, on the virtual clock: the start scene read from an asset
// root (the game's own, or a copy a test has damaged), the player's data in a directory of the
// test's own, and a player whose taps go in as SDL pointer events — through Input, the event
// system and the windows, to the input pane that drops the food.
//
//   GameSession s;  s.SaveRecord(Record{.currentLevel = 1});  ASSERT_TRUE(s.Boot());
//   s.PressStart();  s.RunUntilStarted();  EXPECT_TRUE(s.PlayToWin(120000));
//
// Without a window the session feeds its events to Input in the Input phase, as the window does
// with SDL's queue; with a window (OpenWindow), events go through SDL's queue and the window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/IDelegate.h"
#include "core/flow/CommonMgr.h"
#include "data/PlayerData.h"
#include "gameplay/FoodMgr.h"
#include "gameplay/Level.h"
#include "gameplay/LevelMgr.h"
#include "platform/system/Window.h"
#include "support/Harness.h"
#include "support/TempDir.h"
#include "ui/UIMgr.h"

namespace skewers::testing {

/// The player record as the store keeps it.
struct Record {
  std::int32_t currentLevel = 1;
  std::int32_t maxLevel = 1;
  std::int32_t coin = 0;
  bool isAudioOn = true;
  bool isAudioFXOn = true;
  bool isShakeOn = true;

  std::string ToJson() const;
  /// The record read from `json`; none when it is not a whole record.
  static std::optional<Record> FromJson(std::string_view json);
  bool operator==(const Record&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Record& r);

class GameSession : public EngineTest {
 protected:
  GameSession();
  ~GameSession() override;

  /// Reads the game from `root` instead of the game's own assets (call before Boot).
  void UseAssets(const std::filesystem::path& root) { assetRoot_ = root; }
  /// A copy of the game's assets in this test's directory, made once; the session then reads
  /// from it. Damage it freely: the real assets are never touched.
  const std::filesystem::path& CopyAssets();
  /// Writes `record` to the store of the test's data directory, as an earlier run would have.
  void SaveRecord(const Record& record);
  /// The record the store file holds now (the store is closed first, so what is pending is
  /// written); none when there is none or it does not read.
  std::optional<Record> StoredRecord();
  /// The record the game holds in memory.
  Record MemoryRecord() const;

  /// Loads the start scene and runs start-up until the main menu shows. False when the scene
  /// does not load or the menu does not show (the reason is in the log).
  bool Boot(std::uint64_t seed = 11);
  /// Opens a window for the engine (headless or real, as `settings` says); events then go
  /// through SDL's queue.
  bool OpenWindow(const WindowSettings& settings);
  void CloseWindow() { window.reset(); }

  // ---- The player's hands ----
  /// A press and a release at screen pixel `screen` (origin lower-left), taken next frame.
  void QueueTap(Vector2 screen);
  /// The same made by a finger: SDL sends the finger events and, after them, the mouse events it
  /// makes of a touch (which the game must not count again).
  void QueueTouchTap(Vector2 screen);
  /// A tap, and the frame that takes it.
  void Tap(Vector2 screen) {
    QueueTap(screen);
    RunFrames(1);
  }
  /// The centre of a UI element on the screen, in pixels.
  static Vector2 CentreOf(const Component& element);
  /// The screen pixel where the world point `world` is shown by the main camera.
  static Vector2 ScreenPointOf(Vector3 world);
  /// The centre of the element at `path` ("Panel/Home") in the window of `type`; a failed
  /// assertion and none when either is not there.
  std::optional<Vector2> ButtonAt(const std::string& type, const std::string& path);
  /// Taps the element at `path` of the window of `type` and runs the frame that takes it.
  void PressButton(const std::string& type, const std::string& path);
  /// Taps the main menu's start button.
  void PressStart() { PressButton("主菜单", "Start"); }
  /// Goes home as a player does from a level: the pause button, then the pause window's home
  /// button once it takes taps; runs until the main menu shows. True when it does.
  bool GoHome();

  // ---- Watching the game ----
  /// The game time (ms) of every firing of `key` since Boot.
  const std::vector<double>& Heard(std::string_view key);
  static double NowMs();
  /// Runs frames until `done` holds, at most `maxMs` of game time; true when it held.
  bool RunUntil(const std::function<bool()>& done, double maxMs);
  /// Runs until the next "游戏开始" after now; true when it came within `maxMs`.
  bool RunUntilStarted(double maxMs = 5000);
  /// The window of `type` is registered and shown on a visible layer.
  bool Showing(const std::string& type) const;
  /// A food hanging on a rope of the running level, or none.
  Food* HangingFood() const;
  /// Plays the running level as a careful player: taps where the hanging food is each time a
  /// throw would be taken. True at a win, false at a loss or after `maxMs` of game time.
  bool PlayToWin(double maxMs);
  /// Every error line of the run (the log keeps them all).
  std::vector<std::string> Errors() const;

  TempDir dir{"session"};
  std::unique_ptr<Window> window;
  DelegateMgr* bus = nullptr;
  LevelMgr* levels = nullptr;
  FoodMgr* foods = nullptr;
  CommonMgr* common = nullptr;
  UIMgr* ui = nullptr;

 private:
  void SendEvent(const SDL_Event& e);
  struct Listener : IDelegate {
    std::vector<double> atMs;
  };

  std::filesystem::path assetRoot_;
  std::vector<SDL_Event> pending_;
  std::map<std::string, std::shared_ptr<Listener>, std::less<>> heard_;
  std::int64_t nextFinger_ = 1;
  bool sdlEvents_ = false;
};

}  // namespace skewers::testing

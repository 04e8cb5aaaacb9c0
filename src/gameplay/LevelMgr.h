// LevelMgr: the level loader — decides which level to play, loads it from the game's resources,
// grows it in, announces the start phases, and removes it when the in-game screen closes.
//
// Designed levels are played in the order of the player's level counter. Once the counter
// reaches startRndLevel, every start draws a level from 10 … startRndLevel − 1 with a generator
// seeded by the highest level counter, which grows only when a level is passed: a lost level is
// retried identically. A test setting forces one level; the level-jump panel loads any level
// directly (Faxing_Load).
//
// A start ("Evt-开始游戏") fires "游戏开始前前" at once; 600 ms later the level is chosen and its
// template read; the previous level goes, the new one is built at zero size and its orders set
// up; 400 ms later it grows to its own scale in 0.4 s with the flash ease and "游戏开始前" is
// fired; 400 ms after that "游戏开始" (the food supply starts on it). "Evt-关闭游戏内UI" removes
// the level 600 ms later. Every wait runs on the engine's frame clock.
//
// One level index selects both the template ("levels/" + the ResLevelCfg row's path) and the
// level record (the LevelCfg row). A missing template is reported as "levels/<path>" and no
// start events follow; an index outside the tables is reported and nothing is loaded.
//
// Scene settings: "startRndLevel", "isTest", "testIndex", "isFaxing". While the keyboard's W is
// held "游戏胜利" is fired every frame, while E is held "游戏失败" (developer keys).
#pragma once

#include <cstdint>

#include "core/MonoSingleton.h"
#include "platform/tasks/Task.h"

namespace skewers {

class CommonMgr;
class Level;

class LevelMgr : public MonoSingleton<LevelMgr> {
  SKEWERS_TYPE(LevelMgr, MonoSingleton<LevelMgr>, "Pellow.Gameplay.LevelMgr")

 public:
  /// The lowest level index a random start draws.
  static constexpr std::int32_t kRandomFrom = 10;
  /// Waits of a load and of a removal (ms, engine frame clock) and the growth (s).
  static constexpr std::int64_t kChooseDelayMs = 600;
  static constexpr std::int64_t kGrowDelayMs = 400;
  static constexpr float kGrowSeconds = 0.4f;
  static constexpr std::int64_t kStartDelayMs = 400;
  static constexpr std::int64_t kCloseDelayMs = 600;

  /// The level object now loaded, or none.
  Ref<Level> curLevel;
  /// Index of the level actually loaded.
  std::int32_t trueLevel = 0;
  /// startRndLevel of a level loader whose scene sets none.
  static constexpr std::int32_t kDefaultStartRndLevel = 10;
  /// Level counter value from which levels are drawn at random.
  std::int32_t startRndLevel = kDefaultStartRndLevel;
  /// Always load testIndex.
  bool isTest = false;
  std::int32_t testIndex = 0;
  /// The settings screen also opens the level-jump panel.
  bool isFaxing = false;

  /// The player record's current and highest level counters (0 without a player record).
  std::int32_t currentLevel() const;
  std::int32_t maxLevel() const;
  /// The current level counter equals startRndLevel: starts draw their level at random.
  bool isStartRnd() const;
  /// The game's time factor (CommonMgr::timeScale).
  static float timeScale();

  /// The level a regular start loads now: testIndex when isTest; the random draw when
  /// isStartRnd; the current level counter otherwise.
  std::int32_t ChooseLevel() const;
  /// The first draw of a generator seeded with `seed` over kRandomFrom … startRndLevel − 1. With
  /// startRndLevel at kRandomFrom or below, where that range is empty, it is startRndLevel.
  static std::int32_t RandomLevel(std::int32_t seed, std::int32_t startRndLevel);

  /// Handler of "Evt-开始游戏": chooses and loads the level (does nothing while a direct load
  /// runs).
  Task<> LoadCore();
  /// Loads level `levelIndex` directly (the level-jump panel), and keeps the regular load of
  /// the same start from doing anything.
  Task<> Faxing_Load(std::int32_t levelIndex);
  /// Handler of "Evt-关闭游戏内UI": removes the level 600 ms later.
  Task<> CloseCore();

  /// Takes CommonMgr, subscribes the two handlers, and one frame later brings a level counter
  /// outside 1 … startRndLevel back to 1 (CommonMgr::LevelNotPass).
  void Start() override;
  /// The developer keys.
  void Update() override;
  void Reflect(Reflector& r) override;

 private:
  /// Steps from "游戏开始前前" to "游戏开始" of a load of `index` (chosen after the first wait
  /// when `choose` is set).
  Task<> Load(bool choose, std::int32_t index);
  Task<> SettleProgress();

  bool notLoadCoreThisTurn = false;
  Ref<CommonMgr> commonMgr;
};

}  // namespace skewers

// CommonMgr: the player's progress — the persisted player record, the levels won in this run,
// the results of the level in play — and the game's two time factors.
//
// The record is loaded once, at creation, and every change made here is saved at once. After
// a win the current level moves on by one and stops at the level loader's startRndLevel (from
// there on the loader draws levels at random); after a loss it stays, and a level outside 1 to
// startRndLevel is brought back to 1.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/MonoSingleton.h"
#include "data/PlayerData.h"
#include "data/ResLevelCfg.h"

namespace skewers {

class ConfigMgr;
class LevelMgr;
class SaverMgr;

class CommonMgr : public MonoSingleton<CommonMgr> {
  SKEWERS_TYPE(CommonMgr, MonoSingleton<CommonMgr>, "Quil.CommonMgr")

 public:
  /// Factor on the frame time of the game's own timers; 0 stops them. 1 at program start.
  static inline float timeScale = 1.0f;
  /// Factor on the length of each physics step the game flow takes. 1 at program start.
  static inline float physicalScale = 1.0f;

  /// The one in-memory player record, shared with whoever reads or changes it (the settings
  /// screens save it after a change). Never null once created.
  std::shared_ptr<PlayerData> playerDt;
  /// Every level resource record in table order; the level loader takes the one at a level's
  /// index.
  std::vector<ResLevelCfg> resLevelCfg;
  /// Levels won in this run; not persisted.
  std::int32_t levelPassed = 0;
  /// Stars of the level in play, 0 to 3.
  std::int32_t starCount = 0;
  /// Coins earned in the level in play.
  std::int32_t levelCoinCount = 0;

  /// Fetches the save store and the configuration, loads the player record (a new player's
  /// from the player table) and the level resource records.
  void Awake() override;

  /// A level was won: counts it, adds the level's coins to the record, logs
  /// "过关了，当前金币数量： {coin}" at test level, moves to the next level (kept at
  /// startRndLevel at most) and saves the record.
  void LevelPass();
  /// A level was lost (and once at start-up): a current level above startRndLevel or not above
  /// 0 becomes 1; saves the record.
  void LevelNotPass();
  /// Has no effect.
  void AddCoinCount(std::int32_t amount);
  /// Has no effect.
  void AddPlayerCoin(std::int32_t amount);

  /// Fetches the level loader.
  void Start() override;

  /// The level loader's startRndLevel: the level from which levels are drawn at random. The
  /// level loader is fetched before the first frame (or at the first use before that); without
  /// one this logs an error and answers the loader's default, 10.
  std::int32_t startRndLevel();

 private:
  void SavePlayer();

  SaverMgr* saverMgr = nullptr;
  Ref<ConfigMgr> configMgr;
  Ref<LevelMgr> levelMgr;
};

}  // namespace skewers

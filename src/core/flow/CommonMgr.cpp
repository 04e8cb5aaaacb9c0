/*
 * Holds the player record in memory and writes it back when a level ends. Awake fills the record
 * and the level table and hands the services a live view of the progress. LevelPass and
 * LevelNotPass then change the record without a null check, so they rely on Awake having run. Both
 * bound the current level by startRndLevel and end in SavePlayer.
 */
#include "core/flow/CommonMgr.h"

#include <string>

#include "core/Game.h"
#include "data/ConfigMgr.h"
#include "data/Log.h"
#include "data/SaverMgr.h"
#include "gameplay/LevelMgr.h"
#include "services/PlayerRecordView.h"

namespace skewers {
SKEWERS_REGISTER_COMPONENT(CommonMgr);

void CommonMgr::Start() {
  if (!levelMgr) levelMgr = Game::GetMgr<LevelMgr>();
}

std::int32_t CommonMgr::startRndLevel() {
  if (!levelMgr) levelMgr = Game::GetMgr<LevelMgr>();  // logs when there is none
  if (const LevelMgr* loader = levelMgr.Get()) return loader->startRndLevel;
  return LevelMgr::kDefaultStartRndLevel;
}

void CommonMgr::Awake() {
  MonoSingleton::Awake();
  saverMgr = Game::GetMgr<SaverMgr>();
  configMgr = Game::GetMgr<ConfigMgr>();
  if (saverMgr) {
    try {
      if (std::optional<PlayerData> loaded = saverMgr->LoadData<PlayerData>())
        playerDt = std::make_shared<PlayerData>(std::move(*loaded));
    } catch (const ConfigException& e) {
      Log::Error(std::string("CommonMgr: no player record to start from: ") + e.what());
    }
  }
  // Covers a missing store, an empty load and a ConfigException alike, so playerDt is not null
  // from here on.
  if (!playerDt) playerDt = std::make_shared<PlayerData>();
  // The services read the switches and levels through this view, so they need not know us.
  PlayerRecordView::SetSource([self = Ref<CommonMgr>(this)] {
    PlayerRecordView view;
    if (!self || !self->playerDt) return view;
    view.isAudioOn = self->playerDt->isAudioOn;
    view.isAudioFXOn = self->playerDt->isAudioFXOn;
    view.isShakeOn = self->playerDt->isShakeOn;
    view.currentLevel = self->playerDt->currentLevel;
    view.maxLevel = self->playerDt->maxLevel;
    view.levelPassed = self->levelPassed;
    return view;
  });
  if (configMgr) {
    try {
      resLevelCfg.clear();
      for (const std::shared_ptr<ResLevelCfg>& level : configMgr->AllAs<ResLevelCfg>()) resLevelCfg.push_back(*level);
    } catch (const ConfigException& e) {
      Log::Error(std::string("CommonMgr: no level resource records: ") + e.what());
    }
  }
}

void CommonMgr::LevelPass() {
  ++levelPassed;
  playerDt->coin += levelCoinCount;
  levelCoinCount = 0;
  Log::Test("过关了，当前金币数量： " + std::to_string(playerDt->coin));
  ++playerDt->currentLevel;
  ++playerDt->maxLevel;
  const std::int32_t randomFrom = startRndLevel();
  // With startRndLevel 10, a win on 9 gives 10, and a win on 10 gives 11, which goes back to 10;
  // maxLevel still grows.
  if (playerDt->currentLevel > randomFrom || playerDt->currentLevel <= 0) playerDt->currentLevel = randomFrom;
  SavePlayer();
}

void CommonMgr::LevelNotPass() {
  // With startRndLevel 10, levels 1 to 10 stay for another try, while 11 or 0 becomes 1.
  if (playerDt->currentLevel > startRndLevel() || playerDt->currentLevel <= 0) playerDt->currentLevel = 1;
  SavePlayer();
}

void CommonMgr::AddCoinCount(std::int32_t /*amount*/) {}

void CommonMgr::AddPlayerCoin(std::int32_t /*amount*/) {}

void CommonMgr::SavePlayer() {
  // Without a store the change lives in memory only.
  if (saverMgr) saverMgr->Save(*playerDt);
}

}  // namespace skewers

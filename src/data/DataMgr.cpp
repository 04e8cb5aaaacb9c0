/*
 * Fills the order and level arrays from the configuration registry once, on waking; without a
 * registry both stay untouched.
 */
#include "data/DataMgr.h"

#include "core/Game.h"
#include "data/Log.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(DataMgr);

void DataMgr::Awake() {
  MonoSingleton::Awake();
  configMgr = Game::GetMgr<ConfigMgr>();
  if (!configMgr) return;
  try {
    // Clearing first leaves the array empty if the fetch throws; the separate try blocks let
    // levels load even then.
    orderCfgArr.clear();
    for (const std::shared_ptr<OrderCfg>& order : configMgr->AllAs<OrderCfg>()) orderCfgArr.push_back(*order);
  } catch (const ConfigException& e) {
    Log::Error(std::string("DataMgr: no order records: ") + e.what());
  }
  try {
    levelCfgArr = configMgr->AllAs<LevelCfg>();
  } catch (const ConfigException& e) {
    Log::Error(std::string("DataMgr: no level records: ") + e.what());
  }
}

}  // namespace skewers

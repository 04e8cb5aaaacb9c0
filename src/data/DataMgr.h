// DataMgr: the order and level records as ready arrays, in table order, built once at its
// creation. The running level reads levelCfgArr by level index and orderCfgArr by the order
// positions a level record lists.
#pragma once

#include <memory>
#include <vector>

#include "core/MonoSingleton.h"
#include "data/ConfigMgr.h"
#include "data/LevelCfg.h"
#include "data/OrderCfg.h"

namespace skewers {

class DataMgr : public MonoSingleton<DataMgr> {
  SKEWERS_TYPE(DataMgr, MonoSingleton<DataMgr>, "Quil.DataMgr")

 public:
  /// Every order record, copies, in table order.
  std::vector<OrderCfg> orderCfgArr;
  /// Every level record, shared with the level table, in table order.
  std::vector<std::shared_ptr<LevelCfg>> levelCfgArr;
  /// The configuration registry, fetched at creation.
  Ref<ConfigMgr> configMgr;

  /// Fetches the registry and fills both arrays. A missing table is logged at error level and
  /// leaves its array empty.
  void Awake() override;
};

}  // namespace skewers

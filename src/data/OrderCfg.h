// OrderCfg: one customer order — the food types it asks for and how long the customer waits.
//
// A value record: every holder gets its own copy (the running level changes its copies'
// scoreSupply and isStarted as the order's state; the table keeps its values).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/IConfig.h"
#include "platform/scene/Reflect.h"

namespace skewers {

class OrderCfg : public IConfig {
  SKEWERS_TYPE(OrderCfg, void, "Pellow.Common.OrderCfg")

 public:
  /// Holders get copies.
  static constexpr bool kShared = false;

  /// Positive for a playable order. In a running level's copy: above 0 open, -1 completed,
  /// 0 failed.
  std::int32_t scoreSupply = 0;
  /// The food types asked for, as food-type numbers (positions in the food-type table).
  std::vector<std::int32_t> typeArr;
  /// Seconds the customer waits; -1 for no time limit.
  std::int32_t timeNeed = 0;
  /// False in the table; a running level sets it in its copy once the order is shown.
  bool isStarted = false;

  std::int64_t Id() const override { return _id; }
  void SetId(std::int64_t id) override { _id = id; }
  /// " ,scoreSupply:{0} ,typeArr:{1} ,timeNeed:{2} ,isStarted:{3} "; the array shows its
  /// type's name.
  std::string ToString() const override;
  void Reflect(Reflector& r) {
    r.Field("_id", _id);
    r.Field("scoreSupply", scoreSupply);
    r.Field("typeArr", typeArr);
    r.Field("timeNeed", timeNeed);
    r.Field("isStarted", isStarted);
  }
  bool operator==(const OrderCfg&) const = default;

 private:
  std::int64_t _id = 0;
};

}  // namespace skewers

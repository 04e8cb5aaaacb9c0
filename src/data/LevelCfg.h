// LevelCfg: one designed level — its orders, their cadence and the level's gravity.
//
// A shared record: the level table, its id index and every holder refer to one object, so a
// change made through one holder is seen by all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/IConfig.h"
#include "platform/scene/Reflect.h"

namespace skewers {

class LevelCfg : public IConfig {
  SKEWERS_TYPE(LevelCfg, void, "Pellow.Common.LevelCfg")

 public:
  /// Holders share one object.
  static constexpr bool kShared = true;

  /// A score figure the running level offers as its own; no rule of play reads it.
  std::int32_t scoreNeed = 0;
  /// The level's orders as zero-based positions in the order table (not order ids).
  std::vector<std::int32_t> orderArr;
  /// Seconds between the arrivals of new orders.
  std::int32_t orderInterval = 0;
  /// Vertical global gravity while the level runs, in world units per second squared;
  /// negative pulls down.
  float gravityValue = 0;

  std::int64_t Id() const override { return _id; }
  void SetId(std::int64_t id) override { _id = id; }
  /// " ,scoreNeed:{0} ,orderArr:{1} ,orderInterval:{2} ,gravityValue:{3} "; the array shows
  /// its type's name, not its elements.
  std::string ToString() const override;
  void Reflect(Reflector& r) {
    r.Field("_id", _id);
    r.Field("scoreNeed", scoreNeed);
    r.Field("orderArr", orderArr);
    r.Field("orderInterval", orderInterval);
    r.Field("gravityValue", gravityValue);
  }
  bool operator==(const LevelCfg&) const = default;

 private:
  std::int64_t _id = 0;
};

}  // namespace skewers

// OrderIntCfg: one food type — its number (the id) and its name.
//
// The name forms the food's resource paths, "foods/{number}-{name}" and
// "foods/Img/{number}-{name}". The food supply numbers foods by their position in the table,
// so the table keeps its ids 0, 1, 2, ... in order. A value record.
#pragma once

#include <cstdint>
#include <string>

#include "data/IConfig.h"
#include "platform/scene/Reflect.h"

namespace skewers {

class OrderIntCfg : public IConfig {
  SKEWERS_TYPE(OrderIntCfg, void, "Pellow.Common.OrderIntCfg")

 public:
  /// Holders get copies.
  static constexpr bool kShared = false;

  /// The food's name.
  std::string orderName;

  std::int64_t Id() const override { return _id; }
  void SetId(std::int64_t id) override { _id = id; }
  /// " ,orderName:" + the name + " ".
  std::string ToString() const override { return " ,orderName:" + orderName + " "; }
  void Reflect(Reflector& r) {
    r.Field("_id", _id);
    r.Field("orderName", orderName);
  }
  bool operator==(const OrderIntCfg&) const = default;

 private:
  std::int64_t _id = 0;
};

}  // namespace skewers

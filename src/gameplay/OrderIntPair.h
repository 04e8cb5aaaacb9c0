// OrderIntPair: the two-way table between food type numbers and food type names, filled from
// the food type table (the record id is the number).
//
// keyValuePairs keeps the table's order: the food supply numbers its food templates by a
// name's position in it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skewers {

class OrderIntPair {
 public:
  OrderIntPair() = delete;

  /// Food type name → number, in table order.
  static inline std::vector<std::pair<std::string, std::int32_t>> keyValuePairs;
  /// Food type number → name.
  static inline std::map<std::int32_t, std::string> keyValuePairs2;

  /// Rebuilds both maps from the food type table through the configuration manager; does
  /// nothing when no configuration manager is registered. A name or number that appears twice
  /// throws std::invalid_argument naming it; what was added before it stays.
  static void Init();
  /// The number of `name`, or -1 when it is not in the table.
  static std::int32_t GetInt(std::string_view name);
  /// The name of `number`, or the empty text when it is not in the table.
  static std::string GetString(std::int32_t number);
};

}  // namespace skewers

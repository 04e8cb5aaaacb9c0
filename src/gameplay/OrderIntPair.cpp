/*
 * Loads the food records into a list and a map, which are static and shared by all callers. GetInt
 * scans the list for a name, and GetString looks a number up in the map. Init has to run first,
 * since until then both are empty and each lookup gives its not-found answer.
 */
#include "gameplay/OrderIntPair.h"

#include <algorithm>
#include <stdexcept>

#include "core/Game.h"
#include "data/ConfigMgr.h"
#include "data/OrderIntCfg.h"

namespace skewers {

void OrderIntPair::Init() {
  ConfigMgr* configMgr = Game::GetMgr<ConfigMgr>();
  // Leaving before the clears keeps the tables of an earlier Init.
  if (!configMgr) return;
  // A table that cannot be read leaves no names behind, not those of an earlier start.
  keyValuePairs.clear();
  keyValuePairs2.clear();
  const std::vector<std::shared_ptr<OrderIntCfg>> records = configMgr->AllAs<OrderIntCfg>();
  for (const std::shared_ptr<OrderIntCfg>& record : records) {
    const auto number = static_cast<std::int32_t>(record->Id());
    // Searches only the rows added so far, so -1 means this name is new.
    if (GetInt(record->orderName) != -1)
      throw std::invalid_argument("OrderIntCfg: the food name '" + record->orderName + "' appears twice");
    if (keyValuePairs2.contains(number))
      throw std::invalid_argument("OrderIntCfg: the food number " + std::to_string(number) + " appears twice");
    keyValuePairs.emplace_back(record->orderName, number);
    keyValuePairs2.emplace(number, record->orderName);
  }
}

std::int32_t OrderIntPair::GetInt(std::string_view name) {
  const auto at = std::find_if(keyValuePairs.begin(), keyValuePairs.end(),
                               [name](const auto& entry) { return entry.first == name; });
  return at == keyValuePairs.end() ? -1 : at->second;
}

std::string OrderIntPair::GetString(std::int32_t number) {
  const auto at = keyValuePairs2.find(number);
  return at == keyValuePairs2.end() ? std::string() : at->second;
}

}  // namespace skewers

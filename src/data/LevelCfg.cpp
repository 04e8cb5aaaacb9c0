/*
 * Builds a level record's debug text, leaving out the id and showing only the element type of
 * orderArr.
 */
#include "data/LevelCfg.h"

#include "data/Log.h"

namespace skewers {

std::string LevelCfg::ToString() const {
  return " ,scoreNeed:" + Log::Text(scoreNeed) + " ,orderArr:" + TypeFullName<std::int32_t>() + "[]" +
         " ,orderInterval:" + Log::Text(orderInterval) + " ,gravityValue:" + Log::Text(gravityValue) + " ";
}

}  // namespace skewers

/*
 * Builds the one-line text of an order; typeArr contributes just its element type's name, so
 * orders for different foods can print alike.
 */
#include "data/OrderCfg.h"

#include "data/Log.h"

namespace skewers {

std::string OrderCfg::ToString() const {
  return " ,scoreSupply:" + Log::Text(scoreSupply) + " ,typeArr:" + TypeFullName<std::int32_t>() + "[]" +
         " ,timeNeed:" + Log::Text(timeNeed) + " ,isStarted:" + Log::Text(isStarted) + " ";
}

}  // namespace skewers

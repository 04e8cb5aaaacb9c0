// OrderCfg_ConfigSO: the table of OrderCfg records (see ConfigSO).
#pragma once

#include "data/OrderCfg.h"
#include "data/ConfigSO.h"

namespace skewers {

class OrderCfg_ConfigSO : public ConfigSO<OrderCfg> {
  SKEWERS_TYPE(OrderCfg_ConfigSO, ConfigSO<OrderCfg>, "Pellow.Common.OrderCfg_ConfigSO")
};

}  // namespace skewers

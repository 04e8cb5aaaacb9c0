// OrderIntCfg_ConfigSO: the table of OrderIntCfg records (see ConfigSO).
#pragma once

#include "data/OrderIntCfg.h"
#include "data/ConfigSO.h"

namespace skewers {

class OrderIntCfg_ConfigSO : public ConfigSO<OrderIntCfg> {
  SKEWERS_TYPE(OrderIntCfg_ConfigSO, ConfigSO<OrderIntCfg>, "Pellow.Common.OrderIntCfg_ConfigSO")
};

}  // namespace skewers

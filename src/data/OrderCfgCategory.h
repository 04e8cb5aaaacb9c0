// OrderCfgCategory: the category of OrderCfg records (see ACategory; unused at run time).
#pragma once

#include "data/OrderCfg.h"
#include "data/ACategory.h"
#include "data/ConfigAttribute.h"

namespace skewers {

class OrderCfgCategory : public ACategory<OrderCfg> {
  SKEWERS_TYPE(OrderCfgCategory, ACategory<OrderCfg>, "Pellow.Common.OrderCfgCategory")

 public:
  /// The configuration's mark.
  static ConfigAttribute GetConfigAttribute() { return ConfigAttribute(0); }
};

}  // namespace skewers

// OrderIntCfgCategory: the category of OrderIntCfg records (see ACategory; unused at run time).
#pragma once

#include "data/OrderIntCfg.h"
#include "data/ACategory.h"
#include "data/ConfigAttribute.h"

namespace skewers {

class OrderIntCfgCategory : public ACategory<OrderIntCfg> {
  SKEWERS_TYPE(OrderIntCfgCategory, ACategory<OrderIntCfg>, "Pellow.Common.OrderIntCfgCategory")

 public:
  /// The configuration's mark.
  static ConfigAttribute GetConfigAttribute() { return ConfigAttribute(0); }
};

}  // namespace skewers

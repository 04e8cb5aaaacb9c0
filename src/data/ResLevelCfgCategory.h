// ResLevelCfgCategory: the category of ResLevelCfg records (see ACategory; unused at run time).
#pragma once

#include "data/ResLevelCfg.h"
#include "data/ACategory.h"
#include "data/ConfigAttribute.h"

namespace skewers {

class ResLevelCfgCategory : public ACategory<ResLevelCfg> {
  SKEWERS_TYPE(ResLevelCfgCategory, ACategory<ResLevelCfg>, "Pellow.Common.ResLevelCfgCategory")

 public:
  /// The configuration's mark.
  static ConfigAttribute GetConfigAttribute() { return ConfigAttribute(0); }
};

}  // namespace skewers

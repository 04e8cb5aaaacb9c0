// LevelCfgCategory: the category of LevelCfg records (see ACategory; unused at run time).
#pragma once

#include "data/LevelCfg.h"
#include "data/ACategory.h"
#include "data/ConfigAttribute.h"

namespace skewers {

class LevelCfgCategory : public ACategory<LevelCfg> {
  SKEWERS_TYPE(LevelCfgCategory, ACategory<LevelCfg>, "Pellow.Common.LevelCfgCategory")

 public:
  /// The configuration's mark.
  static ConfigAttribute GetConfigAttribute() { return ConfigAttribute(0); }
};

}  // namespace skewers

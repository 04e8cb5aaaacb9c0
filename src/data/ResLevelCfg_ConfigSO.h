// ResLevelCfg_ConfigSO: the table of ResLevelCfg records (see ConfigSO).
#pragma once

#include "data/ResLevelCfg.h"
#include "data/ConfigSO.h"

namespace skewers {

class ResLevelCfg_ConfigSO : public ConfigSO<ResLevelCfg> {
  SKEWERS_TYPE(ResLevelCfg_ConfigSO, ConfigSO<ResLevelCfg>, "Pellow.Common.ResLevelCfg_ConfigSO")
};

}  // namespace skewers

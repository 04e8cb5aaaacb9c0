// LevelCfg_ConfigSO: the table of LevelCfg records (see ConfigSO).
#pragma once

#include "data/LevelCfg.h"
#include "data/ConfigSO.h"

namespace skewers {

class LevelCfg_ConfigSO : public ConfigSO<LevelCfg> {
  SKEWERS_TYPE(LevelCfg_ConfigSO, ConfigSO<LevelCfg>, "Pellow.Common.LevelCfg_ConfigSO")
};

}  // namespace skewers

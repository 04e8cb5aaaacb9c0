// PlayerData_ConfigSO: the table of PlayerData records (see ConfigSO).
#pragma once

#include "data/PlayerData.h"
#include "data/ConfigSO.h"

namespace skewers {

class PlayerData_ConfigSO : public ConfigSO<PlayerData> {
  SKEWERS_TYPE(PlayerData_ConfigSO, ConfigSO<PlayerData>, "Pellow.Common.PlayerData_ConfigSO")
};

}  // namespace skewers

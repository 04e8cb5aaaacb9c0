/*
 * Registers the LevelCfg table type with the program through SKEWERS_REGISTER_TABLE.
 */
#include "data/LevelCfg_ConfigSO.h"

namespace skewers {

SKEWERS_REGISTER_TABLE(LevelCfg_ConfigSO);

}  // namespace skewers

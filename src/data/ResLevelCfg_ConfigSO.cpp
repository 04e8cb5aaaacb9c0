/*
 * Registers the level-path table type in a single source file rather than in the shared header.
 */
#include "data/ResLevelCfg_ConfigSO.h"

namespace skewers {

SKEWERS_REGISTER_TABLE(ResLevelCfg_ConfigSO);

}  // namespace skewers

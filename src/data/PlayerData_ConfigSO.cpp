/*
 * Registers the player table type here, so the registration is compiled once however many files
 * include the header.
 */
#include "data/PlayerData_ConfigSO.h"

namespace skewers {

SKEWERS_REGISTER_TABLE(PlayerData_ConfigSO);

}  // namespace skewers

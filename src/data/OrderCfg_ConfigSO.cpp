/*
 * Registers the order table type, in a source file so that including the header does not repeat
 * it.
 */
#include "data/OrderCfg_ConfigSO.h"

namespace skewers {

SKEWERS_REGISTER_TABLE(OrderCfg_ConfigSO);

}  // namespace skewers

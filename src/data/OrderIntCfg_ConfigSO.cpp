/*
 * Registers the food-type table type once, outside the header that other files may include.
 */
#include "data/OrderIntCfg_ConfigSO.h"

namespace skewers {

SKEWERS_REGISTER_TABLE(OrderIntCfg_ConfigSO);

}  // namespace skewers

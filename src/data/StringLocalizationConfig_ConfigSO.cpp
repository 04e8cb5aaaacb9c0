/*
 * Holds the table type's registration, kept in a single source file.
 */
#include "data/StringLocalizationConfig_ConfigSO.h"

namespace skewers {

SKEWERS_REGISTER_TABLE(StringLocalizationConfig_ConfigSO);

}  // namespace skewers

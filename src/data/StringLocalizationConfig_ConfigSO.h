// StringLocalizationConfig_ConfigSO: the table of StringLocalizationConfig records (see ConfigSO).
#pragma once

#include "data/StringLocalizationConfig.h"
#include "data/ConfigSO.h"

namespace skewers {

class StringLocalizationConfig_ConfigSO : public ConfigSO<StringLocalizationConfig> {
  SKEWERS_TYPE(StringLocalizationConfig_ConfigSO, ConfigSO<StringLocalizationConfig>, "Pellow.Common.StringLocalizationConfig_ConfigSO")
};

}  // namespace skewers

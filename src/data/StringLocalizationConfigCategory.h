// StringLocalizationConfigCategory: the category of StringLocalizationConfig records (see ACategory; unused at run time).
#pragma once

#include "data/StringLocalizationConfig.h"
#include "data/ACategory.h"
#include "data/ConfigAttribute.h"

namespace skewers {

class StringLocalizationConfigCategory : public ACategory<StringLocalizationConfig> {
  SKEWERS_TYPE(StringLocalizationConfigCategory, ACategory<StringLocalizationConfig>, "Pellow.Common.StringLocalizationConfigCategory")

 public:
  /// The configuration's mark.
  static ConfigAttribute GetConfigAttribute() { return ConfigAttribute(0); }
};

}  // namespace skewers

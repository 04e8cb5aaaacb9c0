// PlayerDataCategory: the category of PlayerData records (see ACategory; unused at run time).
#pragma once

#include "data/PlayerData.h"
#include "data/ACategory.h"
#include "data/ConfigAttribute.h"

namespace skewers {

class PlayerDataCategory : public ACategory<PlayerData> {
  SKEWERS_TYPE(PlayerDataCategory, ACategory<PlayerData>, "Pellow.Common.PlayerDataCategory")

 public:
  /// The configuration's mark.
  static ConfigAttribute GetConfigAttribute() { return ConfigAttribute(0); }
};

}  // namespace skewers

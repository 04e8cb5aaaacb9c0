// EHapticTypes: the kinds of haptic feedback the game asks for. The values are passed
// unchanged to the haptics library (platform/Haptics.h), whose kinds have the same order.
#pragma once

#include <cstdint>

namespace skewers {

enum class EHapticTypes : std::int32_t {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
};

}  // namespace skewers

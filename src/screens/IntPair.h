// IntPair: two whole numbers, as designers set them in templates ([x, y] pairs of a list).
#pragma once

#include <cstdint>

#include "platform/scene/Reflect.h"

namespace skewers {

struct IntPair {
  std::int32_t x = 0;
  std::int32_t y = 0;

  void Reflect(Reflector& r) {
    r.Field("x", x);
    r.Field("y", y);
  }
};

}  // namespace skewers

#include "data/RandomHelper.h"

namespace skewers {

std::mt19937& RandomHelper::SharedGenerator() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

}  // namespace skewers

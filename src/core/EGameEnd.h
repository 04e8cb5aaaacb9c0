// EGameEnd: the kinds of a game's end. The member names are the game's own Chinese words; no
// code uses the enumeration at present.
#pragma once

#include <cstdint>

namespace skewers {

enum class EGameEnd : std::int32_t {
  None = 0,
  胜利 = 1,          ///< win
  失败 = 2,          ///< lose
  二次失败 = 3,      ///< second lose (after a revive)
  分数不足失败 = 4,  ///< lose for too low a score
};

}  // namespace skewers

// RandomHelper: weighted random choice.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <ranges>

namespace skewers {

class RandomHelper {
 public:
  /// One item of `items`, chosen with probability proportional to its clipped weight
  /// max(0, add + weightSelector(item)); none when every clipped weight is 0 (or `items` is
  /// empty). `weightSelector` is called twice per item. Draws from the shared generator.
  template <std::ranges::forward_range Items, class WeightSelector>
  static auto WeightRandom(const Items& items, WeightSelector&& weightSelector, std::int32_t add = 0) {
    return WeightRandom(items, weightSelector, add, SharedGenerator());
  }

  /// The same, drawing from `generator` (a seeded one makes the choice repeatable).
  template <std::ranges::forward_range Items, class WeightSelector, class Generator>
  static std::optional<std::ranges::range_value_t<Items>> WeightRandom(const Items& items, WeightSelector&& weightSelector,
                                                                      std::int32_t add, Generator& generator) {
    using T = std::ranges::range_value_t<Items>;
    // Sums in 64 bits: a few large weights must not wrap around into a negative total.
    auto clipped = [&](const T& item) {
      return std::max<std::int64_t>(0, std::int64_t{add} + std::int64_t{weightSelector(item)});
    };
    std::int64_t total = 0;
    for (const T& item : items) total += clipped(item);
    std::int64_t r = 0;
    if (total > 0) r = std::uniform_int_distribution<std::int64_t>(0, total - 1)(generator);
    std::int64_t sum = 0;
    for (const T& item : items) {
      sum += clipped(item);
      if (r < sum) return item;
    }
    return std::nullopt;
  }

  /// The generator shared by the game's random choices (main thread only).
  static std::mt19937& SharedGenerator();
};

}  // namespace skewers

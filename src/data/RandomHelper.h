// RandomHelper: the run's shared random generator, its seed, and weighted random choice.
//
// Every random draw of a run (the level's wanted-food shuffle, the audio manager's choice of a
// clip) comes from the shared generator, a SeededRandom. Its seed is the one set with SetSeed
// (the `--seed N` flag) or, without one, a fresh number from the system; a run is repeated by
// starting it again with the seed it used (Seed()). The generator starts afresh, from the seed,
// with each engine run.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ranges>

#include "data/SeededRandom.h"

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

  /// The same, drawing from `generator` (any generator of full 32- or 64-bit output; a seeded
  /// one makes the choice repeatable on every standard library).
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
    if (total > 0) r = SeededRandom::UniformInt(generator, 0, total - 1);
    std::int64_t sum = 0;
    for (const T& item : items) {
      sum += clipped(item);
      if (r < sum) return item;
    }
    return std::nullopt;
  }

  /// A uniform integer in [lo, hi] from the shared generator; lo when hi < lo.
  static std::int32_t Range(std::int32_t lo, std::int32_t hi) {
    return static_cast<std::int32_t>(SharedGenerator().Range(lo, hi));
  }

  /// The generator shared by the game's random draws (main thread only), seeded from Seed().
  static SeededRandom& SharedGenerator();
  /// The seed of this run's shared generator (chosen on first use when none was set).
  static std::uint64_t Seed();
  /// The seed of the shared generator for the runs that start from now on, and for the current
  /// run, which starts its sequence again from it; none: a fresh seed from the system each run.
  static void SetSeed(std::optional<std::uint64_t> seed);
};

}  // namespace skewers

// SeededRandom: the game's own pseudo-random generator (PCG32, O'Neill's permuted congruential
// generator), with its own range draws, so that one seed gives the same numbers on every
// machine, compiler and standard library. (The standard library's distributions do not: two
// libraries turn the same generator output into different draws.)
//
//   SeededRandom rng(57);
//   int level = rng.Range(10, 29);   // the same level for seed 57 everywhere
//
// Supports: 32-bit output (it is a standard uniform random bit generator, so std::shuffle and
// the like accept it), inclusive integer ranges drawn without bias (rejection), unit floats.
// Does not support: cryptographic use, jumping ahead.
#pragma once

#include <cstdint>
#include <limits>

namespace skewers {

class SeededRandom {
 public:
  using result_type = std::uint32_t;

  SeededRandom() { Seed(0); }
  explicit SeededRandom(std::uint64_t seed) { Seed(seed); }

  /// Starts the sequence of `seed` again.
  void Seed(std::uint64_t seed) {
    state_ = 0;
    Next();
    state_ += seed;
    Next();
  }

  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
  result_type operator()() { return Next(); }

  /// A uniform integer in [lo, hi]; lo when hi < lo.
  std::int64_t Range(std::int64_t lo, std::int64_t hi) { return UniformInt(*this, lo, hi); }
  /// A uniform float in [0, 1).
  float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }

  /// A uniform integer in [lo, hi] from any generator of full 32- or 64-bit output, by
  /// rejection, so the draw depends only on the generator's numbers. lo when hi < lo.
  template <class Generator>
  static std::int64_t UniformInt(Generator& g, std::int64_t lo, std::int64_t hi) {
    static_assert(Generator::min() == 0 && (Generator::max() == 0xFFFFFFFFull || Generator::max() == ~0ull),
                  "UniformInt needs a generator of full 32- or 64-bit output");
    if (hi <= lo) return lo;
    const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);  // range - 1
    if constexpr (Generator::max() == 0xFFFFFFFFull) {
      if (span < 0xFFFFFFFFull) {
        const std::uint32_t range = static_cast<std::uint32_t>(span + 1);
        const std::uint32_t threshold = static_cast<std::uint32_t>(-range) % range;  // 2^32 mod range
        for (;;) {
          const std::uint32_t r = static_cast<std::uint32_t>(g());
          if (r >= threshold) return lo + static_cast<std::int64_t>(r % range);
        }
      }
    }
    auto next64 = [&g]() -> std::uint64_t {
      if constexpr (Generator::max() == 0xFFFFFFFFull) {
        const std::uint64_t high = static_cast<std::uint32_t>(g());
        return (high << 32) | static_cast<std::uint32_t>(g());
      } else {
        return static_cast<std::uint64_t>(g());
      }
    };
    if (span == ~0ull) return static_cast<std::int64_t>(next64());
    const std::uint64_t range = span + 1;
    const std::uint64_t threshold = (0 - range) % range;
    for (;;) {
      const std::uint64_t r = next64();
      if (r >= threshold) return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + r % range);
    }
  }

 private:
  std::uint32_t Next() {
    const std::uint64_t old = state_;
    state_ = old * 6364136223846793005ull + kIncrement;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
  }

  static constexpr std::uint64_t kIncrement = 1442695040888963407ull;
  std::uint64_t state_ = 0;
};

}  // namespace skewers

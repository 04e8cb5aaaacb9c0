/*
 * Keeps the run's one generator and seeds it lazily: both accessors go through Shared(), so
 * reading the seed first also fixes it.
 */
#include "data/RandomHelper.h"

#include <random>

#include "platform/scene/RunStatic.h"

namespace skewers {
namespace {

/// The seed asked for (by the command line); kept across engine runs.
std::optional<std::uint64_t> gWantedSeed;

struct SharedRandom {
  bool seeded = false;
  std::uint64_t seed = 0;
  SeededRandom generator;
};

SharedRandom& Shared() {
  SharedRandom& s = RunStatic<SharedRandom>();
  if (!s.seeded) {
    if (gWantedSeed) {
      s.seed = *gWantedSeed;
    } else {
      std::random_device device;
      // Two draws fill the high and low 32 bits of the seed.
      s.seed = (static_cast<std::uint64_t>(device()) << 32) | device();
    }
    s.generator.Seed(s.seed);
    s.seeded = true;
  }
  return s;
}

}  // namespace

SeededRandom& RandomHelper::SharedGenerator() { return Shared().generator; }

std::uint64_t RandomHelper::Seed() { return Shared().seed; }

void RandomHelper::SetSeed(std::optional<std::uint64_t> seed) {
  gWantedSeed = seed;
  // Clearing the flag makes the next access reseed the same generator object, so references
  // already held stay valid.
  RunStatic<SharedRandom>().seeded = false;
}

}  // namespace skewers

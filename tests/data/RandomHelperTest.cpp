// RandomHelper::WeightRandom: choices follow the clipped weights, zero weights are never chosen,
// and nothing is chosen when every clipped weight is 0.
#include "data/RandomHelper.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "data/SeededRandom.h"
#include "platform/scene/Engine.h"

namespace skewers {
namespace {

struct Food {
  std::string name;
  std::int32_t weight;
  bool operator==(const Food&) const = default;
};

TEST(RandomHelper, ChoicesFollowTheClippedWeights) {
  const std::vector<Food> foods = {{"a", 0}, {"b", 3}, {"c", 1}};
  std::mt19937 rng(12345);
  std::map<std::string, int> counts;
  int calls = 0;
  constexpr int kDraws = 40000;
  for (int i = 0; i < kDraws; ++i) {
    auto chosen = RandomHelper::WeightRandom(foods, [&](const Food& f) { ++calls; return f.weight; }, 0, rng);
    ASSERT_TRUE(chosen.has_value());
    ++counts[chosen->name];
  }
  EXPECT_EQ(counts["a"], 0) << "a weight of 0 is never chosen";
  // Once per item for the total, then once per item walked up to the chosen one.
  EXPECT_EQ(calls, kDraws * 3 + counts["b"] * 2 + counts["c"] * 3);
  const double ratio = static_cast<double>(counts["b"]) / counts["c"];
  EXPECT_NEAR(ratio, 3.0, 0.15);
}

TEST(RandomHelper, AddShiftsEveryWeightBeforeClipping) {
  const std::array<Food, 3> foods = {Food{"a", 0}, Food{"b", 3}, Food{"c", 1}};
  auto weight = [](const Food& f) { return f.weight; };
  std::mt19937 rng(1);
  EXPECT_FALSE(RandomHelper::WeightRandom(foods, weight, -5, rng).has_value());
  EXPECT_FALSE(RandomHelper::WeightRandom(std::vector<Food>{}, weight, 0, rng).has_value());
  // With add -2 only "b" keeps a weight (1); with add 10 "a" gets one too.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(RandomHelper::WeightRandom(foods, weight, -2, rng)->name, "b");
  bool sawA = false;
  for (int i = 0; i < 200 && !sawA; ++i) sawA = RandomHelper::WeightRandom(foods, weight, 10, rng)->name == "a";
  EXPECT_TRUE(sawA);
  // The shared generator serves the short form.
  EXPECT_TRUE(RandomHelper::WeightRandom(foods, weight).has_value());
}

TEST(RandomHelper, HugeWeightsDoNotWrapTheTotal) {
  const std::vector<std::int32_t> weights = {2147483647, 2147483647, 5};
  std::mt19937 rng(7);
  for (int i = 0; i < 100; ++i) {
    auto chosen = RandomHelper::WeightRandom(weights, [](std::int32_t w) { return w; }, 0, rng);
    ASSERT_TRUE(chosen.has_value());
  }
}

// The numbers of a seed must not change from one build, library or machine to the next: a
// player's random level is the draw for their seed. These were worked out independently of
// this code, from the published PCG32 step.
TEST(SeededRandom, ASeedGivesTheSameNumbersEverywhere) {
  SeededRandom rng(57);
  EXPECT_EQ(rng(), 262582409u);
  EXPECT_EQ(rng(), 4245220704u);
  EXPECT_EQ(rng(), 3330483242u);
  const std::pair<std::uint64_t, std::int64_t> firstDraws[] = {{57, 19}, {58, 15}, {59, 14}};
  for (auto [seed, draw] : firstDraws) EXPECT_EQ(SeededRandom(seed).Range(10, 29), draw) << seed;
}

TEST(SeededRandom, RangesStayInsideAndCoverEveryValue) {
  SeededRandom rng(3);
  std::map<std::int64_t, int> seen;
  for (int i = 0; i < 7000; ++i) {
    const std::int64_t v = rng.Range(-3, 3);
    ASSERT_TRUE(v >= -3 && v <= 3) << v;
    ++seen[v];
  }
  EXPECT_EQ(seen.size(), 7u);
  for (auto [v, n] : seen) EXPECT_NEAR(n, 1000, 150) << v;
  EXPECT_EQ(rng.Range(10, 10), 10);
  EXPECT_EQ(rng.Range(10, 9), 10) << "an empty range gives its lower end";
  const std::int64_t wide = rng.Range(0, std::int64_t{1} << 40);
  EXPECT_TRUE(wide >= 0 && wide <= (std::int64_t{1} << 40));
  for (int i = 0; i < 1000; ++i) {
    const float f = rng.Value();
    ASSERT_TRUE(f >= 0 && f < 1);
  }
}

TEST(RandomHelper, TheSharedGeneratorRepeatsItsSeedAndStartsAgainWithEachRun) {
  RandomHelper::SetSeed(57);
  std::vector<std::int32_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(RandomHelper::Range(0, 99));
  EXPECT_EQ(RandomHelper::Seed(), 57u);
  RandomHelper::SetSeed(57);
  std::vector<std::int32_t> again;
  for (int i = 0; i < 5; ++i) again.push_back(RandomHelper::Range(0, 99));
  EXPECT_EQ(first, again);
  {
    Engine engine;  // a new run starts the sequence of the seed again
    std::vector<std::int32_t> inRun;
    for (int i = 0; i < 5; ++i) inRun.push_back(RandomHelper::Range(0, 99));
    EXPECT_EQ(inRun, first);
  }
  RandomHelper::SetSeed(std::nullopt);
  const std::uint64_t chosen = RandomHelper::Seed();
  RandomHelper::SetSeed(chosen);
  std::vector<std::int32_t> fromLogged;
  for (int i = 0; i < 5; ++i) fromLogged.push_back(RandomHelper::Range(0, 99));
  RandomHelper::SetSeed(chosen);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(RandomHelper::Range(0, 99), fromLogged[static_cast<std::size_t>(i)]);
  RandomHelper::SetSeed(std::nullopt);
}

}  // namespace
}  // namespace skewers

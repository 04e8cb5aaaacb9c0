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

}  // namespace
}  // namespace skewers

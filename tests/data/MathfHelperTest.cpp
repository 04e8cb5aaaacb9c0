// MathfHelper: the K/M short texts with their truncation and comma, the rounding of reported
// numbers, and the sign-preserving root.
#include "data/MathfHelper.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace skewers {
namespace {

TEST(MathfHelper, KMFormatsTruncateAndWriteACommaForThePoint) {
  struct Case {
    float value;
    std::string none, one, two, twoVariant;
  };
  // A value strictly above 1000 is divided by 1000, one strictly above a million by a million, and
  // the rest is cut off: 2345 becomes 2.345 and gives 2K, 2,3K and 2,34K. Trailing zeros are
  // dropped, so 2500000 stays 2,5M with two places. Negative numbers are not shortened.
  const std::vector<Case> cases = {
      {2345, "2K", "2,3K", "2,34K", "2,34 K"},
      {2500000, "2M", "2,5M", "2,5M", "2,5 M"},
      {999.5f, "999,5", "999,5", "999,5", "999,5"},
      {1000, "1000", "1000", "1000", "1000"},
      {1000000, "1000K", "1000K", "1000K", "1000 K"},  // not above a million: thousands
      {1000001, "1M", "1M", "1M", "1 M"},
      {1500, "1K", "1,5K", "1,5K", "1,5 K"},
      {1999, "1K", "1,9K", "1,99K", "1,99 K"},  // truncated, never rounded up
      {0, "0", "0", "0", "0"},
      {-2345, "-2345", "-2345", "-2345", "-2345"},
      {123456789.0f, "123M", "123,4M", "123,45M", "123,45 M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(MathfHelper::KMFormart0(c.value), c.none);
    EXPECT_EQ(MathfHelper::KMFormart1(c.value), c.one);
    EXPECT_EQ(MathfHelper::KMFormart2(c.value), c.two);
    EXPECT_EQ(MathfHelper::KMFormart2Vriant(c.value), c.twoVariant);
  }
}

TEST(MathfHelper, NumFormatRoundsDownToAMultipleOfTheSection) {
  struct Case {
    float value, mult;
    std::int32_t section, expected;
  };
  // The product of value and mult goes down to a multiple of section, toward minus infinity: -1
  // gives -10, not 0, and 3.5 times 100 is 350, already a multiple of 25. Results beyond the int32
  // range stop at its limits, and NaN gives 0.
  const std::vector<Case> cases = {
      {37.9f, 1, 10, 30}, {59.99f, 1, 10, 50}, {-1, 1, 10, -10}, {60, 1, 10, 60},
      {3.5f, 100, 25, 350}, {7.9f, 1, 0, 7},  // a Section of 0 rounds down to a whole number
      {1e20f, 1, 10, std::numeric_limits<std::int32_t>::max()},
      {-1e20f, 1, 10, std::numeric_limits<std::int32_t>::min()},
      {std::numeric_limits<float>::quiet_NaN(), 1, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(MathfHelper::NumFormat(c.value, c.mult, c.section), c.expected);
  }
}

TEST(MathfHelper, RootKeepsTheSign) {
  // std::pow gives NaN for a negative base with a fractional exponent, so the expected result is
  // the root of the magnitude with the sign put back: -4 gives -2.
  EXPECT_FLOAT_EQ(MathfHelper::Root(-4, 2), -2);
  EXPECT_FLOAT_EQ(MathfHelper::Root(4, 2), 2);
  EXPECT_FLOAT_EQ(MathfHelper::Root(-27, 3), -3);
  EXPECT_FLOAT_EQ(MathfHelper::Root(0, 2), 0);
  EXPECT_FLOAT_EQ(MathfHelper::Root(8, 1), 8);
}

}  // namespace
}  // namespace skewers

// MathfHelper: number formatting for the screens and the analytics reports.
#pragma once

#include <cstdint>
#include <string>

namespace skewers {

class MathfHelper {
 public:
  /// `value` as a short text with "K" (above 1000) or "M" (above 1000000), truncated to no
  /// decimals, written in its shortest decimal form with a comma for the decimal point:
  /// 2345 gives "2K", 2500000 "2M", 999.5 "999,5", 1000 "1000".
  static std::string KMFormart0(float value);
  /// The same truncated to one decimal: 2345 gives "2,3K"; 1000000 "1000K"; 1000001 "1M".
  static std::string KMFormart1(float value);
  /// The same truncated to two decimals: 2345 gives "2,34K", 2500000 "2,5M".
  static std::string KMFormart2(float value);
  /// KMFormart2 with a space before the letter: 1500 gives "1,5 K".
  static std::string KMFormart2Vriant(float value);

  /// `value` times `mult`, rounded down to a multiple of `Section`: (37.9, 1, 10) gives 30 and
  /// (-1, 1, 10) gives -10. A `Section` of 0 rounds down to a whole number; results beyond the
  /// 32-bit range are clamped to it and a result that is not a number gives 0.
  static std::int32_t NumFormat(float value, float mult, std::int32_t Section);

  /// The sign-preserving root of `d` of degree `intensity`: Root(-4, 2) is -2.
  static float Root(float d, float intensity);
};

}  // namespace skewers

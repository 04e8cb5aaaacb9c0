#include "data/MathfHelper.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace skewers {
namespace {

// The shortest decimal text that reads back as the same float, without exponent for any value
// a counter can hold, and with the decimal point written as a comma.
std::string ShortText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char text[64];
  const auto format = std::fabs(value) < 1e15f ? std::chars_format::fixed : std::chars_format::scientific;
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, format);
  std::string out(text, ec == std::errc{} ? end : text);
  for (char& c : out) {
    if (c == '.') c = ',';
    if (c == 'e') c = 'E';
  }
  return out;
}

// The letter's unit divided down to `decimals` places, truncated, as the short text.
std::string KMFormat(float value, int decimals, const char* k, const char* m) {
  const float scale = decimals == 0 ? 1.0f : decimals == 1 ? 10.0f : 100.0f;
  if (value > 1000000.0f) return ShortText(std::floor(value / (1000000.0f / scale)) / scale) + m;
  if (value > 1000.0f) return ShortText(std::floor(value / (1000.0f / scale)) / scale) + k;
  return ShortText(value);
}

}  // namespace

std::string MathfHelper::KMFormart0(float value) { return KMFormat(value, 0, "K", "M"); }
std::string MathfHelper::KMFormart1(float value) { return KMFormat(value, 1, "K", "M"); }
std::string MathfHelper::KMFormart2(float value) { return KMFormat(value, 2, "K", "M"); }
std::string MathfHelper::KMFormart2Vriant(float value) { return KMFormat(value, 2, " K", " M"); }

std::int32_t MathfHelper::NumFormat(float value, float mult, std::int32_t Section) {
  // The quotient in float, as the reports have always rounded it; the multiple in double, so
  // the clamp to the 32-bit range is exact.
  const float section = Section == 0 ? 1.0f : static_cast<float>(Section);
  const double result = static_cast<double>(std::floor(value * mult / section)) * static_cast<double>(section);
  if (std::isnan(result)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(result < lo ? lo : result > hi ? hi : result);
}

float MathfHelper::Root(float d, float intensity) {
  const float power = 1.0f / intensity;
  return d >= 0 ? std::pow(d, power) : -std::pow(-d, power);
}

}  // namespace skewers

// UInt32Field: lists an unsigned 32-bit field to a Reflector, which has no unsigned kind.
//
// The field is shown to the visitor as an integer-valued field (the kind enums use): writers see
// its value as a number, readers may store any integer from 0 to 4294967295 and are refused
// anything else, so a negative or oversized key in a table is a load error, never a wrap-around.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/scene/Reflect.h"

namespace skewers {

namespace detail {
class UInt32FieldOf final : public EnumField {
 public:
  explicit UInt32FieldOf(std::uint32_t& value) : value_(value) {}
  std::int64_t Get() const override { return value_; }
  bool Set(std::int64_t v) override {
    if (v < 0 || v > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max())) return false;
    value_ = static_cast<std::uint32_t>(v);
    return true;
  }

 private:
  std::uint32_t& value_;
};
}  // namespace detail

/// Lists `value` to `r` under `name`; valid wherever Reflector::Field is.
inline void ReflectUInt32(Reflector& r, std::string_view name, std::uint32_t& value) {
  detail::UInt32FieldOf access(value);
  r.Visit(FieldInfo{name}, FieldValue(static_cast<EnumField*>(&access)));
}

}  // namespace skewers

// ConfigAttribute: marks a category class as one of the configuration's. Its argument is taken
// and kept nowhere; the mark itself is all a category carries.
//
//   class OrderCfgCategory : public ACategory<OrderCfg> {
//    public:
//     static ConfigAttribute GetConfigAttribute() { return ConfigAttribute(0); }
//   };
#pragma once

#include <cstdint>

#include "core/BaseAttribute.h"

namespace skewers {

class ConfigAttribute : public BaseAttribute {
  SKEWERS_TYPE(ConfigAttribute, BaseAttribute, "Pellow.Common.ConfigAttribute")

 public:
  explicit ConfigAttribute(std::int32_t /*type*/) {}
  ConfigAttribute(const ConfigAttribute&) = default;
  ConfigAttribute& operator=(const ConfigAttribute&) = default;
};

/// True when T carries a ConfigAttribute (a static GetConfigAttribute()).
template <class T>
constexpr bool HasConfigAttribute() {
  return requires { { T::GetConfigAttribute() } -> std::convertible_to<ConfigAttribute>; };
}

}  // namespace skewers

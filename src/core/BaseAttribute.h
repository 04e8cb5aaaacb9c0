// BaseAttribute: the base of the framework's attributes (ConfigAttribute derives from it).
//
// An attribute is a small descriptive object attached to a type by the code that lists it (a
// configuration table names its record type through one). Each attribute type declares its
// names with SKEWERS_TYPE, so AttributeType reports the most derived attribute type.
#pragma once

#include "platform/base/TypeInfo.h"

namespace skewers {

class BaseAttribute {
  SKEWERS_TYPE(BaseAttribute, void, "Quil.BaseAttribute")

 public:
  virtual ~BaseAttribute() = default;

  /// The attribute's own runtime type, fixed when it is constructed.
  const TypeInfo& AttributeType() const { return GetType(); }

 protected:
  BaseAttribute() = default;
  BaseAttribute(const BaseAttribute&) = default;
  BaseAttribute& operator=(const BaseAttribute&) = default;
};

}  // namespace skewers

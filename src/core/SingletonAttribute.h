// SingletonAttribute: how Singleton<T> and SceneSingleton<T> treat the component class T.
//
// A class states its settings with a static member; a class without one gets the defaults:
//
//   class Hud : public QuilMono {
//    public:
//     static SingletonAttribute GetSingletonAttribute() { return SingletonAttribute(false, true, HideFlags::None, "HUD"); }
//   };
//
#pragma once

#include <cstdint>
#include <string>

#include "core/BaseAttribute.h"
#include "platform/scene/Object.h"

namespace skewers {


class SingletonAttribute : public BaseAttribute {
  SKEWERS_TYPE(SingletonAttribute, BaseAttribute, "Quil.SingletonAttribute")

 public:
  /// The object of an automatically created instance survives scene loads.
  bool Persistent = false;
  /// A missing instance is created instead of being an error.
  bool Automatic = false;
  /// Hide flags given to an automatically created object and its component.
  HideFlags hideFlags = HideFlags::None;
  /// Name of an automatically created object; empty means none (the type's simple name is used).
  std::string Name;

  explicit SingletonAttribute(bool persistent = false, bool automatic = false, HideFlags flags = HideFlags::None,
                              std::string name = {})
      : Persistent(persistent), Automatic(automatic), hideFlags(flags), Name(std::move(name)) {}
  SingletonAttribute(const SingletonAttribute&) = default;
  SingletonAttribute& operator=(const SingletonAttribute&) = default;
};

/// The settings declared by T (a static GetSingletonAttribute()), or the defaults.
template <class T>
SingletonAttribute SingletonAttributeOf() {
  if constexpr (requires { { T::GetSingletonAttribute() } -> std::convertible_to<SingletonAttribute>; })
    return T::GetSingletonAttribute();
  else
    return SingletonAttribute();
}

}  // namespace skewers

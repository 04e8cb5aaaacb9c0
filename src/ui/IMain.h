// IMain<T>: a holder of parts. A part is registered once per concrete class and looked up by
// that exact class.
#pragma once

#include <typeindex>
#include <typeinfo>

namespace skewers {

template <class T>
class IMain {
 public:
  virtual ~IMain() = default;

  /// Registers `sub`.
  virtual void AddSub(T* sub) = 0;
  /// Unregisters the part registered under the concrete class of `sub`.
  virtual void RemoveSub(T* sub) = 0;
  /// Sets `sub` to the part registered under exactly the class `type` (null when none) and says
  /// whether there was one. A base class of the registered part does not match.
  virtual bool TryGetSub(std::type_index type, T*& sub) const = 0;

  /// The same for the class S: `sub` is the part registered under exactly S, as an S.
  template <class S>
  bool TryGetSub(S*& sub) const {
    T* found = nullptr;
    sub = TryGetSub(std::type_index(typeid(S)), found) ? dynamic_cast<S*>(found) : nullptr;
    return sub != nullptr;
  }

 protected:
  IMain() = default;
};

}  // namespace skewers

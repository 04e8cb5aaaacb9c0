// ISingleton: marks something the manager registry (Game) may hold.
#pragma once

namespace skewers {

/// Marker of a manager: a component manager (MonoSingleton<T>), a plain manager
/// (QuilManager) or the registry component itself. No operations; the virtual destructor
/// lets the registry own plain managers through this base and cast between the bases.
class ISingleton {
 public:
  virtual ~ISingleton() = default;

 protected:
  ISingleton() = default;
  ISingleton(const ISingleton&) = default;
  ISingleton& operator=(const ISingleton&) = default;
};

}  // namespace skewers

// IPoolable: an item kept in a GenericPool; it is told when it is handed out and when it comes back.
#pragma once

namespace skewers {

class IPoolable {
 public:
  virtual ~IPoolable() = default;
  /// Called when the pool hands the item out.
  virtual void New() = 0;
  /// Called when the item comes back to the pool; it resets itself here.
  virtual void Free() = 0;
};

}  // namespace skewers

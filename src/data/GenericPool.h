// GenericPool<T>: a thread-safe static pool of IPoolable items of type T, one pool per type. The
// item is told New() when handed out and Free() when it comes back.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "data/CollectionPool.h"
#include "data/IPoolable.h"

namespace skewers {

template <class T>
class GenericPool {
  static_assert(std::is_base_of_v<IPoolable, T>, "GenericPool<T>: T must be an IPoolable");

 public:
  /// An item owned by the pool: the most recently freed one, or the result of `constructor`
  /// (returning a T, or a std::unique_ptr to a T) when none is idle; its New() has run.
  template <class Constructor>
  static T& New(Constructor&& constructor) {
    return CollectionPool<T, GenericPool<T>>::New([&] { return MakePooled<T>(constructor); }, [](T& item) { item.New(); });
  }
  /// Calls the item's Free() and makes it idle. Throws ArgumentException("The item to free is not
  /// in use by the pool.", "item") for one the pool did not hand out, changing nothing.
  static void Free(T& item) {
    CollectionPool<T, GenericPool<T>>::Free(item, [](T& i) { i.Free(); }, "The item to free is not in use by the pool.", "item");
  }
};

}  // namespace skewers

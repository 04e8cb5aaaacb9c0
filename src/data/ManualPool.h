// ManualPool<T>: a thread-safe static pool of items of any type T, one pool per type. Items are
// handed out and taken back as they are: the caller resets them.
#pragma once

#include <memory>

#include "data/CollectionPool.h"

namespace skewers {

template <class T>
class ManualPool {
 public:
  /// An item owned by the pool: the most recently freed one, or the result of `constructor`
  /// (returning a T, or a std::unique_ptr to a T) when none is idle.
  template <class Constructor>
  static T& New(Constructor&& constructor) {
    return CollectionPool<T, ManualPool<T>>::New([&] { return MakePooled<T>(constructor); }, [](T&) {});
  }
  /// Makes the item idle unchanged. Throws ArgumentException("The item to free is not in use by
  /// the pool.", "item") for one the pool did not hand out, changing nothing.
  static void Free(T& item) {
    CollectionPool<T, ManualPool<T>>::Free(item, [](T&) {}, "The item to free is not in use by the pool.", "item");
  }
};

}  // namespace skewers

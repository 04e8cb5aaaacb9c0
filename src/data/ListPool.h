// ListPool<T>: a thread-safe static pool of lists (std::vector<T>), one pool per element type.
#pragma once

#include <memory>
#include <vector>

#include "data/CollectionPool.h"

namespace skewers {

template <class T>
class ListPool {
 public:
  using List = std::vector<T>;

  /// An empty list, owned by the pool: the most recently freed one, or a new one.
  static List& New() {
    return CollectionPool<List, ListPool<T>>::New([] { return std::make_unique<List>(); }, [](List&) {});
  }
  /// Empties `list` and makes it idle. Throws ArgumentException("The list to free is not in use
  /// by the pool.", "list") for a list the pool did not hand out, changing nothing.
  static void Free(List& list) {
    CollectionPool<List, ListPool<T>>::Free(list, [](List& l) { l.clear(); }, "The list to free is not in use by the pool.", "list");
  }
};

}  // namespace skewers

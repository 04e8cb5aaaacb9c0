// HashSetPool<T>: a thread-safe static pool of hash sets, one pool per element type.
#pragma once

#include <memory>
#include <unordered_set>

#include "data/CollectionPool.h"

namespace skewers {

template <class T>
class HashSetPool {
 public:
  using HashSet = std::unordered_set<T>;

  /// An empty hash set, owned by the pool: the most recently freed one, or a new one.
  static HashSet& New() {
    return CollectionPool<HashSet, HashSetPool<T>>::New([] { return std::make_unique<HashSet>(); }, [](HashSet&) {});
  }
  /// Empties `hashSet` and makes it idle. Throws ArgumentException("The hash set to free is not
  /// in use by the pool.", "hashSet") for one the pool did not hand out, changing nothing.
  static void Free(HashSet& hashSet) {
    CollectionPool<HashSet, HashSetPool<T>>::Free(hashSet, [](HashSet& s) { s.clear(); },
                                  "The hash set to free is not in use by the pool.", "hashSet");
  }
};

}  // namespace skewers

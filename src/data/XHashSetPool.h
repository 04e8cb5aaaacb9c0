// XHashSetPool: fills a pooled hash set from a sequence, and hands it back.
#pragma once

#include <ranges>
#include <unordered_set>

#include "data/HashSetPool.h"

namespace skewers {

class XHashSetPool {
 public:
  /// A hash set from HashSetPool of the sequence's element type, holding each distinct element
  /// of `source`.
  template <std::ranges::input_range R>
  static auto& ToHashSetPooled(R&& source) {
    auto& hashSet = HashSetPool<std::ranges::range_value_t<R>>::New();
    for (auto&& item : source) hashSet.insert(item);
    return hashSet;
  }
  /// Returns `hashSet` to HashSetPool (same errors as HashSetPool::Free).
  template <class T>
  static void Free(std::unordered_set<T>& hashSet) {
    HashSetPool<T>::Free(hashSet);
  }
};

}  // namespace skewers

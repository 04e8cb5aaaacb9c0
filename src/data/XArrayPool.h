// XArrayPool: fills a pooled array from a sequence, and hands it back.
#pragma once

#include <cstddef>
#include <ranges>

#include "data/ArrayPool.h"

namespace skewers {

class XArrayPool {
 public:
  /// An array from ArrayPool of exactly the sequence's length, holding `source` in order. The
  /// elements are counted first, so `source` must be a sequence that can be walked twice.
  template <std::ranges::forward_range R>
  static auto& ToArrayPooled(R&& source) {
    const auto count = static_cast<std::size_t>(std::ranges::distance(source));
    auto& array = ArrayPool<std::ranges::range_value_t<R>>::New(count);
    std::size_t i = 0;
    for (auto&& item : source) array[i++] = item;
    return array;
  }
  /// Returns `array` to ArrayPool (same errors as ArrayPool::Free).
  template <class T>
  static void Free(std::vector<T>& array) {
    ArrayPool<T>::Free(array);
  }
};

}  // namespace skewers

// XListPool: fills a pooled list from a sequence, and hands it back.
#pragma once

#include <ranges>

#include "data/ListPool.h"

namespace skewers {

class XListPool {
 public:
  /// A list from ListPool of the sequence's element type, holding `source` in order.
  template <std::ranges::input_range R>
  static auto& ToListPooled(R&& source) {
    auto& list = ListPool<std::ranges::range_value_t<R>>::New();
    for (auto&& item : source) list.push_back(item);
    return list;
  }
  /// Returns `list` to ListPool (same errors as ListPool::Free).
  template <class T>
  static void Free(std::vector<T>& list) {
    ListPool<T>::Free(list);
  }
};

}  // namespace skewers

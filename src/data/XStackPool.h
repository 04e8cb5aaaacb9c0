// XStackPool: fills a pooled stack from a sequence, and hands it back.
#pragma once

#include <ranges>
#include <stack>

#include "data/StackPool.h"

namespace skewers {

class XStackPool {
 public:
  /// A stack from StackPool of the sequence's element type, `source` pushed in order, so its
  /// last element is on top.
  template <std::ranges::input_range R>
  static auto& ToStackPooled(R&& source) {
    auto& stack = StackPool<std::ranges::range_value_t<R>>::New();
    for (auto&& item : source) stack.push(item);
    return stack;
  }
  /// Returns `stack` to StackPool (same errors as StackPool::Free).
  template <class T>
  static void Free(std::stack<T>& stack) {
    StackPool<T>::Free(stack);
  }
};

}  // namespace skewers

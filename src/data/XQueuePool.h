// XQueuePool: fills a pooled queue from a sequence, and hands it back.
#pragma once

#include <queue>
#include <ranges>

#include "data/QueuePool.h"

namespace skewers {

class XQueuePool {
 public:
  /// A queue from QueuePool of the sequence's element type, `source` enqueued in order (its
  /// first element at the front).
  template <std::ranges::input_range R>
  static auto& ToQueuePooled(R&& source) {
    auto& queue = QueuePool<std::ranges::range_value_t<R>>::New();
    for (auto&& item : source) queue.push(item);
    return queue;
  }
  /// Returns `queue` to QueuePool (same errors as QueuePool::Free).
  template <class T>
  static void Free(std::queue<T>& queue) {
    QueuePool<T>::Free(queue);
  }
};

}  // namespace skewers

// QueuePool<T>: a thread-safe static pool of first-in first-out queues, one pool per element type.
#pragma once

#include <memory>
#include <queue>

#include "data/CollectionPool.h"

namespace skewers {

template <class T>
class QueuePool {
 public:
  using Queue = std::queue<T>;

  /// An empty queue, owned by the pool: the most recently freed one, or a new one.
  static Queue& New() {
    return CollectionPool<Queue, QueuePool<T>>::New([] { return std::make_unique<Queue>(); }, [](Queue&) {});
  }
  /// Empties `queue` and makes it idle. Throws ArgumentException("The queue to free is not in
  /// use by the pool.", "queue") for one the pool did not hand out, changing nothing.
  static void Free(Queue& queue) {
    CollectionPool<Queue, QueuePool<T>>::Free(queue, [](Queue& q) { Queue().swap(q); },
                                "The queue to free is not in use by the pool.", "queue");
  }
};

}  // namespace skewers

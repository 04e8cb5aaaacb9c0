// StackPool<T>: a thread-safe static pool of last-in first-out stacks, one pool per element type.
#pragma once

#include <memory>
#include <stack>

#include "data/CollectionPool.h"

namespace skewers {

template <class T>
class StackPool {
 public:
  using Stack = std::stack<T>;

  /// An empty stack, owned by the pool: the most recently freed one, or a new one.
  static Stack& New() {
    return CollectionPool<Stack, StackPool<T>>::New([] { return std::make_unique<Stack>(); }, [](Stack&) {});
  }
  /// Empties `stack` and makes it idle. Throws ArgumentException("The stack to free is not in
  /// use by the pool.", "stack") for one the pool did not hand out, changing nothing.
  static void Free(Stack& stack) {
    CollectionPool<Stack, StackPool<T>>::Free(stack, [](Stack& s) { Stack().swap(s); },
                                "The stack to free is not in use by the pool.", "stack");
  }
};

}  // namespace skewers

// ArrayPool<T>: a thread-safe static pool of fixed-length arrays (std::vector<T> that callers do
// not resize), one pool per element type. Idle arrays wait on one stack per length, so a request
// for a length only ever gets an array of that length.
//
// The pool owns every array it ever made and never frees one; arrays are compared by identity.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "data/ArgumentException.h"

namespace skewers {

template <class T>
class ArrayPool {
 public:
  using Array = std::vector<T>;

  /// An array of exactly `length` default elements, owned by the pool: the most recently freed
  /// one of that length, or a new one.
  static Array& New(std::size_t length) {
    State& s = Get();
    std::lock_guard lock(s.lock);
    auto& stack = s.free[length];  // the stack of a length is made on its first request
    if (stack.empty()) stack.push_back(std::make_unique<Array>(length));
    std::unique_ptr<Array> array = std::move(stack.back());
    stack.pop_back();
    Array& ref = *array;
    s.busy.emplace(&ref, std::move(array));
    return ref;
  }

  /// Sets every element of `array` to the default value and puts it back on the stack of its
  /// length. Throws ArgumentException("The array to free is not in use by the pool.", "array")
  /// for an array the pool did not hand out, changing nothing.
  static void Free(Array& array) {
    State& s = Get();
    std::lock_guard lock(s.lock);
    auto it = s.busy.find(&array);
    if (it == s.busy.end()) throw ArgumentException("The array to free is not in use by the pool.", "array");
    std::fill(array.begin(), array.end(), T{});
    s.free[array.size()].push_back(std::move(it->second));
    s.busy.erase(it);
  }

  /// Arrays of `length` idle now (for tests and debug views).
  static std::size_t IdleCount(std::size_t length) {
    State& s = Get();
    std::lock_guard lock(s.lock);
    auto it = s.free.find(length);
    return it == s.free.end() ? 0 : it->second.size();
  }

 private:
  struct State {
    std::mutex lock;
    std::map<std::size_t, std::vector<std::unique_ptr<Array>>> free;  // by length, last in first out
    std::unordered_map<const Array*, std::unique_ptr<Array>> busy;
  };
  static State& Get() {
    static State state;
    return state;
  }
};

}  // namespace skewers

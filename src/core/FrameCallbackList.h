// FrameCallbackList: a multicast list of FrameCallbacks that any thread may change.
//
// The list is an immutable vector behind an atomic shared pointer. Add and Remove build a new
// vector from the one they read and publish it with compare-and-swap, retrying when another
// thread published first, so concurrent changes never lose an entry and never block. Invoke
// reads one vector and calls it: a callback added or removed while the list runs takes effect
// from the next Invoke (a removed one is still called in the run that was under way).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "core/FrameCallback.h"

namespace skewers {

class FrameCallbackList {
 public:
  FrameCallbackList() = default;
  FrameCallbackList(const FrameCallbackList&) = delete;
  FrameCallbackList& operator=(const FrameCallbackList&) = delete;
  /// Takes over `other`'s callbacks (used when run-wide state starts afresh).
  FrameCallbackList(FrameCallbackList&& other) noexcept : list_(other.list_.load()) {}
  FrameCallbackList& operator=(FrameCallbackList&& other) noexcept {
    list_.store(other.list_.load());
    return *this;
  }

  /// Appends `callback` (an empty one is ignored). The same callback may be added twice; it
  /// then runs twice. Thread-safe.
  void Add(const FrameCallback& callback) {
    if (!callback) return;
    std::shared_ptr<const List> seen = list_.load();
    std::shared_ptr<const List> next;
    do {
      auto grown = seen ? std::make_shared<List>(*seen) : std::make_shared<List>();
      grown->push_back(callback);
      next = std::move(grown);
    } while (!list_.compare_exchange_weak(seen, next));
  }

  /// Removes the last occurrence of `callback`; false when it is not in the list.
  /// Thread-safe.
  bool Remove(const FrameCallback& callback) {
    std::shared_ptr<const List> seen = list_.load();
    std::shared_ptr<const List> next;
    do {
      if (!seen) return false;
      std::size_t at = seen->size();
      for (std::size_t i = seen->size(); i-- > 0;)
        if ((*seen)[i] == callback) {
          at = i;
          break;
        }
      if (at == seen->size()) return false;
      if (seen->size() == 1) {
        next = nullptr;
      } else {
        auto shrunk = std::make_shared<List>(*seen);
        shrunk->erase(shrunk->begin() + static_cast<std::ptrdiff_t>(at));
        next = std::move(shrunk);
      }
    } while (!list_.compare_exchange_weak(seen, next));
    return true;
  }

  /// Calls every callback in the order they were added; does nothing when the list is empty.
  /// Main thread. A callback that throws stops the run and the error reaches the caller.
  void Invoke() const {
    const std::shared_ptr<const List> list = list_.load();
    if (!list) return;
    for (const FrameCallback& callback : *list) callback();
  }

  /// Number of entries (a callback added twice counts twice).
  std::size_t Count() const {
    const std::shared_ptr<const List> list = list_.load();
    return list ? list->size() : 0;
  }
  bool Contains(const FrameCallback& callback) const {
    const std::shared_ptr<const List> list = list_.load();
    if (!list) return false;
    for (const FrameCallback& c : *list)
      if (c == callback) return true;
    return false;
  }

 private:
  using List = std::vector<FrameCallback>;
  std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace skewers

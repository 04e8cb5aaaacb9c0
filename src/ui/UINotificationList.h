// UINotificationList: one of a window's four notification lists — callbacks without arguments,
// called in the order they were added.
//
// Each callback may name an owner (the screen component that added it), so that a component
// leaving its window takes exactly its own callbacks away. A list is made holding one callback
// that does nothing, so it is never empty.
//
// Calling the list walks a snapshot: a callback may add or remove callbacks, or destroy a
// component, without disturbing the walk. A callback removed during the walk is skipped when the
// walk has not reached it yet; one added during the walk is called from the next walk on. An
// error raised by a callback ends the walk and reaches the caller; the callbacks after it are not
// called.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace skewers {

class UINotificationList {
 public:
  using Callback = std::function<void()>;

  /// A list holding one callback that does nothing.
  UINotificationList() { Add([] {}); }

  /// Appends `callback`; `owner` (may be null) identifies it for RemoveOwner.
  void Add(Callback callback, const void* owner = nullptr) {
    entries_.push_back(std::make_shared<Entry>(Entry{owner, std::move(callback), false}));
  }
  /// Removes every callback added with `owner` (not null).
  void RemoveOwner(const void* owner) {
    if (!owner) return;
    std::erase_if(entries_, [owner](const std::shared_ptr<Entry>& e) {
      if (e->owner != owner) return false;
      e->removed = true;
      return true;
    });
  }
  /// Calls every callback in order (see the header for changes during the walk).
  void Invoke() const {
    const auto snapshot = entries_;
    for (const auto& e : snapshot)
      if (!e->removed && e->callback) e->callback();
  }
  std::size_t size() const { return entries_.size(); }
  /// How many callbacks `owner` added.
  std::size_t CountOf(const void* owner) const {
    std::size_t n = 0;
    for (const auto& e : entries_) n += e->owner == owner ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    const void* owner;
    Callback callback;
    bool removed;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace skewers

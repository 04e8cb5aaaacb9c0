// BetterList<T>: a growable list over a public array, for code that wants to reach the storage.
//
// `buffer` is the storage (absent until the first add, possibly longer than the content) and
// `size` the number of slots in use, always at the front. The storage is shared, as an array
// reference is: ToArray hands out the list's own storage, not a copy.
//
// Main thread only. Reading or writing a position outside 0 .. size-1 is the caller's error
// (asserted in debug builds).
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace skewers {

template <class T>
class BetterList {
 public:
  /// Greater than 0 when `left` belongs after `right`.
  using CompareFunc = std::function<std::int32_t(const T& left, const T& right)>;

  /// The storage; absent (null) until the first add and after Release.
  std::shared_ptr<std::vector<T>> buffer;
  /// Slots in use, at the front of `buffer`.
  std::int32_t size = 0;

  T& operator[](std::int32_t i) {
    assert(i >= 0 && i < size && "BetterList: index outside the used slots");
    return (*buffer)[static_cast<std::size_t>(i)];
  }
  const T& operator[](std::int32_t i) const {
    assert(i >= 0 && i < size && "BetterList: index outside the used slots");
    return (*buffer)[static_cast<std::size_t>(i)];
  }

  /// Appends `item`, growing the storage when it is absent or full.
  void Add(T item) {
    if (!buffer || size == Length()) AllocateMore();
    (*buffer)[static_cast<std::size_t>(size++)] = std::move(item);
  }

  /// Inserts `item` at `index` (0 <= index < size), moving the later slots one place up; any
  /// other index appends.
  void Insert(std::int32_t index, T item) {
    if (!buffer || size == Length()) AllocateMore();
    if (index < 0 || index >= size) {
      (*buffer)[static_cast<std::size_t>(size++)] = std::move(item);
      return;
    }
    auto& b = *buffer;
    for (std::int32_t i = size; i > index; --i) b[static_cast<std::size_t>(i)] = std::move(b[static_cast<std::size_t>(i - 1)]);
    b[static_cast<std::size_t>(index)] = std::move(item);
    ++size;
  }

  bool Contains(const T& item) const { return IndexOf(item) >= 0; }

  /// Position of the first element equal to `item`, or -1.
  std::int32_t IndexOf(const T& item) const {
    for (std::int32_t i = 0; i < size; ++i)
      if ((*buffer)[static_cast<std::size_t>(i)] == item) return i;
    return -1;
  }

  /// Removes the first element equal to `item`; false when there is none.
  bool Remove(const T& item) {
    const std::int32_t i = IndexOf(item);
    if (i < 0) return false;
    RemoveAt(i);
    return true;
  }

  /// Removes the element at `index`, moving the later ones down and clearing the freed last
  /// slot; an index outside 0 .. size-1 does nothing.
  void RemoveAt(std::int32_t index) {
    if (!buffer || index < 0 || index >= size) return;
    auto& b = *buffer;
    --size;
    for (std::int32_t i = index; i < size; ++i) b[static_cast<std::size_t>(i)] = std::move(b[static_cast<std::size_t>(i + 1)]);
    b[static_cast<std::size_t>(size)] = T{};
  }

  /// Removes and gives the last element, clearing its slot; the default value when empty.
  T Pop() {
    if (!buffer || size == 0) return T{};
    T& slot = (*buffer)[static_cast<std::size_t>(--size)];
    T item = std::move(slot);
    slot = T{};
    return item;
  }

  /// No slot in use; the storage and its contents stay.
  void Clear() { size = 0; }

  /// No slot in use and no storage.
  void Release() {
    size = 0;
    buffer.reset();
  }

  /// Storage of exactly `size` slots (none when empty).
  void Trim() {
    if (size == 0) {
      buffer.reset();
      return;
    }
    if (size < Length()) {
      auto trimmed = std::make_shared<std::vector<T>>();
      trimmed->reserve(static_cast<std::size_t>(size));
      for (std::int32_t i = 0; i < size; ++i) trimmed->push_back(std::move((*buffer)[static_cast<std::size_t>(i)]));
      buffer = std::move(trimmed);
    }
  }

  /// New storage of twice the length, at least 32 slots, holding the used slots.
  void AllocateMore() {
    const std::int32_t length = buffer ? std::max<std::int32_t>(Length() * 2, 32) : 32;
    auto grown = std::make_shared<std::vector<T>>(static_cast<std::size_t>(length));
    for (std::int32_t i = 0; i < size; ++i) (*grown)[static_cast<std::size_t>(i)] = std::move((*buffer)[static_cast<std::size_t>(i)]);
    buffer = std::move(grown);
  }

  /// Trims, then gives the storage itself, shared with the list (null when empty).
  std::shared_ptr<std::vector<T>> ToArray() {
    Trim();
    return buffer;
  }

  /// Stable exchange sort. Each pass swaps every adjacent pair that `comparer` says is out of
  /// order; until a pass makes its first swap, the next pass's start follows the walk, so the
  /// sorted front is not walked again.
  void Sort(const CompareFunc& comparer) {
    if (!buffer) return;
    auto& b = *buffer;
    std::int32_t start = 0;
    const std::int32_t last = size - 1;
    bool changed = true;
    while (changed) {
      changed = false;
      for (std::int32_t i = start; i < last; ++i) {
        auto& left = b[static_cast<std::size_t>(i)];
        auto& right = b[static_cast<std::size_t>(i + 1)];
        if (comparer(left, right) > 0) {
          std::swap(left, right);
          changed = true;
        } else if (!changed) {
          start = i == 0 ? 0 : i - 1;
        }
      }
    }
  }

  /// Walks the used slots from the front; `size` is read afresh at each step, so removing the
  /// current element during the walk skips the one after it, as with an index loop.
  class Iterator {
   public:
    T& operator*() const { return (*list_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(std::default_sentinel_t) const { return index_ >= list_->size; }

   private:
    friend class BetterList;
    explicit Iterator(BetterList* list) : list_(list) {}
    BetterList* list_;
    std::int32_t index_ = 0;
  };
  Iterator begin() { return Iterator(this); }
  std::default_sentinel_t end() { return {}; }

 private:
  std::int32_t Length() const { return buffer ? static_cast<std::int32_t>(buffer->size()) : 0; }
};

}  // namespace skewers

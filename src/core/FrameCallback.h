// FrameCallback: a no-argument callback with an identity, for the registry's per-frame and
// per-physics-step lists (Game::onUpdate, Game::onFixedUpdate).
//
// A list removes "that callback", so a callback must be comparable. A std::function is not;
// a FrameCallback is: copies of one FrameCallback compare equal, and two made separately
// never do, even from the same function. The owner keeps the FrameCallback it added and hands
// the same one back to remove it:
//
//   tick_ = FrameCallback([this] { Tick(); });
//   Game::onUpdate().Add(tick_);   ...   Game::onUpdate().Remove(tick_);
//
// Copies share the wrapped function (immutable once made), so a copy may be taken and called
// on any thread; the lists call it on the main thread only.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace skewers {

class FrameCallback {
 public:
  /// An empty callback: calling it does nothing; lists ignore it.
  FrameCallback() = default;
  /// A callback with a new identity. An empty `fn` makes an empty callback.
  explicit FrameCallback(std::function<void()> fn) {
    if (fn) fn_ = std::make_shared<const std::function<void()>>(std::move(fn));
  }

  void operator()() const {
    if (fn_) (*fn_)();
  }
  explicit operator bool() const { return fn_ != nullptr; }

  /// True when both are copies of one callback (or both are empty).
  friend bool operator==(const FrameCallback& a, const FrameCallback& b) { return a.fn_ == b.fn_; }

 private:
  std::shared_ptr<const std::function<void()>> fn_;
};

}  // namespace skewers

// AsyncOperationHandle: one operation of the addressable asset system (a load, an instantiation,
// a catalog lookup), watched by whoever holds a copy of the handle.
//
//   AsyncOperationHandle<std::shared_ptr<Template>> h = Addressables::LoadAsset<Template>("Level/1");
//   h.OnCompleted([h] { if (h.Status() == AsyncOperationStatus::Succeeded) Use(h.Result()); });
//
// A handle completes once, as succeeded (with its result) or failed (with an error text and an
// empty result); completion callbacks run on the main thread in the order they were added, at
// once when the handle has already completed. A failed operation never throws: the holder reads
// its status or its error text. Copies share one operation; a default handle is not valid.
//
// Supports: typed results (any default-constructible type: an asset's shared pointer, a handle to
// a scene object, a size in bytes, a list of locations), an untyped view (AsyncOperationHandle<>)
// for waiting on handles of mixed types, progress 0 or 1, a debug name, Release (the handle
// becomes invalid; its callbacks that have not run never run). Does not support: partial
// progress, cancellation, blocking waits (WaitForCompletion).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace skewers {

enum class AsyncOperationStatus { None, Succeeded, Failed };

namespace detail {
struct AsyncOperationStateBase {
  virtual ~AsyncOperationStateBase() = default;
  AsyncOperationStatus status = AsyncOperationStatus::None;
  std::string error;
  std::string debugName;
  bool released = false;
  std::vector<std::function<void()>> callbacks;

  void Finish(AsyncOperationStatus s, std::string message) {
    if (status != AsyncOperationStatus::None || released) return;
    status = s;
    error = std::move(message);
    auto run = std::move(callbacks);
    callbacks.clear();
    for (auto& fn : run)
      if (!released) fn();
  }
};
template <class R>
struct AsyncOperationState : AsyncOperationStateBase {
  R result{};
};
}  // namespace detail

template <class R = void>
class AsyncOperationHandle;

/// The untyped view of any handle: its state, not its result.
template <>
class AsyncOperationHandle<void> {
 public:
  AsyncOperationHandle() = default;

  /// False for a default handle and after Release.
  bool IsValid() const { return state_ && !state_->released; }
  /// True once the operation completed (succeeded or failed).
  bool IsDone() const { return state_ && state_->status != AsyncOperationStatus::None; }
  AsyncOperationStatus Status() const { return state_ ? state_->status : AsyncOperationStatus::None; }
  /// 0 while running, 1 once done.
  float PercentComplete() const { return IsDone() ? 1.0f : 0.0f; }
  /// Why a failed operation failed; empty otherwise.
  const std::string& OperationException() const {
    static const std::string kNone;
    return state_ ? state_->error : kNone;
  }
  /// What the operation is about ("LoadAsset(Level/1)"), for messages.
  const std::string& DebugName() const {
    static const std::string kNone;
    return state_ ? state_->debugName : kNone;
  }
  /// Calls `fn` once the operation completes (at once if it has). A released or default handle
  /// never calls it.
  void OnCompleted(std::function<void()> fn) const {
    if (!IsValid()) return;
    if (IsDone()) fn();
    else state_->callbacks.push_back(std::move(fn));
  }
  /// Forgets the callbacks that have not run and makes every copy invalid.
  void Release() const {
    if (!state_) return;
    state_->released = true;
    state_->callbacks.clear();
  }

  /// Same operation.
  friend bool operator==(const AsyncOperationHandle& a, const AsyncOperationHandle& b) { return a.state_ == b.state_; }

 protected:
  explicit AsyncOperationHandle(std::shared_ptr<detail::AsyncOperationStateBase> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::AsyncOperationStateBase> state_;
};

/// A handle whose result is an R.
template <class R>
class AsyncOperationHandle : public AsyncOperationHandle<void> {
 public:
  AsyncOperationHandle() = default;

  /// A running operation, completed later with Succeed or Fail.
  static AsyncOperationHandle Start(std::string debugName) {
    auto s = std::make_shared<detail::AsyncOperationState<R>>();
    s->debugName = std::move(debugName);
    return AsyncOperationHandle(std::move(s));
  }
  /// An operation that already failed with `error`.
  static AsyncOperationHandle Failed(std::string debugName, std::string error) {
    AsyncOperationHandle h = Start(std::move(debugName));
    h.Fail(std::move(error));
    return h;
  }
  /// An operation that already succeeded with `result`.
  static AsyncOperationHandle Succeeded(std::string debugName, R result) {
    AsyncOperationHandle h = Start(std::move(debugName));
    h.Succeed(std::move(result));
    return h;
  }

  /// The result once succeeded; an empty R while running, after a failure or after Release.
  const R& Result() const {
    static const R kEmpty{};
    auto* s = Typed();
    return s && !s->released && s->status == AsyncOperationStatus::Succeeded ? s->result : kEmpty;
  }

  /// Completes the operation with `result` (only the first completion counts).
  void Succeed(R result) const {
    auto* s = Typed();
    if (!s || s->status != AsyncOperationStatus::None || s->released) return;
    s->result = std::move(result);
    s->Finish(AsyncOperationStatus::Succeeded, {});
  }
  /// Completes the operation as failed (only the first completion counts).
  void Fail(std::string error) const {
    if (state_) state_->Finish(AsyncOperationStatus::Failed, std::move(error));
  }

 private:
  explicit AsyncOperationHandle(std::shared_ptr<detail::AsyncOperationState<R>> s) : AsyncOperationHandle<void>(std::move(s)) {}
  detail::AsyncOperationState<R>* Typed() const { return static_cast<detail::AsyncOperationState<R>*>(state_.get()); }
};

}  // namespace skewers

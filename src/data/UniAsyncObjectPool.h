// UniAsyncObjectPool<T>: a pool of instances made by an awaitable factory, typically scene objects
// (Ref<GameObject>) or components (Ref<SomeComponent>) loaded from templates.
//
// Idle instances wait in a first-in first-out queue. By default an instance's scene object is
// activated when it is rented and deactivated when it comes back, and destroyed when the pool
// lets it go (Shrink, Clear, Dispose); an instance that is neither a scene object nor a component
// is left alone by those three steps. Callers add their own callbacks: on renting theirs run
// before the default one, on returning after it.
//
// Ownership: idle scene objects stay owned by their scene; the pool holds handles. The pool may be
// destroyed while a rent or a preload waits for the factory: the waiting routine then ends
// without touching the pool (its task completes as canceled).
//
// Main thread only; the waits resume in the frame loop.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/ArgumentException.h"
#include "platform/scene/GameObject.h"
#include "platform/tasks/Task.h"

namespace skewers {

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {
  using Target = U;
};

/// The scene object of an instance: the object itself, or the one a component is attached to;
/// null for anything else (or a handle that reads empty).
template <class T>
GameObject* SceneObjectOf(const T& instance) {
  if constexpr (IsRef<T>::value) {
    using U = typename IsRef<T>::Target;
    if constexpr (std::is_base_of_v<GameObject, U>) return instance.Get();
    else if constexpr (std::is_base_of_v<Component, U>) return instance ? &instance->gameObject() : nullptr;
    else return nullptr;
  } else {
    return nullptr;
  }
}

/// True when the instance is none: an empty or dead handle, a null pointer. Values of other
/// types (numbers, records) are never none.
template <class T>
bool IsNone(const T& instance) {
  if constexpr ((std::is_class_v<T> || std::is_pointer_v<T>) && std::is_constructible_v<bool, const T&>)
    return !static_cast<bool>(instance);
  else
    return false;
}
}  // namespace detail

template <class T>
class UniAsyncObjectPool {
 public:
  using Factory = std::function<Task<T>()>;
  using Callback = std::function<void(T&)>;

  /// The factory that makes new instances; set it, or clear it, at any time.
  Factory createInstanceAsync;
  /// Run, in order, on every instance handed out.
  std::vector<Callback> OnBeforeRent;
  /// Run, in order, on every instance handed back.
  std::vector<Callback> OnBeforeReturn;

  /// A pool over `createInstanceAsync`. With `useDefaultBeforeAction`, renting activates the
  /// instance's scene object after `onBeforeRent`, and returning deactivates it before
  /// `onBeforeReturn`.
  explicit UniAsyncObjectPool(Factory createInstanceAsync_, bool useDefaultBeforeAction = true,
                              Callback onBeforeRent = nullptr, Callback onBeforeReturn = nullptr)
      : createInstanceAsync(std::move(createInstanceAsync_)) {
    if (useDefaultBeforeAction) OnBeforeReturn.push_back([this](T& i) { defaultOnBeforeReturn(i); });
    if (onBeforeRent) OnBeforeRent.push_back(std::move(onBeforeRent));
    if (onBeforeReturn) OnBeforeReturn.push_back(std::move(onBeforeReturn));
    if (useDefaultBeforeAction) OnBeforeRent.push_back([this](T& i) { defaultOnBeforeRent(i); });
  }
  UniAsyncObjectPool(const UniAsyncObjectPool&) = delete;
  UniAsyncObjectPool& operator=(const UniAsyncObjectPool&) = delete;
  /// Does not dispose (idle scene objects stay in their scene); ends waiting rents and preloads.
  virtual ~UniAsyncObjectPool() { *alive_ = false; }

  /// The most idle instances the pool holds: the largest signed 32-bit value.
  std::int32_t MaxPoolCount() const { return 2147483647; }
  /// Idle instances now (0 while there is no queue).
  std::int32_t Count() const { return q_ ? static_cast<std::int32_t>(q_->size()) : 0; }
  bool isDisposed() const { return isDisposed_; }

  /// The oldest idle instance, or a new one from the factory; OnBeforeRent has run on it. Fails
  /// with "ObjectPool was already disposed." after disposal and "createInstanceAsync != null"
  /// when a new instance is needed and there is no factory.
  Task<T> RentAsync() {
    ThrowIfDisposed();
    if (!q_) q_.emplace();
    if (!q_->empty()) {
      T instance = std::move(q_->front());
      q_->pop_front();
      Run(OnBeforeRent, instance);
      co_return instance;
    }
    if (!createInstanceAsync) throw std::logic_error("createInstanceAsync != null");
    auto alive = alive_;
    // The factory runs from a copy in this routine's frame: a factory that is a coroutine lambda
    // keeps its captures in the callable, which must outlive the pool and a reassignment.
    const Factory factory = createInstanceAsync;
    T instance = co_await factory();
    if (!*alive) throw OperationCanceledException();
    Run(OnBeforeRent, instance);
    co_return instance;
  }

  /// Runs OnBeforeReturn on `instance` and queues it as idle. Fails with "ObjectPool was already
  /// disposed." after disposal, an ArgumentException naming "instance" when it is none, and
  /// "Reached Max PoolSize" when the pool is full.
  void Return(T instance) {
    ThrowIfDisposed();
    if (detail::IsNone(instance)) throw ArgumentException("Value cannot be null.", "instance");
    if (!q_) q_.emplace();
    if (Count() + 1 == MaxPoolCount()) throw std::logic_error("Reached Max PoolSize");
    Run(OnBeforeReturn, instance);
    q_->push_back(std::move(instance));
  }

  /// Lets go of the oldest idle instances until no more than max(minSize, instanceCountRatio
  /// (clamped to 0..1) times the idle count) are left; each is given to OnBeforeRent first when
  /// `callOnBeforeRent`, then to OnClear.
  void Shrink(float instanceCountRatio, std::int32_t minSize, bool callOnBeforeRent = false) {
    if (!q_) return;
    const float ratio = std::clamp(instanceCountRatio, 0.0f, 1.0f);
    const std::int32_t target = std::max(minSize, static_cast<std::int32_t>(static_cast<float>(Count()) * ratio));
    while (Count() > target) LetGoOldest(callOnBeforeRent);
  }

  /// Lets go of every idle instance, as Shrink does.
  void Clear(bool callOnBeforeRent = false) {
    if (!q_) return;
    while (Count() > 0) LetGoOldest(callOnBeforeRent);
  }

  /// Fills the pool up to `preloadCount` idle instances, making at most `threshold` at a time.
  /// Cancels the preload already running, if any. A `threshold` of 0 or less ends at once.
  Task<> PreloadAsync(std::int32_t preloadCount, std::int32_t threshold) {
    if (!q_) q_.emplace();  // a deque grows in blocks: no room to make in advance
    if (cts_) cts_->Cancel();
    cts_.emplace();
    co_await PreloadCore(preloadCount, threshold, cts_->Token());
  }

  /// The worker of PreloadAsync: batches of factory calls, each new instance returned into the
  /// pool, until the pool holds `preloadCount`, cancellation is requested, or a batch fails.
  Task<> PreloadCore(std::int32_t preloadCount, std::int32_t threshold, CancellationToken cancellationToken) {
    auto alive = alive_;
    while (true) {
      if (Count() >= preloadCount || cancellationToken.IsCancellationRequested()) break;
      const std::int32_t batch = std::min(preloadCount - Count(), threshold);
      if (batch <= 0) break;
      std::vector<Task<>> loads;
      for (std::int32_t i = 0; i < batch; ++i) {
        if (!createInstanceAsync) throw std::logic_error("createInstanceAsync != null");
        loads.push_back(LoadOne(alive));
      }
      co_await WaitUntil([&loads] {
        return std::all_of(loads.begin(), loads.end(), [](const Task<>& t) { return t.IsCompleted(); });
      });
      if (!*alive) co_return;
      const bool failed = std::any_of(loads.begin(), loads.end(), [](const Task<>& t) { return !t.IsCompletedSuccessfully(); });
      if (failed) break;
    }
  }

  /// Disposes the pool: its idle instances are let go, and renting or returning fails from now
  /// on. A preload still running is not canceled; its next Return fails.
  virtual void Dispose() { Dispose(true); }

 protected:
  /// Activates the instance's scene object.
  virtual void defaultOnBeforeRent(T& instance) {
    if (GameObject* go = detail::SceneObjectOf(instance)) go->SetActive(true);
  }
  /// Deactivates the instance's scene object.
  virtual void defaultOnBeforeReturn(T& instance) {
    if (GameObject* go = detail::SceneObjectOf(instance)) go->SetActive(false);
  }
  /// Destroys the instance's scene object (at the end of the frame).
  virtual void OnClear(T& instance) {
    if (GameObject* go = detail::SceneObjectOf(instance)) Object::Destroy(go);
  }
  virtual void Dispose(bool disposing) {
    if (isDisposed_) return;
    if (disposing) Clear(false);
    isDisposed_ = true;
  }

 private:
  void ThrowIfDisposed() const {
    if (isDisposed_) throw std::logic_error("ObjectPool was already disposed.");
  }
  static void Run(const std::vector<Callback>& callbacks, T& instance) {
    if (callbacks.empty()) return;
    const std::vector<Callback> copy = callbacks;  // a callback may add or remove callbacks
    for (const Callback& c : copy)
      if (c) c(instance);
  }
  void LetGoOldest(bool callOnBeforeRent) {
    T instance = std::move(q_->front());
    q_->pop_front();
    if (callOnBeforeRent) Run(OnBeforeRent, instance);
    OnClear(instance);
  }
  Task<> LoadOne(std::shared_ptr<bool> alive) {
    const Factory factory = createInstanceAsync;  // as in RentAsync: the callable must outlive the call
    T instance = co_await factory();
    if (!*alive) co_return;
    Return(std::move(instance));
  }

  bool isDisposed_ = false;
  std::optional<std::deque<T>> q_;
  std::optional<CancellationTokenSource> cts_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace skewers

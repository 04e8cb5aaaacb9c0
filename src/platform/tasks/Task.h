// The async task library: C++20 coroutines that read like the engine's async methods.
//
//   Task<int> CountDown(...) { co_await Delay(2000); co_return 3; }
//
// - Eager: calling a routine runs it synchronously up to its first suspension.
// - Awaitables: Delay (milliseconds of game time on the frame clock), NextFrame, DelayFrame,
//   WaitUntil, WhenAll, CompletionSource, CancellationToken.
// - Continuations resume in the engine's continuation phase (after Update) of a later frame;
//   awaiting a task resumes the awaiter right when that task completes.
// - Dropping a Task detaches it: the routine goes on to its end; its frame frees itself.
// - A lambda routine's captures live in the lambda object, not in the routine's frame: keep the
//   lambda alive while the routine runs (name it), or pass what the routine needs as
//   parameters, which the frame copies. `[&] () -> Task<> {...}()` reads freed memory after
//   its first suspension.
// - A member routine of a component is bound to it (the promise sees the object): if the
//   component or its object is destroyed while the routine waits, the routine is ended, never
//   resumed. Other routines bind explicitly with `co_await BindTo(component)`.
// - An error thrown inside a routine ends it and is stored in its task; awaiting the task
//   rethrows it. A faulted task that nobody observed is logged as an unobserved task error
//   when its last handle goes. A routine ended by its owner's destruction, or one that threw
//   OperationCanceledException, completes as canceled; awaiting it throws that exception.
//
// Main thread only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/tasks/TaskScheduler.h"
#include "platform/tasks/Time.h"

namespace skewers {

/// Thrown by an awaited wait or task that was canceled.
class OperationCanceledException : public std::runtime_error {
 public:
  OperationCanceledException() : std::runtime_error("The operation was canceled.") {}
};

enum class TaskStatus { Pending, Succeeded, Faulted, Canceled };

// ---------------------------------------------------------------------------------------
// [SECTION] Cancellation
// ---------------------------------------------------------------------------------------

namespace detail {
struct CancelState {
  bool canceled = false;
  int nextId = 1;
  std::vector<std::pair<int, std::function<void()>>> callbacks;
};
}  // namespace detail

/// Observes a CancellationTokenSource. A default token is never canceled.
class CancellationToken {
 public:
  CancellationToken() = default;
  bool IsCancellationRequested() const { return state_ && state_->canceled; }
  bool CanBeCanceled() const { return state_ != nullptr; }
  void ThrowIfCancellationRequested() const {
    if (IsCancellationRequested()) throw OperationCanceledException();
  }
  /// Calls `fn` when cancellation is requested (at once if it already was). Returns an id for
  /// Unregister, 0 when `fn` already ran or the token cannot be canceled.
  int Register(std::function<void()> fn) const {
    if (!state_) return 0;
    if (state_->canceled) {
      fn();
      return 0;
    }
    int id = state_->nextId++;
    state_->callbacks.emplace_back(id, std::move(fn));
    return id;
  }
  void Unregister(int id) const {
    if (!state_ || id == 0) return;
    std::erase_if(state_->callbacks, [id](auto& c) { return c.first == id; });
  }

 private:
  friend class CancellationTokenSource;
  explicit CancellationToken(std::shared_ptr<detail::CancelState> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::CancelState> state_;
};

class CancellationTokenSource {
 public:
  CancellationTokenSource() : state_(std::make_shared<detail::CancelState>()) {}
  CancellationToken Token() const { return CancellationToken(state_); }
  bool IsCancellationRequested() const { return state_->canceled; }
  /// Requests cancellation: every registered callback runs once, in registration order.
  void Cancel() {
    if (state_->canceled) return;
    state_->canceled = true;
    auto callbacks = std::move(state_->callbacks);
    state_->callbacks.clear();
    for (auto& [id, fn] : callbacks) fn();
  }

 private:
  std::shared_ptr<detail::CancelState> state_;
};

// ---------------------------------------------------------------------------------------
// [SECTION] Task state
// ---------------------------------------------------------------------------------------

namespace detail {

void LogUnobservedTaskError(const std::exception_ptr& error);

struct TaskStateBase {
  TaskStatus status = TaskStatus::Pending;
  std::exception_ptr error;
  bool observed = false;
  std::vector<std::function<void()>> continuations;

  TaskStateBase() = default;
  TaskStateBase(const TaskStateBase&) = delete;
  TaskStateBase& operator=(const TaskStateBase&) = delete;
  ~TaskStateBase() {
    if (status == TaskStatus::Faulted && !observed) LogUnobservedTaskError(error);
  }
  /// Runs the continuations now (normal completion) or in the next continuation phase
  /// (completion from inside a destruction).
  void RunContinuations(bool deferred) {
    auto list = std::move(continuations);
    continuations.clear();
    for (auto& fn : list) {
      if (deferred) Defer(std::move(fn));
      else fn();
    }
  }
  void Fail(std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const OperationCanceledException&) {
      status = TaskStatus::Canceled;
    } catch (...) {
      status = TaskStatus::Faulted;
      error = std::move(e);
    }
  }
  /// For await_resume: marks the outcome as seen and throws it when it is not a success.
  void ThrowIfFailed() {
    observed = true;
    if (status == TaskStatus::Faulted) std::rethrow_exception(error);
    if (status == TaskStatus::Canceled) throw OperationCanceledException();
  }
};

template <class T>
struct TaskState : TaskStateBase {
  std::optional<T> value;
};
template <>
struct TaskState<void> : TaskStateBase {};

/// The part of every routine's promise the awaitables need.
struct PromiseBase {
  RoutineId id;
};

template <class T> struct TaskPromise;

}  // namespace detail

// ---------------------------------------------------------------------------------------
// [SECTION] Task
// ---------------------------------------------------------------------------------------

/// The result of a routine, or of a completion source. Copies share one state.
template <class T = void>
class Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using State = detail::TaskState<T>;

  /// An already completed task (with a default value for non-void T).
  Task() : state_(std::make_shared<State>()) {
    state_->status = TaskStatus::Succeeded;
    if constexpr (!std::is_void_v<T>) state_->value.emplace();
  }
  explicit Task(std::shared_ptr<State> s) : state_(std::move(s)) {}

  static Task CompletedTask() { return Task(); }
  template <class U = T>
    requires(!std::is_void_v<U>)
  static Task FromResult(U value) {
    auto s = std::make_shared<State>();
    s->status = TaskStatus::Succeeded;
    s->value.emplace(std::move(value));
    return Task(std::move(s));
  }
  static Task FromException(std::exception_ptr e) {
    auto s = std::make_shared<State>();
    s->Fail(std::move(e));
    return Task(std::move(s));
  }
  static Task FromCanceled() {
    auto s = std::make_shared<State>();
    s->status = TaskStatus::Canceled;
    return Task(std::move(s));
  }

  TaskStatus Status() const { return state_->status; }
  bool IsCompleted() const { return state_->status != TaskStatus::Pending; }
  bool IsCompletedSuccessfully() const { return state_->status == TaskStatus::Succeeded; }
  bool IsFaulted() const { return state_->status == TaskStatus::Faulted; }
  bool IsCanceled() const { return state_->status == TaskStatus::Canceled; }
  /// The stored error (marks it observed); null unless faulted.
  std::exception_ptr Exception() const {
    state_->observed = true;
    return state_->error;
  }
  /// The result of a completed task; rethrows its error or cancellation. Never blocks: calling
  /// it on a pending task throws std::logic_error.
  decltype(auto) Result() const {
    if (!IsCompleted()) throw std::logic_error("Task.Result: the task has not completed");
    state_->ThrowIfFailed();
    if constexpr (!std::is_void_v<T>) return static_cast<const T&>(*state_->value);
  }

  struct Awaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return state->status != TaskStatus::Pending; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      const detail::RoutineId id = h.promise().id;
      const std::uint64_t serial = detail::BeginWait(id);
      state->continuations.emplace_back([id, serial] { detail::Resume(id, serial); });
    }
    T await_resume() {
      state->ThrowIfFailed();
      if constexpr (!std::is_void_v<T>) return *state->value;
    }
  };
  Awaiter operator co_await() const { return Awaiter{state_}; }

  /// Calls `fn` once the task completes (at once if it has); `fn` runs on the main thread.
  void OnCompleted(std::function<void()> fn) const {
    if (IsCompleted()) fn();
    else state_->continuations.push_back(std::move(fn));
  }

 private:
  std::shared_ptr<State> state_;
};

namespace detail {

struct FinalAwaiter {
  std::shared_ptr<TaskStateBase> state;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    // Free the frame first, then wake whoever waits: the awaiter may drop its last handle.
    std::shared_ptr<TaskStateBase> s = std::move(h.promise().state);
    h.destroy();
    s->RunContinuations(false);
  }
  void await_resume() const noexcept {}
};

// A routine's first argument is its object when it is a member routine. Overloads on
// pointers pick the owner one only for a complete type derived from TaskOwner (a component),
// so a lambda's closure (incomplete while its body compiles) or any other argument binds
// nothing.
inline void BindIfOwner(RoutineId id, const TaskOwner* c) { BindRoutine(id, const_cast<TaskOwner&>(*c)); }
inline void BindIfOwner(RoutineId, const volatile void*) {}
template <class F, class... Rest>
void BindToFirst(RoutineId id, F& first, Rest&...) {
  BindIfOwner(id, std::addressof(first));
}

template <class T>
struct TaskPromiseBase : PromiseBase {
  std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();

  TaskPromiseBase() { id = AllocateRoutine(std::coroutine_handle<TaskPromise<T>>::from_promise(Self())); }
  ~TaskPromiseBase() {
    ReleaseRoutine(id);
    if (state && state->status == TaskStatus::Pending) {
      // Ended before completing (its owner was destroyed, or the engine shut down).
      state->status = TaskStatus::Canceled;
      state->RunContinuations(true);
    }
  }
  TaskPromise<T>& Self() { return static_cast<TaskPromise<T>&>(*this); }

  Task<T> get_return_object() { return Task<T>(state); }
  std::suspend_never initial_suspend() noexcept { return {}; }
  FinalAwaiter final_suspend() noexcept { return FinalAwaiter{state}; }
  void unhandled_exception() { state->Fail(std::current_exception()); }
};

template <class T>
struct TaskPromise : TaskPromiseBase<T> {
  /// A member routine of a component receives the component first: bind to it.
  template <class... Args>
  explicit TaskPromise(Args&&... args) {
    if constexpr (sizeof...(Args) > 0) BindToFirst(this->id, args...);
  }
  void return_value(T value) {
    this->state->value.emplace(std::move(value));
    this->state->status = TaskStatus::Succeeded;
  }
};

template <>
struct TaskPromise<void> : TaskPromiseBase<void> {
  template <class... Args>
  explicit TaskPromise(Args&&... args) {
    if constexpr (sizeof...(Args) > 0) BindToFirst(this->id, args...);
  }
  void return_void() { state->status = TaskStatus::Succeeded; }
};

/// Shared body of the scheduled waits: the wake-up path and the cancellation path.
struct WaitBase {
  CancellationToken token;
  RoutineId id;
  int registration = 0;
  bool canceledEarly = false;

  bool CheckCanceled() {
    canceledEarly = token.IsCancellationRequested();
    return canceledEarly;
  }
  void ListenForCancel(std::uint64_t serial) {
    if (!token.CanBeCanceled()) return;
    const RoutineId rid = id;
    registration = token.Register([rid, serial] { WakeCanceled(rid, serial); });
  }
  void Finish() {
    token.Unregister(registration);
    if (canceledEarly || TakeCanceledWake(id)) throw OperationCanceledException();
  }
};

}  // namespace detail

// ---------------------------------------------------------------------------------------
// [SECTION] Awaitables
// ---------------------------------------------------------------------------------------

/// Waits `ms` milliseconds of game time on the frame clock (Time::timeNs). Resumes in the
/// continuation phase of the first frame whose time reaches the due time; 0 or less resumes
/// in the next continuation phase.
struct Delay : detail::WaitBase {
  std::int64_t ms;
  explicit Delay(std::int64_t milliseconds, CancellationToken ct = {}) : WaitBase{std::move(ct)}, ms(milliseconds) {}
  bool await_ready() { return CheckCanceled(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    id = h.promise().id;
    const std::uint64_t serial = detail::BeginWait(id);
    detail::ScheduleAtTime(id, serial, Time::timeNs() + (ms > 0 ? ms : 0) * 1'000'000);
    ListenForCancel(serial);
  }
  void await_resume() { Finish(); }
};

/// Waits `frames` frames: resumes in the continuation phase of frame now + frames.
struct DelayFrame : detail::WaitBase {
  std::int64_t frames;
  explicit DelayFrame(std::int64_t count, CancellationToken ct = {}) : WaitBase{std::move(ct)}, frames(count) {}
  bool await_ready() { return CheckCanceled(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    id = h.promise().id;
    const std::uint64_t serial = detail::BeginWait(id);
    detail::ScheduleAtFrame(id, serial, Time::frameCount() + (frames > 0 ? frames : 1));
    ListenForCancel(serial);
  }
  void await_resume() { Finish(); }
};

/// Resumes in the continuation phase of the next frame.
struct NextFrame : DelayFrame {
  explicit NextFrame(CancellationToken ct = {}) : DelayFrame(1, std::move(ct)) {}
};

/// Resumes in the first continuation phase in which `ready()` is true (checked every frame).
struct WaitUntil : detail::WaitBase {
  std::function<bool()> ready;
  explicit WaitUntil(std::function<bool()> fn, CancellationToken ct = {}) : WaitBase{std::move(ct)}, ready(std::move(fn)) {}
  bool await_ready() { return CheckCanceled() || ready(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    id = h.promise().id;
    const std::uint64_t serial = detail::BeginWait(id);
    detail::ScheduleWhen(id, serial, ready);
    ListenForCancel(serial);
  }
  void await_resume() { Finish(); }
};

/// `co_await BindTo(component)` binds the running routine to `component`, as a member
/// routine is bound automatically. Does not suspend.
struct BindTo {
  TaskOwner& owner;
  bool await_ready() const noexcept { return false; }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) {
    detail::BindRoutine(h.promise().id, owner);
    return false;
  }
  void await_resume() const noexcept {}
};

/// A task completed by hand. Completing it resumes its awaiters at once.
template <class T = void>
class CompletionSource {
 public:
  CompletionSource() : state_(std::make_shared<detail::TaskState<T>>()) {}
  Task<T> GetTask() const { return Task<T>(state_); }

  template <class U = T>
    requires(!std::is_void_v<U>)
  bool TrySetResult(U value) {
    if (state_->status != TaskStatus::Pending) return false;
    state_->value.emplace(std::move(value));
    return Complete(TaskStatus::Succeeded);
  }
  template <class U = T>
    requires std::is_void_v<U>
  bool TrySetResult() {
    if (state_->status != TaskStatus::Pending) return false;
    return Complete(TaskStatus::Succeeded);
  }
  bool TrySetException(std::exception_ptr e) {
    if (state_->status != TaskStatus::Pending) return false;
    state_->Fail(std::move(e));
    state_->RunContinuations(false);
    return true;
  }
  bool TrySetCanceled() {
    if (state_->status != TaskStatus::Pending) return false;
    return Complete(TaskStatus::Canceled);
  }

 private:
  bool Complete(TaskStatus status) {
    state_->status = status;
    state_->RunContinuations(false);
    return true;
  }
  std::shared_ptr<detail::TaskState<T>> state_;
};

/// Completes when every task has completed. Fails with the first error (in list order) when
/// any failed, after all of them finished.
inline Task<> WhenAll(std::vector<Task<>> tasks) {
  std::exception_ptr first;
  for (auto& t : tasks) {
    try {
      co_await t;
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

template <class T>
  requires(!std::is_void_v<T>)
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
  std::vector<T> results;
  std::exception_ptr first;
  for (auto& t : tasks) {
    try {
      results.push_back(co_await t);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
  co_return results;
}

template <class... Ts>
  requires(sizeof...(Ts) > 1)
Task<> WhenAll(Task<Ts>... tasks) {
  std::vector<Task<>> all;
  (all.push_back([](Task<Ts> t) -> Task<> { co_await t; }(tasks)), ...);
  co_await WhenAll(std::move(all));
}

}  // namespace skewers

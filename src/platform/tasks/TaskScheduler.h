// The scheduler under the task library: the table of live routines and the queues of routines
// waiting for a time, a frame or a condition. Due routines resume in the engine's
// continuation phase, right after Update.
//
// Timers live in a priority queue, so a frame costs the number of routines that resume, not
// the number that wait. Every wake-up names the routine by a generation-checked id and the
// serial of the wait it belongs to: a routine that was ended, or that already resumed from
// that wait, is skipped, so stale entries are harmless.
//
// Main thread only, except Post, which any thread may call.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/tasks/TaskOwner.h"

namespace skewers {

class TaskScheduler {
 public:
  /// Resumes every routine that is due. The engine calls it once a frame.
  static void Tick();
  /// Ends every routine still waiting and empties the queues (engine shutdown).
  static void Shutdown();
  /// Runs `fn` on the main thread in the next continuation phase. Thread-safe.
  static void Post(std::function<void()> fn);
  /// Routines that are alive (running or waiting).
  static std::size_t LiveRoutines();
  /// Entries waiting in the timer queue (stale ones included until they are reached).
  static std::size_t PendingTimers();
};

namespace detail {

/// Registers a routine frame; it is running from this moment (routines start eagerly).
RoutineId AllocateRoutine(std::coroutine_handle<> handle);
/// Forgets a routine whose frame is being destroyed.
void ReleaseRoutine(RoutineId id);
/// Binds a routine to its owner: when the owner ends its routines the routine is ended.
void BindRoutine(RoutineId id, TaskOwner& owner);
/// Marks a routine as suspended and returns the serial of the wait it starts.
std::uint64_t BeginWait(RoutineId id);
/// Resumes a routine waiting in wait `serial`: skipped when the routine is gone or already
/// resumed; ended instead when its owner is gone.
void Resume(RoutineId id, std::uint64_t serial);
/// Resumes the routine in the next continuation phase and makes its wait throw a
/// cancellation.
void WakeCanceled(RoutineId id, std::uint64_t serial);
/// True (once) when the routine's last wait ended by cancellation.
bool TakeCanceledWake(RoutineId id);

void ScheduleAtTime(RoutineId id, std::uint64_t serial, std::int64_t dueNs);
void ScheduleAtFrame(RoutineId id, std::uint64_t serial, std::int64_t frame);
void ScheduleWhen(RoutineId id, std::uint64_t serial, std::function<bool()> ready);
/// Runs `fn` in the next continuation phase (main thread).
void Defer(std::function<void()> fn);

}  // namespace detail
}  // namespace skewers

#include "platform/tasks/TaskScheduler.h"

#include <cassert>
#include <mutex>
#include <queue>

#include "platform/base/Debug.h"
#include "platform/tasks/Task.h"
#include "platform/tasks/Time.h"

namespace skewers {
namespace detail {
namespace {

struct RoutineSlot {
  std::coroutine_handle<> handle;
  std::uint32_t generation = 1;
  bool live = false;
  bool running = false;
  bool bound = false;
  bool canceledWake = false;
  bool ownerGone = false;  // bound, and its owner ended its routines while it ran
  std::uint64_t waitSerial = 0;
};

struct Wake {
  RoutineId id;
  std::uint64_t serial;
};

struct TimedWake {
  std::int64_t due;  // nanoseconds of game time, or a frame number
  std::uint64_t order;
  Wake wake;
  bool operator>(const TimedWake& o) const { return due != o.due ? due > o.due : order > o.order; }
};
using WakeHeap = std::priority_queue<TimedWake, std::vector<TimedWake>, std::greater<>>;

struct Conditional {
  Wake wake;
  std::function<bool()> ready;
};

struct Scheduler {
  std::vector<RoutineSlot> slots = std::vector<RoutineSlot>(1);  // slot 0 is never used
  std::vector<std::uint32_t> freeSlots;
  std::size_t live = 0;
  WakeHeap timers;
  WakeHeap frames;
  std::vector<Conditional> conditionals;
  std::vector<std::function<void()>> deferred;
  std::uint64_t order = 0;
  std::mutex postedMutex;
  std::vector<std::function<void()>> posted;
};

Scheduler& S() {
  static Scheduler s;
  return s;
}

RoutineSlot* Find(RoutineId id) {
  auto& slots = S().slots;
  if (id.index == 0 || id.index >= slots.size()) return nullptr;
  RoutineSlot& slot = slots[id.index];
  return slot.live && slot.generation == id.generation ? &slot : nullptr;
}

void DestroyFrame(RoutineSlot& slot) {
  // Destroying the frame runs the promise's destructor, which releases the slot and cancels
  // the routine's task; copy the handle first.
  std::coroutine_handle<> h = slot.handle;
  h.destroy();
}

}  // namespace

RoutineId AllocateRoutine(std::coroutine_handle<> handle) {
  Scheduler& s = S();
  std::uint32_t index;
  if (!s.freeSlots.empty()) {
    index = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(s.slots.size());
    s.slots.emplace_back();
  }
  RoutineSlot& slot = s.slots[index];
  slot.handle = handle;
  slot.live = true;
  slot.running = true;
  slot.bound = false;
  slot.canceledWake = false;
  slot.ownerGone = false;
  ++s.live;
  return {index, slot.generation};
}

void ReleaseRoutine(RoutineId id) {
  RoutineSlot* slot = Find(id);
  if (!slot) return;
  slot->live = false;
  slot->handle = nullptr;
  ++slot->generation;
  ++slot->waitSerial;
  S().freeSlots.push_back(id.index);
  --S().live;
}

struct TaskOwnerAccess {
  static std::vector<RoutineId>& Routines(TaskOwner& owner) { return owner.routines_; }
};

void BindRoutine(RoutineId id, TaskOwner& owner) {
  RoutineSlot* slot = Find(id);
  if (!slot) return;
  slot->bound = true;
  auto& list = TaskOwnerAccess::Routines(owner);
  // Prune ids of finished routines now and then, so a long-lived component's list stays short.
  if (list.size() >= 16 && (list.size() & (list.size() - 1)) == 0)
    std::erase_if(list, [](RoutineId r) { return Find(r) == nullptr; });
  list.push_back(id);
}

std::uint64_t BeginWait(RoutineId id) {
  RoutineSlot* slot = Find(id);
  assert(slot && "a routine that suspends is alive");
  slot->running = false;
  return slot->waitSerial;
}

void Resume(RoutineId id, std::uint64_t serial) {
  RoutineSlot* slot = Find(id);
  if (!slot || slot->waitSerial != serial || slot->running) return;
  ++slot->waitSerial;  // this wait is over; any other wake-up for it is stale
  if (slot->ownerGone) {
    DestroyFrame(*slot);  // its component is gone: end the routine, never resume it
    return;
  }
  slot->running = true;
  slot->handle.resume();
}

void WakeCanceled(RoutineId id, std::uint64_t serial) {
  RoutineSlot* slot = Find(id);
  if (!slot || slot->waitSerial != serial) return;
  slot->canceledWake = true;
  Defer([id, serial] { Resume(id, serial); });
}

bool TakeCanceledWake(RoutineId id) {
  RoutineSlot* slot = Find(id);
  if (!slot || !slot->canceledWake) return false;
  slot->canceledWake = false;
  return true;
}

void ScheduleAtTime(RoutineId id, std::uint64_t serial, std::int64_t dueNs) {
  S().timers.push({dueNs, S().order++, {id, serial}});
}

void ScheduleAtFrame(RoutineId id, std::uint64_t serial, std::int64_t frame) {
  S().frames.push({frame, S().order++, {id, serial}});
}

void ScheduleWhen(RoutineId id, std::uint64_t serial, std::function<bool()> ready) {
  S().conditionals.push_back({{id, serial}, std::move(ready)});
}

void Defer(std::function<void()> fn) { S().deferred.push_back(std::move(fn)); }

void LogUnobservedTaskError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("UnobservedTaskException: ") + e.what());
  } catch (...) {
    Debug::LogError("UnobservedTaskException: an error that is not a std::exception");
  }
}

}  // namespace detail

using namespace detail;

void TaskOwner::EndBoundRoutines() {
  // A routine that is running right now (it ended its own owner) is ended at its next
  // wake-up instead.
  auto list = std::move(routines_);
  routines_.clear();
  for (RoutineId id : list)
    if (RoutineSlot* slot = Find(id)) {
      if (slot->running) slot->ownerGone = true;
      else DestroyFrame(*slot);
    }
}

void TaskScheduler::Tick() {
  Scheduler& s = S();
  // Gather everything due first: routines that wait again from inside this tick wake in a
  // later one, so a zero delay can never spin.
  std::vector<std::function<void()>> run = std::move(s.deferred);
  s.deferred.clear();
  {
    std::lock_guard lock(s.postedMutex);
    for (auto& fn : s.posted) run.push_back(std::move(fn));
    s.posted.clear();
  }
  std::vector<Wake> wakes;
  const std::int64_t frame = Time::frameCount();
  while (!s.frames.empty() && s.frames.top().due <= frame) {
    wakes.push_back(s.frames.top().wake);
    s.frames.pop();
  }
  const std::int64_t now = Time::timeNs();
  while (!s.timers.empty() && s.timers.top().due <= now) {
    wakes.push_back(s.timers.top().wake);
    s.timers.pop();
  }
  if (!s.conditionals.empty()) {
    auto conditionals = std::move(s.conditionals);
    s.conditionals.clear();
    for (auto& c : conditionals) {
      RoutineSlot* slot = Find(c.wake.id);
      if (!slot || slot->waitSerial != c.wake.serial) continue;  // ended or woken otherwise
      // A routine whose owner died while it ran is ended at this wake-up; its condition may
      // read the dead owner, so it is not asked again.
      if ((slot->ownerGone) || c.ready()) wakes.push_back(c.wake);
      else s.conditionals.push_back(std::move(c));
    }
  }
  for (auto& fn : run) fn();
  for (const Wake& w : wakes) Resume(w.id, w.serial);
}

void TaskScheduler::Shutdown() {
  Scheduler& s = S();
  // Ending a routine may defer its awaiters; keep going until nothing is left.
  for (int round = 0; round < 8 && s.live > 0; ++round) {
    for (std::size_t i = 1; i < s.slots.size(); ++i)
      if (s.slots[i].live) DestroyFrame(s.slots[i]);
  }
  s.timers = {};
  s.frames = {};
  s.conditionals.clear();
  s.deferred.clear();
  std::lock_guard lock(s.postedMutex);
  s.posted.clear();
}

void TaskScheduler::Post(std::function<void()> fn) {
  Scheduler& s = S();
  std::lock_guard lock(s.postedMutex);
  s.posted.push_back(std::move(fn));
}

std::size_t TaskScheduler::LiveRoutines() { return S().live; }
std::size_t TaskScheduler::PendingTimers() { return S().timers.size(); }

}  // namespace skewers

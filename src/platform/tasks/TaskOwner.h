// TaskOwner: something routines can be bound to. When it ends, every routine bound to it ends
// too, and a routine bound to it is never resumed after that point.
//
// The scene model's components are task owners; the task library knows nothing else of them.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace skewers {

namespace detail {
/// Names one routine for its whole life (a slot of the scheduler and the slot's generation).
struct RoutineId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
};
struct TaskOwnerAccess;
}  // namespace detail

class TaskOwner {
 public:
  TaskOwner(const TaskOwner&) = delete;
  TaskOwner& operator=(const TaskOwner&) = delete;

  /// Ends every routine bound to this owner: a waiting routine's frame is destroyed now; one
  /// that is running at this moment is ended at its next wake-up. Routines bound later are
  /// ended by the next call (the owner's destructor makes one).
  void EndBoundRoutines();
 protected:
  TaskOwner() = default;
  ~TaskOwner() { EndBoundRoutines(); }

 private:
  friend struct detail::TaskOwnerAccess;
  std::vector<detail::RoutineId> routines_;  // bound routines; finished ones are pruned now and then
};

}  // namespace skewers

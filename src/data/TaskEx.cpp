#include "data/TaskEx.h"

namespace skewers {
namespace {

// The awaiter is a named local: GCC 12 destroys a lambda temporary inside a co_await expression
// twice, and a lambda holding a copy of the handle then releases the handle's shared state once
// too often (AddressSanitizer reports the state used after it was freed).
Task<> WhenDone(AsyncOperationHandle<> handle) {
  WaitUntil done(std::function<bool()>([handle] { return handle.IsDone() || !handle.IsValid(); }));
  co_await done;
}

}  // namespace

Task<> TaskEx::WhenAll(std::vector<AsyncOperationHandle<>> handles) {
  std::vector<Task<>> tasks;
  tasks.reserve(handles.size());
  for (const AsyncOperationHandle<>& h : handles) tasks.push_back(WhenDone(h));
  co_await skewers::WhenAll(std::move(tasks));
}

}  // namespace skewers

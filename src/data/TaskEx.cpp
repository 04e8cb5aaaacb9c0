#include "data/TaskEx.h"

namespace skewers {
namespace {

// The awaiter is a named local: GCC 12 destroys a lambda temporary inside a co_await expression
// twice, and a lambda holding a copy of the handle then releases the handle's shared state once
// too often (AddressSanitizer reports the state used after it was freed).
Task<> WhenDone(AsyncOperationHandle<> handle) {
  const AsyncOperationHandle<>* watched = &handle;
  WaitUntil done([watched] { return watched->IsDone() || !watched->IsValid(); });
  co_await done;
}

}  // namespace

Task<> TaskEx::WhenAll(std::vector<AsyncOperationHandle<>> handles) {
  std::vector<Task<>> tasks;
  tasks.reserve(handles.size());
  for (const AsyncOperationHandle<>& h : handles) tasks.push_back(WhenDone(h));
  // Not a routine itself: it hands back the task of the library's when-all.
  return skewers::WhenAll(std::move(tasks));
}

}  // namespace skewers

#include "data/TaskEx.h"

namespace skewers {
namespace {

Task<> WhenDone(AsyncOperationHandle<> handle) {
  // The wait is a named local, not a temporary of the co_await: GCC 12 destroys a suspended
  // co_await's temporaries once too often, and the copy of the handle in the predicate then
  // released the operation while its owner still held it.
  WaitUntil done([handle] { return handle.IsDone() || !handle.IsValid(); });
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

#include "data/TaskEx.h"

namespace skewers {
namespace {

Task<> WhenDone(AsyncOperationHandle<> handle) {
  // A named awaiter: GCC 12 destroys a lambda's captures twice when the lambda is a temporary
  // inside the co_await expression.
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

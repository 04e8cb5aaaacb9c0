#include "data/TaskEx.h"

namespace skewers {
namespace {

Task<> WhenDone(AsyncOperationHandle<> handle) {
  co_await WaitUntil([handle] { return handle.IsDone() || !handle.IsValid(); });
}

}  // namespace

Task<> TaskEx::WhenAll(std::vector<AsyncOperationHandle<>> handles) {
  std::vector<Task<>> tasks;
  tasks.reserve(handles.size());
  for (const AsyncOperationHandle<>& h : handles) tasks.push_back(WhenDone(h));
  co_await skewers::WhenAll(std::move(tasks));
}

}  // namespace skewers

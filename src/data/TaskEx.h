// TaskEx: adapters that turn the loading operations of the platform into tasks a routine can
// await.
//
//   std::shared_ptr<Template> t = co_await TaskEx::ToTask<Template>(ResourceRequest::Load<Template>(path));
//   Ref<GameObject> go = co_await TaskEx::ToTask(Addressables::InstantiateAsync("UI/MainMenu"));
//
// None of them fails: an operation that fails, an asset that is missing or of another kind all
// complete the task with an empty result (null), which the awaiting routine tests. Each task
// completes on the main thread, in the frame its operation completes.
//
// ToTask over a request takes anything shaped like a resource request (Completion(), isDone(),
// AssetAs<T>()): the engine's built-in ResourceRequest today; an asset-bundle request, should
// the engine gain bundles, goes through the same adapter.
#pragma once

#include <memory>
#include <vector>

#include "data/AsyncOperationHandle.h"
#include "data/ResourceRequest.h"
#include "platform/tasks/Task.h"

namespace skewers {

namespace detail {
template <class T, class Request>
Task<> AwaitRequest(Request request, CompletionSource<std::shared_ptr<T>> source) {
  co_await request.Completion();
  if (request.isDone()) source.TrySetResult(request.template AssetAs<T>());
}
}  // namespace detail

class TaskEx {
 public:
  /// A task of the handle's result: the result once the handle succeeded, an empty R once it
  /// failed (or when the handle is released or not valid). Only the first completion counts.
  template <class R>
  static Task<R> ToTask(const AsyncOperationHandle<R>& handle) {
    CompletionSource<R> source;
    if (!handle.IsValid()) {
      source.TrySetResult(R{});
      return source.GetTask();
    }
    handle.OnCompleted([handle, source]() mutable {
      if (handle.Status() == AsyncOperationStatus::Succeeded) source.TrySetResult(handle.Result());
      else source.TrySetResult(R{});
    });
    return source.GetTask();
  }

  /// A task of the request's asset as a T: null when nothing was found or the asset is not a T.
  /// A detached routine watches the request; the task is handed back at once.
  template <class T, class Request>
    requires requires(const Request& r) {
      r.Completion();
      r.isDone();
      r.template AssetAs<T>();
    }
  static Task<std::shared_ptr<T>> ToTask(const Request& request) {
    CompletionSource<std::shared_ptr<T>> source;
    detail::AwaitRequest<T>(request, source);
    return source.GetTask();
  }

  /// Completes once every handle is done (each is looked at once per frame); a released handle
  /// counts as done.
  static Task<> WhenAll(std::vector<AsyncOperationHandle<>> handles);
};

}  // namespace skewers

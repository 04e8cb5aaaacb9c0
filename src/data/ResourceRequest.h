// ResourceRequest: a built-in resource load in flight — Resources::LoadAsync of one kind of
// asset at one path — that can be watched frame by frame and handed to TaskEx::ToTask.
//
//   ResourceRequest request = ResourceRequest::Load<Template>("levels/" + path);
//   std::shared_ptr<Template> level = co_await TaskEx::ToTask<Template>(request);
//
// Supports: any kind Resources loads, whether it is done, the asset (null while loading, when
// nothing was found or when it did not decode), the kind it was loaded as, the path. Does not
// support: progress between 0 and 1, priorities, cancelling the read.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "platform/scene/Resources.h"
#include "platform/tasks/Task.h"

namespace skewers {

class ResourceRequest {
 public:
  /// Starts loading the T at `path` (see Resources::LoadAsync for when it completes).
  template <class T>
  static ResourceRequest Load(std::string path) {
    ResourceRequest request(typeid(T), path);
    std::shared_ptr<State> state = request.state_;
    Task<std::shared_ptr<T>> load = Resources::LoadAsync<T>(std::move(path));
    state->done = state->finished.GetTask();
    load.OnCompleted([state, load] {
      if (load.IsCompletedSuccessfully()) state->asset = load.Result();
      state->finished.TrySetResult();
    });
    return request;
  }

  /// True once the load finished, whether it found anything or not.
  bool isDone() const { return state_->done.IsCompleted(); }
  /// Completes when the load has finished.
  const Task<>& Completion() const { return state_->done; }
  /// The loaded asset, or null (still loading, nothing found, not decodable).
  const std::shared_ptr<void>& asset() const { return state_->asset; }
  /// The kind the asset was loaded as.
  std::type_index assetType() const { return state_->type; }
  /// The asset as a T; null unless it was loaded as a T.
  template <class T>
  std::shared_ptr<T> AssetAs() const {
    return state_->type == std::type_index(typeid(T)) ? std::static_pointer_cast<T>(state_->asset) : nullptr;
  }
  /// The resource path asked for.
  const std::string& path() const { return state_->path; }

 private:
  struct State {
    explicit State(std::type_index t, std::string p) : type(t), path(std::move(p)) {}
    std::type_index type;
    std::string path;
    std::shared_ptr<void> asset;
    CompletionSource<> finished;
    Task<> done;
  };
  ResourceRequest(std::type_index type, std::string path) : state_(std::make_shared<State>(type, std::move(path))) {}
  std::shared_ptr<State> state_;
};

}  // namespace skewers

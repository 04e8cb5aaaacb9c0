// ILoader: a way of creating scene objects from templates and of loading assets, by key and
// asynchronously. Two exist: ResLoader, whose keys are resource paths, and AALoader, whose keys
// are addresses of the addressable asset system. LoaderMgr chooses between them.
//
// Every operation is a task that completes on the main thread in a later frame (or at once when
// nothing had to be read). Which failures fail a task and which complete it with null is each
// loader's to say; a parent given to an instantiation is held by a handle, never a pointer, so a
// parent destroyed while loading is noticed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "data/Addressables.h"
#include "platform/base/Math.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/tasks/Task.h"

namespace skewers {

/// What a loader needs to load an asset of one kind without knowing the kind: the kind itself
/// and how each loading route reads it. Made by ILoader::LoadAsync<T>.
struct AssetLoadKind {
  std::type_index type;
  std::function<Task<std::shared_ptr<void>>(const std::string& path)> fromResources;
  std::function<AsyncOperationHandle<std::shared_ptr<void>>(const std::string& address)> fromAddressables;

  template <class T>
  static AssetLoadKind Of() {
    return {typeid(T),
            [](std::string path) -> Task<std::shared_ptr<void>> {
              co_return co_await Resources::LoadAsync<T>(std::move(path));
            },
            [](const std::string& address) {
              auto typed = Addressables::LoadAsset<T>(address);
              auto erased = AsyncOperationHandle<std::shared_ptr<void>>::Start(typed.DebugName());
              typed.OnCompleted([typed, erased] {
                if (typed.Status() == AsyncOperationStatus::Succeeded) erased.Succeed(typed.Result());
                else erased.Fail(typed.OperationException());
              });
              return erased;
            }};
  }
};

class ILoader {
 public:
  virtual ~ILoader() = default;

  /// A new object from the template at `key` under `parent` (none: a root of the active scene).
  /// With `isWorldPos` the template's placement is kept as a world placement, otherwise it is
  /// taken relative to the parent. `trackHandle` asks the loader to remember the object as its
  /// own (loaders that cannot release objects ignore it).
  virtual Task<Ref<GameObject>> InstantiateAsync(std::string key, Transform* parent = nullptr, bool isWorldPos = false,
                                                 bool trackHandle = true) = 0;
  /// The same at world `position` with world z rotation `rotation` (degrees).
  virtual Task<Ref<GameObject>> InstantiateAsync(std::string key, Vector3 position, float rotation,
                                                 Transform* parent = nullptr, bool trackHandle = true) = 0;
  /// The T at `key`.
  template <class T>
  Task<std::shared_ptr<T>> LoadAsync(std::string key) {
    std::shared_ptr<void> asset = co_await LoadErased(AssetLoadKind::Of<T>(), std::move(key));
    co_return std::static_pointer_cast<T>(asset);
  }

 protected:
  /// LoadAsync for the kind `kind`; the asset it completes with is of that kind or null.
  virtual Task<std::shared_ptr<void>> LoadErased(AssetLoadKind kind, std::string key) = 0;
};

}  // namespace skewers

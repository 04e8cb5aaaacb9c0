/*
 * Forwards each request to Addressables and turns the returned operation handle into a task with
 * TaskEx::ToTask, so callers await a plain result.
 */
#include "data/AALoader.h"

#include "data/TaskEx.h"

namespace skewers {

Task<Ref<GameObject>> AALoader::InstantiateAsync(std::string key, Transform* parent, bool isWorldPos, bool trackHandle) {
  return TaskEx::ToTask(Addressables::InstantiateAsync(key, parent, isWorldPos, trackHandle));
}

Task<Ref<GameObject>> AALoader::InstantiateAsync(std::string key, Vector3 position, float rotation, Transform* parent,
                                                 bool trackHandle) {
  return TaskEx::ToTask(Addressables::InstantiateAsync(key, position, rotation, parent, trackHandle));
}

// The kind brings its own load function, which fixes the asset type; this override passes on only
// an untyped pointer.
Task<std::shared_ptr<void>> AALoader::LoadErased(AssetLoadKind kind, std::string key) {
  return TaskEx::ToTask(kind.fromAddressables(key));
}

}  // namespace skewers

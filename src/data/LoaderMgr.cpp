/*
 * Routes keyed requests to the loader the caller passes, or to the default one for null, and hands
 * back that loader's task. Awake has to run first, because it creates the loader that Choose falls
 * back on. The DontDestroy forms only settle the parent and then go through the matching
 * Instantiate.
 */
#include "data/LoaderMgr.h"

#include "core/Game.h"
#include "data/TaskEx.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(LoaderMgr);

void LoaderMgr::Awake() {
  MonoSingleton::Awake();
  defaultLoader = std::make_unique<ResLoader>();
  aa = std::make_unique<AALoader>();
  // The releaser holds a Ref and tests it first, so after the manager is gone it answers false
  // instead of calling into a dead object.
  Game::SetInstanceReleaser([self = Ref<LoaderMgr>(this)](GameObject& go) {
    return self && self->ReleaseInstance(go);
  });
}

Task<Ref<GameObject>> LoaderMgr::Instantiate(std::string key, ILoader* loader, Transform* parent,
                                             bool instantiateInWorldSpace, bool trackHandle) {
  return Choose(loader).InstantiateAsync(std::move(key), parent, instantiateInWorldSpace, trackHandle);
}

Task<Ref<GameObject>> LoaderMgr::Instantiate(std::string key, ILoader* loader, Vector3 position, float rotation,
                                             Transform* parent, bool trackHandle) {
  return Choose(loader).InstantiateAsync(std::move(key), position, rotation, parent, trackHandle);
}

Task<Ref<GameObject>> LoaderMgr::InstantiateDontDestroy(std::string key, ILoader* loader, Transform* parent,
                                                        bool isWorldPos, bool trackHandle) {
  return Instantiate(std::move(key), loader, parent ? parent : &transform(), isWorldPos, trackHandle);
}

Task<Ref<GameObject>> LoaderMgr::InstantiateDontDestroy(std::string key, ILoader* loader, Vector3 position,
                                                        float rotation, Transform* parent, bool trackHandle) {
  return Instantiate(std::move(key), loader, position, rotation, parent ? parent : &transform(), trackHandle);
}

void LoaderMgr::InitiallizeAA() { InitialiseAARoutine(); }

Task<> LoaderMgr::InitialiseAARoutine() {
  co_await TaskEx::ToTask(Addressables::Initialize());
  // Loops over a copy, so a listener that changes onInited cannot invalidate the iteration.
  auto listeners = onInited;
  for (auto& fn : listeners)
    if (fn) fn();
}

}  // namespace skewers

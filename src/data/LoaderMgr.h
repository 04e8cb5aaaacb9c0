// LoaderMgr: the asset loader — creates scene objects from templates and loads assets, by key
// and asynchronously, through an exchangeable loader, and passes the addressable system's own
// operations straight through.
//
//   Ref<GameObject> window = co_await loaderMgr->Instantiate("UI/MainMenu");   // a resource path
//   Ref<GameObject> same = co_await loaderMgr->Instantiate("UI/MainMenu", loaderMgr->aa.get());
//
// Every `loader` argument may be null: the default loader (a ResLoader, keys are resource paths)
// is used. The first manager of start-up; it keeps its two loaders for the whole run. At its
// creation it tells the registry to ask it first when a scene object is disposed of
// (Game::DestroySceneObject): an object the addressable system made is released through it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/MonoSingleton.h"
#include "data/AALoader.h"
#include "data/Addressables.h"
#include "data/ILoader.h"
#include "data/ResLoader.h"

namespace skewers {

class LoaderMgr : public MonoSingleton<LoaderMgr> {
  SKEWERS_TYPE(LoaderMgr, MonoSingleton<LoaderMgr>, "Quil.LoaderMgr")

 public:
  /// The loader used when a caller names none: a ResLoader.
  std::unique_ptr<ILoader> defaultLoader;
  /// The loader over the addressable system, for callers that want it.
  std::unique_ptr<AALoader> aa;
  /// Raised once the addressable system was initialised through InitiallizeAA.
  std::vector<std::function<void()>> onInited;

  /// Makes the two loaders and registers the instance releaser with the registry.
  void Awake() override;

  // ---- loading ----
  /// The T at `key`, through `loader` (null: the default loader). Fails when the loader's task
  /// fails, with the same error.
  template <class T>
  Task<std::shared_ptr<T>> LoadAsync(std::string key, ILoader* loader = nullptr) {
    ILoader& chosen = Choose(loader);
    co_return co_await chosen.LoadAsync<T>(std::move(key));
  }
  /// A new object from the template at `key` through `loader` (the loader's first InstantiateAsync).
  Task<Ref<GameObject>> Instantiate(std::string key, ILoader* loader = nullptr, Transform* parent = nullptr,
                                    bool instantiateInWorldSpace = false, bool trackHandle = true);
  /// The same at world `position` with world z rotation `rotation` (degrees).
  Task<Ref<GameObject>> Instantiate(std::string key, ILoader* loader, Vector3 position, float rotation,
                                    Transform* parent = nullptr, bool trackHandle = true);
  /// As Instantiate, but with no parent the object goes under this manager's own object, which
  /// lives for the whole run.
  Task<Ref<GameObject>> InstantiateDontDestroy(std::string key, ILoader* loader = nullptr, Transform* parent = nullptr,
                                               bool isWorldPos = false, bool trackHandle = true);
  Task<Ref<GameObject>> InstantiateDontDestroy(std::string key, ILoader* loader, Vector3 position, float rotation,
                                               Transform* parent = nullptr, bool trackHandle = true);
  /// Starts initialising the addressable system; raises onInited when it has finished. Nothing in
  /// the game calls it: the system initialises itself on first use.
  void InitiallizeAA();

  // ---- the addressable system's own operations, passed through unchanged ----
  std::string RuntimePath() const { return Addressables::RuntimePath(); }
  std::string StreamingAssetsSubFolder() const { return Addressables::StreamingAssetsSubFolder(); }
  const skewers::ResourceManager& ResourceManager() const { return Addressables::GetResourceManager(); }
  std::vector<std::shared_ptr<ResourceLocator>> ResourceLocators() const { return Addressables::ResourceLocators(); }
  AsyncOperationHandle<std::shared_ptr<ResourceLocator>> Initialize() { return Addressables::Initialize(); }
  AsyncOperationHandle<bool> DownloadDependencies(std::string_view key) {
    return Addressables::DownloadDependencies(key);
  }
  AsyncOperationHandle<std::int64_t> GetDownloadSize(std::string_view key) { return Addressables::GetDownloadSize(key); }
  AsyncOperationHandle<std::shared_ptr<ResourceLocator>> LoadContentCatalog(std::string_view catalogPath,
                                                                            std::string_view providerSuffix = {}) {
    return Addressables::LoadContentCatalog(catalogPath, providerSuffix);
  }
  AsyncOperationHandle<std::vector<ResourceLocation>> LoadResourceLocations(const std::vector<std::string>& keys,
                                                                           MergeMode mode) {
    return Addressables::LoadResourceLocations(keys, mode);
  }
  AsyncOperationHandle<std::vector<ResourceLocation>> LoadResourceLocations(std::string_view key) {
    return Addressables::LoadResourceLocations(key);
  }
  template <class T>
  AsyncOperationHandle<std::shared_ptr<T>> LoadAsset(std::string_view key) {
    return Addressables::LoadAsset<T>(key);
  }
  template <class T>
  AsyncOperationHandle<std::shared_ptr<T>> LoadAsset(const ResourceLocation& location) {
    return Addressables::LoadAsset<T>(location);
  }
  template <class T>
  AsyncOperationHandle<std::vector<std::shared_ptr<T>>> LoadAssets(
      const std::vector<std::string>& keys, std::function<void(const std::shared_ptr<T>&)> callback, MergeMode mode) {
    return Addressables::LoadAssets<T>(keys, std::move(callback), mode);
  }
  template <class T>
  AsyncOperationHandle<std::vector<std::shared_ptr<T>>> LoadAssets(std::string_view key,
                                                                   std::function<void(const std::shared_ptr<T>&)> callback) {
    return Addressables::LoadAssets<T>(key, std::move(callback));
  }
  template <class T>
  AsyncOperationHandle<std::vector<std::shared_ptr<T>>> LoadAssets(
      const std::vector<ResourceLocation>& locations, std::function<void(const std::shared_ptr<T>&)> callback) {
    return Addressables::LoadAssets<T>(locations, std::move(callback));
  }
  AsyncOperationHandle<Ref<GameObject>> Instantiate(const ResourceLocation& location, Transform* parent = nullptr,
                                                    bool instantiateInWorldSpace = false, bool trackHandle = true) {
    InstantiationParameters p;
    p.parent = parent;
    p.instantiateInWorldSpace = instantiateInWorldSpace;
    return Addressables::InstantiateAsync(location, p, trackHandle);
  }
  AsyncOperationHandle<Ref<GameObject>> Instantiate(const ResourceLocation& location, Vector3 position, float rotation,
                                                    Transform* parent = nullptr, bool trackHandle = true) {
    InstantiationParameters p;
    p.position = position;
    p.rotation = rotation;
    p.parent = parent;
    p.setPositionRotation = true;
    return Addressables::InstantiateAsync(location, p, trackHandle);
  }
  AsyncOperationHandle<Ref<GameObject>> Instantiate(const ResourceLocation& location,
                                                    const InstantiationParameters& parameters, bool trackHandle = true) {
    return Addressables::InstantiateAsync(location, parameters, trackHandle);
  }
  AsyncOperationHandle<Ref<GameObject>> InstantiateByAddress(std::string_view key, Transform* parent = nullptr,
                                                             bool instantiateInWorldSpace = false,
                                                             bool trackHandle = true) {
    return Addressables::InstantiateAsync(key, parent, instantiateInWorldSpace, trackHandle);
  }
  AsyncOperationHandle<Ref<GameObject>> InstantiateByAddress(std::string_view key, Vector3 position, float rotation,
                                                             Transform* parent = nullptr, bool trackHandle = true) {
    return Addressables::InstantiateAsync(key, position, rotation, parent, trackHandle);
  }
  AsyncOperationHandle<Ref<GameObject>> InstantiateByAddress(std::string_view key,
                                                             const InstantiationParameters& parameters,
                                                             bool trackHandle = true) {
    return Addressables::InstantiateAsync(key, parameters, trackHandle);
  }
  AsyncOperationHandle<SceneInstance> LoadScene(std::string_view key, LoadSceneMode loadMode = LoadSceneMode::Single,
                                                bool activateOnLoad = true, int priority = 100) {
    return Addressables::LoadSceneAsync(key, loadMode, activateOnLoad, priority);
  }
  AsyncOperationHandle<SceneInstance> LoadScene(const ResourceLocation& location,
                                                LoadSceneMode loadMode = LoadSceneMode::Single,
                                                bool activateOnLoad = true, int priority = 100) {
    return Addressables::LoadSceneAsync(location, loadMode, activateOnLoad, priority);
  }
  AsyncOperationHandle<SceneInstance> UnloadScene(const AsyncOperationHandle<SceneInstance>& handle,
                                                  bool autoReleaseHandle = true) {
    return Addressables::UnloadSceneAsync(handle, autoReleaseHandle);
  }
  AsyncOperationHandle<SceneInstance> UnloadScene(const SceneInstance& scene, bool autoReleaseHandle = true) {
    return Addressables::UnloadSceneAsync(scene, autoReleaseHandle);
  }
  AsyncOperationHandle<SceneInstance> UnloadScene(Scene& scene, bool autoReleaseHandle = true) {
    return Addressables::UnloadSceneAsync(SceneInstance{&scene}, autoReleaseHandle);
  }
  template <class R>
  void Release(const AsyncOperationHandle<R>& handle) {
    Addressables::Release(handle);
  }
  template <class T>
  void Release(const std::shared_ptr<T>& asset) {
    Addressables::Release(asset);
  }
  bool ReleaseInstance(const AsyncOperationHandle<Ref<GameObject>>& handle) {
    return Addressables::ReleaseInstance(handle);
  }
  /// True, and the object destroyed, only when the addressable system made `instance`.
  bool ReleaseInstance(GameObject& instance) { return Addressables::ReleaseInstance(instance); }
  std::string ResolveInternalId(std::string_view id) const { return Addressables::ResolveInternalId(id); }

 private:
  ILoader& Choose(ILoader* loader) { return loader ? *loader : *defaultLoader; }
  Task<> InitialiseAARoutine();
};

}  // namespace skewers

// Addressables: our addressable asset system. Assets are named by addresses that a catalog maps
// to resource paths, so content can be moved or renamed without touching the code that asks for
// it; the system also remembers which scene objects it made, so that it releases only those.
//
//   auto h = Addressables::InstantiateAsync("UI/MainMenu");        // a handle to the new object
//   Addressables::ReleaseInstance(*go);   // true (and the object destroyed) only for its own
//
// The catalog is a JSON file below the asset root (docs/addressables.md): the default one at
// "aa/catalog", read on first use; LoadContentCatalog adds more. Every entry's path goes through
// the same check as every resource path (no "..", no absolute path, nothing outside the asset
// root); a bad entry is logged with the catalog's file name and the entry and left out.
//
// Supports: initialising, further local catalogs, locating keys (an address or a label), with
// the merge modes for key lists; loading one or many assets of a kind; instantiating templates
// by key or location (with a parent, in world space, at a position and rotation, or with
// instantiation parameters), tracked so that ReleaseInstance answers true only for objects the
// system made with trackHandle on; releasing handles and assets; loading and unloading scenes;
// the download size (always 0: every asset is local).
// Does not support, and answers with a failed handle: downloads (DownloadDependencies), remote
// catalogs (a catalog path with a scheme such as "https://"), loading a scene without
// activating it. Scene priorities are accepted and ignored.
//
// Every operation completes on the main thread: loads in the continuation phase of a later
// frame (as Resources::LoadAsync), lookups at once. State belongs to the engine run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/AsyncOperationHandle.h"
#include "platform/base/Math.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"

namespace skewers {

/// Where one addressable asset is: its address (the primary key), the resource path it maps to
/// (the internal id) and its labels.
struct ResourceLocation {
  std::string primaryKey;
  std::string internalId;
  std::vector<std::string> labels;
  bool operator==(const ResourceLocation&) const = default;
};

/// One loaded catalog: answers which locations a key names.
class ResourceLocator {
 public:
  ResourceLocator(std::string locatorId, std::vector<ResourceLocation> entries)
      : locatorId_(std::move(locatorId)), entries_(std::move(entries)) {}
  /// The catalog's resource path ("aa/catalog").
  const std::string& LocatorId() const { return locatorId_; }
  /// Every address and label the catalog knows, addresses first, each once, in file order.
  std::vector<std::string> Keys() const;
  /// The locations whose address or one of whose labels is `key`, in file order.
  std::vector<ResourceLocation> Locate(std::string_view key) const;
  const std::vector<ResourceLocation>& entries() const { return entries_; }

 private:
  std::string locatorId_;
  std::vector<ResourceLocation> entries_;
};

/// How the locations of several keys combine.
enum class MergeMode {
  None,          ///< the locations of the first key that has any
  UseFirst,      ///< the same
  Union,         ///< every location of any key, each once
  Intersection,  ///< the locations that every key names
};

/// How a scene is added.
enum class LoadSceneMode {
  Single,    ///< the new scene replaces every open scene (objects that survive scene loads stay)
  Additive,  ///< the new scene joins the open ones
};

/// Where and how InstantiateAsync places a new object.
struct InstantiationParameters {
  Vector3 position{};
  float rotation = 0;  ///< world z rotation, degrees
  Transform* parent = nullptr;
  bool instantiateInWorldSpace = false;
  bool setPositionRotation = false;  ///< place at position/rotation instead of the template's placement
};

/// A scene the system loaded.
struct SceneInstance {
  Scene* scene = nullptr;
};

/// What the system holds, for debug views and tests.
class ResourceManager {
 public:
  /// Scene objects made by the system and not yet released or destroyed.
  std::size_t InstanceCount() const;
  /// Assets held by loads that were not released.
  std::size_t HeldAssetCount() const;
};

class Addressables {
 public:
  /// The resource path of the default catalog.
  static constexpr std::string_view kDefaultCatalog = "aa/catalog";

  // ---- the system ----
  /// The folder, below the asset root, that holds the catalogs ("aa").
  static std::string StreamingAssetsSubFolder();
  /// The absolute path of that folder.
  static std::string RuntimePath();
  static const ResourceManager& GetResourceManager();
  /// The loaded catalogs, the default one first.
  static std::vector<std::shared_ptr<ResourceLocator>> ResourceLocators();
  /// Reads the default catalog unless it was read in this run; a handle to its locator (failed
  /// when there is no usable catalog, which leaves the system empty).
  static AsyncOperationHandle<std::shared_ptr<ResourceLocator>> Initialize();
  /// Reads a further catalog at the resource path `catalogPath`. Remote paths fail. The provider
  /// suffix is accepted and ignored.
  static AsyncOperationHandle<std::shared_ptr<ResourceLocator>> LoadContentCatalog(std::string_view catalogPath,
                                                                                   std::string_view providerSuffix = {});
  /// The resource path itself, normalised (no transform of ids is configured); empty when the
  /// path is refused.
  static std::string ResolveInternalId(std::string_view id);

  // ---- locations ----
  static AsyncOperationHandle<std::vector<ResourceLocation>> LoadResourceLocations(std::string_view key);
  static AsyncOperationHandle<std::vector<ResourceLocation>> LoadResourceLocations(const std::vector<std::string>& keys,
                                                                                   MergeMode mode);

  // ---- downloads (every asset is local) ----
  /// Always failed: the system downloads nothing.
  static AsyncOperationHandle<bool> DownloadDependencies(std::string_view key);
  /// 0 for a key the catalogs know (nothing to download), failed for an unknown key.
  static AsyncOperationHandle<std::int64_t> GetDownloadSize(std::string_view key);

  // ---- assets ----
  /// Loads the T at the first location of `key`. Fails for an unknown key, or when the
  /// resource is missing or is not a T.
  template <class T>
  static AsyncOperationHandle<std::shared_ptr<T>> LoadAsset(std::string_view key) {
    return LoadFrom<T>(Locate(key), "LoadAsset(" + std::string(key) + ")");
  }
  template <class T>
  static AsyncOperationHandle<std::shared_ptr<T>> LoadAsset(const ResourceLocation& location) {
    return LoadFrom<T>({location}, "LoadAsset(" + location.primaryKey + ")");
  }
  /// Loads the T at every location the keys name (merged by `mode`); `callback` runs for each
  /// asset as it loads. Fails when a key names nothing, or when any asset fails.
  template <class T>
  static AsyncOperationHandle<std::vector<std::shared_ptr<T>>> LoadAssets(
      const std::vector<std::string>& keys, std::function<void(const std::shared_ptr<T>&)> callback, MergeMode mode) {
    return LoadAssets<T>(LocateAll(keys, mode), std::move(callback), "LoadAssets");
  }
  template <class T>
  static AsyncOperationHandle<std::vector<std::shared_ptr<T>>> LoadAssets(
      std::string_view key, std::function<void(const std::shared_ptr<T>&)> callback) {
    return LoadAssets<T>(Locate(key), std::move(callback), "LoadAssets(" + std::string(key) + ")");
  }
  template <class T>
  static AsyncOperationHandle<std::vector<std::shared_ptr<T>>> LoadAssets(
      const std::vector<ResourceLocation>& locations, std::function<void(const std::shared_ptr<T>&)> callback,
      std::string debugName = "LoadAssets");
  /// Drops the hold of a load on its asset; the handle becomes invalid.
  template <class R>
  static void Release(const AsyncOperationHandle<R>& handle) {
    if constexpr (!std::is_same_v<R, void>) {
      if (handle.IsValid()) DropHolds(handle.Result());
    }
    handle.Release();
  }
  /// Drops one hold of a load on `asset`.
  template <class T>
  static void Release(const std::shared_ptr<T>& asset) {
    DropHold(asset.get());
  }

  // ---- instances ----
  /// Instantiates the template at the first location of `key` under `parent` (its placement
  /// taken relative to the parent, or kept as a world placement with `instantiateInWorldSpace`).
  /// With `trackHandle` the new object is the system's: ReleaseInstance answers true for it.
  static AsyncOperationHandle<Ref<GameObject>> InstantiateAsync(std::string_view key, Transform* parent = nullptr,
                                                               bool instantiateInWorldSpace = false,
                                                               bool trackHandle = true);
  /// The same at world `position` and z rotation `rotation` (degrees).
  static AsyncOperationHandle<Ref<GameObject>> InstantiateAsync(std::string_view key, Vector3 position, float rotation,
                                                               Transform* parent = nullptr, bool trackHandle = true);
  static AsyncOperationHandle<Ref<GameObject>> InstantiateAsync(std::string_view key,
                                                               const InstantiationParameters& parameters,
                                                               bool trackHandle = true);
  static AsyncOperationHandle<Ref<GameObject>> InstantiateAsync(const ResourceLocation& location,
                                                               const InstantiationParameters& parameters,
                                                               bool trackHandle = true);
  /// Destroys `instance` and answers true when the system made it (with trackHandle on) and has
  /// not released it; otherwise answers false and changes nothing.
  static bool ReleaseInstance(GameObject& instance);
  /// The same for the object an instantiation handle produced; the handle becomes invalid when
  /// the object was released.
  static bool ReleaseInstance(const AsyncOperationHandle<Ref<GameObject>>& handle);

  // ---- scenes ----
  static AsyncOperationHandle<SceneInstance> LoadSceneAsync(std::string_view key,
                                                            LoadSceneMode loadMode = LoadSceneMode::Single,
                                                            bool activateOnLoad = true, int priority = 100);
  static AsyncOperationHandle<SceneInstance> LoadSceneAsync(const ResourceLocation& location,
                                                            LoadSceneMode loadMode = LoadSceneMode::Single,
                                                            bool activateOnLoad = true, int priority = 100);
  /// Unloads the scene of a load handle; with `autoReleaseHandle` the load handle is released.
  static AsyncOperationHandle<SceneInstance> UnloadSceneAsync(const AsyncOperationHandle<SceneInstance>& handle,
                                                              bool autoReleaseHandle = true);
  static AsyncOperationHandle<SceneInstance> UnloadSceneAsync(const SceneInstance& scene,
                                                              bool autoReleaseHandle = true);

 private:
  static std::vector<ResourceLocation> Locate(std::string_view key);
  static std::vector<ResourceLocation> LocateAll(const std::vector<std::string>& keys, MergeMode mode);
  static void AddHold(std::shared_ptr<void> asset);
  static void DropHold(const void* asset);
  template <class T>
  static void DropHolds(const T& result) {
    if constexpr (requires { result.get(); }) {
      DropHold(result.get());
    } else if constexpr (requires { result.begin()->get(); }) {
      for (const auto& asset : result) DropHold(asset.get());
    }
  }
  template <class T>
  static AsyncOperationHandle<std::shared_ptr<T>> LoadFrom(const std::vector<ResourceLocation>& locations,
                                                           std::string debugName);
};

template <class T>
AsyncOperationHandle<std::shared_ptr<T>> Addressables::LoadFrom(const std::vector<ResourceLocation>& locations,
                                                                std::string debugName) {
  auto handle = AsyncOperationHandle<std::shared_ptr<T>>::Start(debugName);
  if (locations.empty()) {
    handle.Fail(debugName + ": no catalog has a location for the key");
    return handle;
  }
  const std::string path = locations.front().internalId;
  Task<std::shared_ptr<T>> load = Resources::LoadAsync<T>(path);
  load.OnCompleted([load, handle, path, debugName] {
    std::shared_ptr<T> asset = load.IsCompletedSuccessfully() ? load.Result() : nullptr;
    if (!asset) {
      handle.Fail(debugName + ": nothing of the wanted kind at '" + path + "'");
      return;
    }
    AddHold(asset);
    handle.Succeed(std::move(asset));
  });
  return handle;
}

template <class T>
AsyncOperationHandle<std::vector<std::shared_ptr<T>>> Addressables::LoadAssets(
    const std::vector<ResourceLocation>& locations, std::function<void(const std::shared_ptr<T>&)> callback,
    std::string debugName) {
  using Result = std::vector<std::shared_ptr<T>>;
  auto all = AsyncOperationHandle<Result>::Start(debugName);
  if (locations.empty()) {
    all.Fail(debugName + ": no location");
    return all;
  }
  struct Gather {
    Result assets;
    std::size_t pending = 0;
    std::string error;
  };
  auto gather = std::make_shared<Gather>();
  gather->assets.resize(locations.size());
  gather->pending = locations.size();
  for (std::size_t i = 0; i < locations.size(); ++i) {
    auto one = LoadAsset<T>(locations[i]);
    one.OnCompleted([one, i, gather, all, callback] {
      if (one.Status() == AsyncOperationStatus::Succeeded) {
        gather->assets[i] = one.Result();
        if (callback) callback(one.Result());
      } else if (gather->error.empty()) {
        gather->error = one.OperationException();
      }
      if (--gather->pending > 0) return;
      if (gather->error.empty()) all.Succeed(std::move(gather->assets));
      else all.Fail(gather->error);
    });
  }
  return all;
}

}  // namespace skewers

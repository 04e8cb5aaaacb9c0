// The catalogs are small JSON files, read synchronously on first use: the first lookup of a
// run must answer without waiting a frame, and reading a few hundred entries costs less than a
// frame. Loads and instantiations go through Resources::LoadAsync, so they complete in a later
// frame as every asynchronous load does.
#include "data/Addressables.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <unordered_map>

#include "data/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/RunStatic.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/TextAsset.h"

namespace skewers {
namespace {

// One loaded asset and the number of holds on it. The shared pointer keeps the asset alive while
// the count is above zero, so its address, the key in the holds map, cannot be reused by another
// asset meanwhile.
struct Hold {
  std::shared_ptr<void> asset;
  int count = 0;
};

struct Instance {
  Ref<GameObject> object;
  std::shared_ptr<Template> source;  // kept while the instance lives
};

// Everything the system remembers: the catalogs in lookup order, the held assets and the tracked
// instances. defaultError keeps the reason the default catalog failed, so that Initialize can
// report it on later calls too.
struct AddressablesState {
  bool initialized = false;
  std::shared_ptr<ResourceLocator> defaultLocator;
  std::string defaultError;
  std::vector<std::shared_ptr<ResourceLocator>> locators;
  std::unordered_map<const void*, Hold> holds;
  std::vector<Instance> instances;
};

AddressablesState& State() { return RunStatic<AddressablesState>(); }

/// Drops the records of instances that are gone.
void ForgetDeadInstances(AddressablesState& s) {
  std::erase_if(s.instances, [](const Instance& i) { return !i.object; });
}

// Any path with a scheme separator counts as remote; "UI/catalog" has none and is treated as
// local.
bool IsRemote(std::string_view path) { return path.find("://") != std::string_view::npos; }

/// Reads the catalog at resource path `path`: null with `error` set when it cannot be used at
/// all. Bad entries are logged (with the file and the entry) and left out.
std::shared_ptr<ResourceLocator> ReadCatalog(std::string_view path, std::string& error) {
  std::string normalized;
  if (!Resources::NormalizePath(path, normalized, error)) return nullptr;
  std::shared_ptr<TextAsset> text = Resources::TryLoad<TextAsset>(normalized, error);
  if (!text) return nullptr;
  const std::string file = normalized + ".json";
  // With exceptions switched off, malformed text yields a discarded value instead of a throw, and
  // the check below turns it into an ordinary error.
  nlohmann::json doc = nlohmann::json::parse(text->text(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "catalog " + file + ": not a JSON object";
    return nullptr;
  }
  if (!doc.contains("entries") || !doc["entries"].is_array()) {
    error = "catalog " + file + ": no \"entries\" list";
    return nullptr;
  }
  std::vector<ResourceLocation> entries;
  std::set<std::string> addresses;
  const nlohmann::json& list = doc["entries"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& e = list[i];
    const std::string where = "Addressables: catalog " + file + ": entries[" + std::to_string(i) + "]: ";
    // Presence is tested before each access because indexing a const JSON object with a missing
    // key is undefined behaviour. The type tests likewise keep get<std::string>() from throwing.
    if (!e.is_object() || !e.contains("address") || !e["address"].is_string() || !e.contains("path") ||
        !e["path"].is_string()) {
      Log::Error(where + "needs an \"address\" and a \"path\" text; the entry is left out");
      continue;
    }
    ResourceLocation location;
    location.primaryKey = e["address"].get<std::string>();
    std::string pathError;
    if (location.primaryKey.empty()) {
      Log::Error(where + "the address is empty; the entry is left out");
      continue;
    }
    // internalId receives the normalized resource path, the form that scenes are later loaded by.
    // A path that normalizes to nothing is refused as well, with "empty" as the reason when no
    // other was given.
    if (!Resources::NormalizePath(e["path"].get<std::string>(), location.internalId, pathError) ||
        location.internalId.empty()) {
      Log::Error(where + "the path is refused (" + (pathError.empty() ? "empty" : pathError) +
                 "); the entry is left out");
      continue;
    }
    // Labels are optional, and an entry without them is found by its address only. One label that
    // is not a text drops the whole entry, not just that label.
    if (e.contains("labels")) {
      if (!e["labels"].is_array()) {
        Log::Error(where + "\"labels\" is not a list of texts; the entry is left out");
        continue;
      }
      bool ok = true;
      for (const nlohmann::json& label : e["labels"]) {
        if (!label.is_string()) ok = false;
        else location.labels.push_back(label.get<std::string>());
      }
      if (!ok) {
        Log::Error(where + "\"labels\" is not a list of texts; the entry is left out");
        continue;
      }
    }
    // This test comes last so that a rejected entry does not claim its address. If entries[0] has
    // address "UI/A" and broken labels, and entries[2] has the same address and is sound,
    // entries[2] is kept.
    if (!addresses.insert(location.primaryKey).second) {
      Log::Error(where + "the address '" + location.primaryKey + "' is listed twice; the first stays");
      continue;
    }
    entries.push_back(std::move(location));
  }
  return std::make_shared<ResourceLocator>(normalized, std::move(entries));
}

void EnsureInitialized() {
  AddressablesState& s = State();
  if (s.initialized) return;
  // Set before the read, so a failed default catalog is tried and logged once, not on every
  // lookup. Catalogs loaded explicitly afterwards still work.
  s.initialized = true;
  s.defaultLocator = ReadCatalog(Addressables::kDefaultCatalog, s.defaultError);
  if (s.defaultLocator) s.locators.insert(s.locators.begin(), s.defaultLocator);
  else Log::Error("Addressables: no usable catalog: " + s.defaultError + "; every key is unknown");
}

}  // namespace

// ---- locators ---------------------------------------------------------------------------

std::vector<std::string> ResourceLocator::Keys() const {
  // Addresses come first in catalog order, then labels in order of first use. The shared set keeps
  // a text that serves as both address and label, or a label on several entries, from appearing
  // twice.
  std::vector<std::string> keys;
  std::set<std::string> seen;
  for (const ResourceLocation& e : entries_)
    if (seen.insert(e.primaryKey).second) keys.push_back(e.primaryKey);
  for (const ResourceLocation& e : entries_)
    for (const std::string& label : e.labels)
      if (seen.insert(label).second) keys.push_back(label);
  return keys;
}

// Matches are exact and stay in catalog order. A label can yield many locations, and an entry
// whose address and label both equal the key is still returned once.
std::vector<ResourceLocation> ResourceLocator::Locate(std::string_view key) const {
  std::vector<ResourceLocation> out;
  for (const ResourceLocation& e : entries_)
    if (e.primaryKey == key || std::find(e.labels.begin(), e.labels.end(), key) != e.labels.end()) out.push_back(e);
  return out;
}

std::size_t ResourceManager::InstanceCount() const {
  // Destroyed objects are dropped first; otherwise an instance destroyed without ReleaseInstance
  // would still be counted.
  ForgetDeadInstances(State());
  return State().instances.size();
}

// Counts distinct assets, not holds: one asset held three times adds 1.
std::size_t ResourceManager::HeldAssetCount() const { return State().holds.size(); }

// ---- the system ---------------------------------------------------------------------------

std::string Addressables::StreamingAssetsSubFolder() { return "aa"; }

std::string Addressables::RuntimePath() { return (Resources::AssetRoot() / StreamingAssetsSubFolder()).string(); }

const ResourceManager& Addressables::GetResourceManager() {
  // The manager keeps no counts of its own but reads them from State(), so a single shared object
  // is enough.
  static const ResourceManager manager;
  return manager;
}

std::vector<std::shared_ptr<ResourceLocator>> Addressables::ResourceLocators() {
  EnsureInitialized();
  return State().locators;
}

AsyncOperationHandle<std::shared_ptr<ResourceLocator>> Addressables::Initialize() {
  EnsureInitialized();
  const AddressablesState& s = State();
  using H = AsyncOperationHandle<std::shared_ptr<ResourceLocator>>;
  // The catalog has been read by now, so the handle is already finished when returned. A repeated
  // call gives the same locator or the same stored error.
  if (!s.defaultLocator) return H::Failed("Initialize", s.defaultError);
  return H::Succeeded("Initialize", s.defaultLocator);
}

AsyncOperationHandle<std::shared_ptr<ResourceLocator>> Addressables::LoadContentCatalog(
    std::string_view catalogPath, std::string_view /*providerSuffix*/) {
  using H = AsyncOperationHandle<std::shared_ptr<ResourceLocator>>;
  const std::string name = "LoadContentCatalog(" + std::string(catalogPath) + ")";
  // Runs before the requested catalog is read, so the default catalog, if usable, takes the first
  // place in the list and wins when both know an address.
  EnsureInitialized();
  if (IsRemote(catalogPath)) {
    Log::Error("Addressables: " + name + ": remote catalogs are not supported; every catalog is a local file");
    return H::Failed(name, "remote catalogs are not supported");
  }
  std::string error;
  std::shared_ptr<ResourceLocator> locator = ReadCatalog(catalogPath, error);
  if (!locator) {
    Log::Error("Addressables: " + name + ": " + error);
    return H::Failed(name, error);
  }
  AddressablesState& s = State();
  // A catalog already in the list answers with its first locator and the fresh one is discarded.
  // The list so keeps one locator per id, and callers loading the same catalog twice share it.
  for (const auto& loaded : s.locators)
    if (loaded->LocatorId() == locator->LocatorId()) return H::Succeeded(name, loaded);
  s.locators.push_back(locator);
  return H::Succeeded(name, locator);
}

std::string Addressables::ResolveInternalId(std::string_view id) {
  std::string normalized, error;
  // A refused path gives an empty string, and the reason is dropped.
  return Resources::NormalizePath(id, normalized, error) ? normalized : std::string();
}

// ---- locations ------------------------------------------------------------------------------

std::vector<ResourceLocation> Addressables::Locate(std::string_view key) {
  // Searches the catalogs in load order and skips a location equal to one already found. The order
  // matters, because the key-based instantiate and scene calls use only the front entry.
  EnsureInitialized();
  std::vector<ResourceLocation> out;
  for (const auto& locator : State().locators)
    for (ResourceLocation& l : locator->Locate(key))
      if (std::find(out.begin(), out.end(), l) == out.end()) out.push_back(std::move(l));
  return out;
}

// Example: key A finds {x, y} and key B finds {y, z}. None and UseFirst give {x, y}, Union gives
// {x, y, z} and Intersection gives {y}. An empty key list gives an empty result in every mode.
std::vector<ResourceLocation> Addressables::LocateAll(const std::vector<std::string>& keys, MergeMode mode) {
  std::vector<ResourceLocation> out;
  bool first = true;
  for (const std::string& key : keys) {
    std::vector<ResourceLocation> found = Locate(key);
    switch (mode) {
      case MergeMode::None:
      case MergeMode::UseFirst:
        // Keys that find nothing are passed over, so the result belongs to the first key that is
        // known; if none is, the empty list is returned at the end.
        if (!found.empty()) return found;
        break;
      case MergeMode::Union:
        for (ResourceLocation& l : found)
          if (std::find(out.begin(), out.end(), l) == out.end()) out.push_back(std::move(l));
        break;
      case MergeMode::Intersection:
        // The flag is needed because an empty list is also a valid interim result: if the first
        // key finds nothing, the intersection must stay empty and not restart with the second
        // key's locations.
        if (first) out = std::move(found);
        else std::erase_if(out, [&](const ResourceLocation& l) { return std::find(found.begin(), found.end(), l) == found.end(); });
        break;
    }
    first = false;
  }
  return out;
}

// An unknown key is no failure here: the handle succeeds with an empty list, so callers check the
// list and not the status.
AsyncOperationHandle<std::vector<ResourceLocation>> Addressables::LoadResourceLocations(std::string_view key) {
  return AsyncOperationHandle<std::vector<ResourceLocation>>::Succeeded(
      "LoadResourceLocations(" + std::string(key) + ")", Locate(key));
}

AsyncOperationHandle<std::vector<ResourceLocation>> Addressables::LoadResourceLocations(
    const std::vector<std::string>& keys, MergeMode mode) {
  return AsyncOperationHandle<std::vector<ResourceLocation>>::Succeeded("LoadResourceLocations",
                                                                       LocateAll(keys, mode));
}

// ---- downloads ----------------------------------------------------------------------------

AsyncOperationHandle<bool> Addressables::DownloadDependencies(std::string_view key) {
  // Fails without looking the key up, so a known key gets the same answer as an unknown one.
  return AsyncOperationHandle<bool>::Failed("DownloadDependencies(" + std::string(key) + ")",
                                            "downloads are not supported: every asset is local");
}

AsyncOperationHandle<std::int64_t> Addressables::GetDownloadSize(std::string_view key) {
  const std::string name = "GetDownloadSize(" + std::string(key) + ")";
  // A known key needs 0 bytes because its asset is local; only a key without any location fails.
  if (Locate(key).empty()) return AsyncOperationHandle<std::int64_t>::Failed(name, "no catalog knows the key");
  return AsyncOperationHandle<std::int64_t>::Succeeded(name, 0);
}

// ---- assets -------------------------------------------------------------------------------

void Addressables::AddHold(std::shared_ptr<void> asset) {
  // The map creates a Hold with count 0 for a new asset, so the first call brings it to 1. The key
  // is taken from the pointer before the pointer is moved into the record.
  Hold& hold = State().holds[asset.get()];
  hold.asset = std::move(asset);
  ++hold.count;
}

void Addressables::DropHold(const void* asset) {
  if (!asset) return;
  auto& holds = State().holds;
  auto it = holds.find(asset);
  if (it == holds.end()) return;
  // Each call undoes one AddHold: after two holds, the first drop leaves 1 and the second erases
  // the record with its shared pointer. Null and unheld assets are ignored above, so a surplus
  // drop changes nothing.
  if (--it->second.count <= 0) holds.erase(it);
}

// ---- instances ----------------------------------------------------------------------------

AsyncOperationHandle<Ref<GameObject>> Addressables::InstantiateAsync(std::string_view key, Transform* parent,
                                                                    bool instantiateInWorldSpace, bool trackHandle) {
  InstantiationParameters p;
  p.parent = parent;
  p.instantiateInWorldSpace = instantiateInWorldSpace;
  return InstantiateAsync(key, p, trackHandle);
}

AsyncOperationHandle<Ref<GameObject>> Addressables::InstantiateAsync(std::string_view key, Vector3 position,
                                                                    float rotation, Transform* parent,
                                                                    bool trackHandle) {
  InstantiationParameters p;
  p.position = position;
  p.rotation = rotation;
  p.parent = parent;
  // Tells the shared overload to build with the given position and rotation; without it they would
  // be ignored and the world-space flag used instead.
  p.setPositionRotation = true;
  return InstantiateAsync(key, p, trackHandle);
}

AsyncOperationHandle<Ref<GameObject>> Addressables::InstantiateAsync(std::string_view key,
                                                                    const InstantiationParameters& parameters,
                                                                    bool trackHandle) {
  std::vector<ResourceLocation> locations = Locate(key);
  if (locations.empty())
    return AsyncOperationHandle<Ref<GameObject>>::Failed("InstantiateAsync(" + std::string(key) + ")",
                                                         "no catalog has a location for the key");
  // When a label covers several assets, only the first is instantiated: the earliest catalog entry
  // of the earliest loaded catalog that matches.
  return InstantiateAsync(locations.front(), parameters, trackHandle);
}

AsyncOperationHandle<Ref<GameObject>> Addressables::InstantiateAsync(const ResourceLocation& location,
                                                                    const InstantiationParameters& parameters,
                                                                    bool trackHandle) {
  const std::string name = "InstantiateAsync(" + location.primaryKey + ")";
  // This handle goes back to the caller at once; the callback below settles it through Succeed or
  // Fail on each of its paths.
  auto made = AsyncOperationHandle<Ref<GameObject>>::Start(name);
  auto load = LoadAsset<Template>(location);
  // The parent may be destroyed while the template loads, so it is kept as a Ref and looked at
  // again later. hadParent separates that case from a call that never named a parent, since the
  // Ref is empty in both.
  const Ref<Transform> parent = parameters.parent;
  const bool hadParent = parameters.parent != nullptr;
  load.OnCompleted([load, made, parent, hadParent, parameters, trackHandle, name] {
    std::shared_ptr<Template> source = load.Result();
    // Released ahead of the checks so that every exit below gives the load back. The local shared
    // pointer keeps the template alive for the build.
    Release(load);
    if (!source) {
      made.Fail(load.OperationException());
      return;
    }
    if (hadParent && !parent) {
      made.Fail(name + ": the parent was destroyed while the template loaded");
      return;
    }
    GameObject* go = parameters.setPositionRotation
                         ? Instantiate(*source, parameters.position, parameters.rotation, parent.Get())
                         : Instantiate(*source, parent.Get(), parameters.instantiateInWorldSpace);
    if (!go) {
      made.Fail(name + ": the template " + source->source() + " could not be built");
      return;
    }
    // Tracking stores the template beside the object, so the template lives at least as long as
    // the record. An untracked object gets no record; ReleaseInstance returns false for it and its
    // owner has to destroy it.
    if (trackHandle) State().instances.push_back({Ref<GameObject>(go), std::move(source)});
    made.Succeed(Ref<GameObject>(go));
  });
  return made;
}

bool Addressables::ReleaseInstance(GameObject& instance) {
  AddressablesState& s = State();
  ForgetDeadInstances(s);
  const Ref<GameObject> ref(instance);
  auto it = std::find_if(s.instances.begin(), s.instances.end(), [&](const Instance& i) { return i.object == ref; });
  // False means the object is not tracked: made with trackHandle off, made elsewhere, or already
  // released. It is then left untouched.
  if (it == s.instances.end()) return false;
  // The record goes before the object is destroyed, so a second call for the same object returns
  // false instead of destroying it twice.
  s.instances.erase(it);
  Object::Destroy(&instance);
  return true;
}

bool Addressables::ReleaseInstance(const AsyncOperationHandle<Ref<GameObject>>& handle) {
  GameObject* go = handle.Result().Get();
  // The handle is released only together with its instance. If the object is gone or untracked,
  // the handle stays as it was and the caller still has to release it.
  if (!go || !ReleaseInstance(*go)) return false;
  handle.Release();
  return true;
}

// ---- scenes -------------------------------------------------------------------------------

AsyncOperationHandle<SceneInstance> Addressables::LoadSceneAsync(std::string_view key, LoadSceneMode loadMode,
                                                                 bool activateOnLoad, int priority) {
  std::vector<ResourceLocation> locations = Locate(key);
  if (locations.empty())
    return AsyncOperationHandle<SceneInstance>::Failed("LoadSceneAsync(" + std::string(key) + ")",
                                                       "no catalog has a location for the key");
  return LoadSceneAsync(locations.front(), loadMode, activateOnLoad, priority);
}

AsyncOperationHandle<SceneInstance> Addressables::LoadSceneAsync(const ResourceLocation& location,
                                                                 LoadSceneMode loadMode, bool activateOnLoad,
                                                                 int /*priority*/) {
  const std::string name = "LoadSceneAsync(" + location.primaryKey + ")";
  // Refused before anything is loaded, so the open scenes stay as they are.
  if (!activateOnLoad)
    return AsyncOperationHandle<SceneInstance>::Failed(name, "a scene is always activated when it is loaded");
  Scene* scene = SceneLoader::LoadScene(location.internalId);
  if (!scene) return AsyncOperationHandle<SceneInstance>::Failed(name, "the scene " + location.internalId + " could not be loaded");
  // The other scenes close only after the new one has loaded, so a failed load leaves the current
  // scenes open. The persistent scene is spared, and other load modes close nothing.
  if (loadMode == LoadSceneMode::Single) {
    Engine& engine = Engine::Get();
    for (Scene* open : engine.LoadedScenes())
      if (open != scene && open != &engine.PersistentScene()) engine.UnloadScene(*open);
  }
  return AsyncOperationHandle<SceneInstance>::Succeeded(name, SceneInstance{scene});
}

AsyncOperationHandle<SceneInstance> Addressables::UnloadSceneAsync(const AsyncOperationHandle<SceneInstance>& handle,
                                                                   bool autoReleaseHandle) {
  // The scene is copied out first, because the handle may be released before this method returns.
  // The unload result travels in its own handle.
  SceneInstance scene = handle.Result();
  auto done = UnloadSceneAsync(scene, false);
  if (autoReleaseHandle) handle.Release();
  return done;
}

AsyncOperationHandle<SceneInstance> Addressables::UnloadSceneAsync(const SceneInstance& scene,
                                                                   bool /*autoReleaseHandle*/) {
  const std::string name = "UnloadSceneAsync";
  if (!scene.scene) return AsyncOperationHandle<SceneInstance>::Failed(name, "no scene");
  Engine& engine = Engine::Get();
  std::vector<Scene*> open = engine.LoadedScenes();
  // The pointer is compared with the open scenes before it is used, so unloading the same scene
  // twice fails with a message instead of reaching a closed scene. The persistent scene is refused
  // in the same way.
  if (std::find(open.begin(), open.end(), scene.scene) == open.end() || scene.scene == &engine.PersistentScene())
    return AsyncOperationHandle<SceneInstance>::Failed(name, "the scene is not open");
  engine.UnloadScene(*scene.scene);
  // The result holds no scene, so passing it to another unload fails with "no scene".
  return AsyncOperationHandle<SceneInstance>::Succeeded(name, SceneInstance{});
}

}  // namespace skewers

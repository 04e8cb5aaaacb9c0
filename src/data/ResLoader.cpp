#include "data/ResLoader.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/scene/Template.h"

namespace skewers {
namespace {

/// The file, relative to the asset root, that stands at resource path `path` with any extension;
/// empty when there is none (or the path is refused).
std::string AnyFileAt(const std::string& path) {
  std::string normalized, error;
  if (!Resources::NormalizePath(path, normalized, error) || normalized.empty()) return {};
  const std::filesystem::path wanted = Resources::AssetRoot() / normalized;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(wanted.parent_path(), ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::filesystem::path& p = entry.path();
    if (p.stem() == wanted.filename() && p.extension() != ".meta") return normalized + p.extension().string();
  }
  return {};
}

/// Builds the template at `key` as `build` says, after an asynchronous read; fails with an error
/// naming the path when there is no template or it cannot be built.
template <class Build>
Task<Ref<GameObject>> LoadAndBuild(std::string key, Ref<Transform> parent, bool hadParent, Build build) {
  std::shared_ptr<Template> source = co_await Resources::LoadAsync<Template>(key);
  if (!source) throw std::runtime_error("ResLoader: no template at '" + key + "'");
  if (hadParent && !parent) throw std::runtime_error("ResLoader: the parent of '" + key + "' was destroyed while it loaded");
  GameObject* go = build(*source, parent.Get());
  if (!go) throw std::runtime_error("ResLoader: the template '" + key + "' could not be built");
  co_return Ref<GameObject>(go);
}

}  // namespace

Task<Ref<GameObject>> ResLoader::InstantiateAsync(std::string key, Transform* parent, bool isWorldPos,
                                                  bool /*trackHandle*/) {
  return LoadAndBuild(std::move(key), Ref<Transform>(parent), parent != nullptr,
                      [isWorldPos](const Template& t, Transform* p) { return Instantiate(t, p, isWorldPos); });
}

Task<Ref<GameObject>> ResLoader::InstantiateAsync(std::string key, Vector3 position, float rotation, Transform* parent,
                                                  bool /*trackHandle*/) {
  return LoadAndBuild(std::move(key), Ref<Transform>(parent), parent != nullptr,
                      [position, rotation](const Template& t, Transform* p) { return Instantiate(t, position, rotation, p); });
}

Task<std::shared_ptr<void>> ResLoader::LoadErased(AssetLoadKind kind, std::string key) {
  std::shared_ptr<void> asset = co_await kind.fromResources(key);
  if (!asset) {
    const std::string other = AnyFileAt(key);
    if (!other.empty())
      throw std::runtime_error("ResLoader: '" + other + "' is not an asset of the kind asked for");
  }
  co_return asset;
}

}  // namespace skewers

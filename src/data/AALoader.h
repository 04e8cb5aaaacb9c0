// AALoader: the loader over the addressable asset system (Addressables), whose keys are
// addresses of its catalogs ("UI/MainMenu").
//
// Nothing fails its tasks: an address the catalogs lack, a missing or broken template, an asset
// of another kind all complete the task with null. Objects made with trackHandle on belong to
// the system, and Addressables::ReleaseInstance releases them.
#pragma once

#include "data/ILoader.h"

namespace skewers {

class AALoader final : public ILoader {
 public:
  Task<Ref<GameObject>> InstantiateAsync(std::string key, Transform* parent = nullptr, bool isWorldPos = false,
                                         bool trackHandle = true) override;
  Task<Ref<GameObject>> InstantiateAsync(std::string key, Vector3 position, float rotation,
                                         Transform* parent = nullptr, bool trackHandle = true) override;

 protected:
  Task<std::shared_ptr<void>> LoadErased(AssetLoadKind kind, std::string key) override;
};

}  // namespace skewers

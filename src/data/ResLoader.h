// ResLoader: the loader over the engine's built-in resources, whose keys are resource paths
// ("UI/MainMenu", "levels/Level1"). The default loader of LoaderMgr.
//
// An instantiation of a path with no template (or a template that cannot be built) fails its
// task with an error naming the path; trackHandle is ignored, since only the addressable system
// releases objects. LoadAsync completes with null when nothing is at the path, and fails with an
// error when something is there that is not of the kind asked for.
#pragma once

#include "data/ILoader.h"

namespace skewers {

class ResLoader final : public ILoader {
 public:
  Task<Ref<GameObject>> InstantiateAsync(std::string key, Transform* parent = nullptr, bool isWorldPos = false,
                                         bool trackHandle = true) override;
  Task<Ref<GameObject>> InstantiateAsync(std::string key, Vector3 position, float rotation,
                                         Transform* parent = nullptr, bool trackHandle = true) override;

 protected:
  Task<std::shared_ptr<void>> LoadErased(AssetLoadKind kind, std::string key) override;
};

}  // namespace skewers

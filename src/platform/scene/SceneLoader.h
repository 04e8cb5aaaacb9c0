// SceneLoader: loads a scene file — a template file with several roots ("roots": [...]) or a
// single-root template — into a new engine scene.
//
// Supports: scene files below the asset root ("scenes/Start"), named by their "name" or file
// stem; every root built and every field set before any root is activated, then the roots
// activated in file order, so Awake runs at load in hierarchy order. The loaded scene becomes
// the active scene before activation, so objects created by Awake land in it.
// Does not support: unloading the scenes open before (Engine::UnloadScene does that), loading
// in the background (the file is read synchronously).
#pragma once

#include <string_view>

#include "platform/scene/Scene.h"

namespace skewers {

class SceneLoader {
 public:
  /// Loads the scene file at resource path `path` into a new scene (Engine::CreateScene, with
  /// `path` as the scene's path) and returns it; the engine owns it. Null after an error log
  /// when the file is missing or cannot be built; then no scene is left behind and the active
  /// scene is unchanged.
  static Scene* LoadScene(std::string_view path);
};

}  // namespace skewers

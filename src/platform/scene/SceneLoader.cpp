#include "platform/scene/SceneLoader.h"

#include <string>

#include "platform/base/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"

namespace skewers {

Scene* SceneLoader::LoadScene(std::string_view path) {
  std::string error;
  std::shared_ptr<Template> file = Resources::TryLoad<Template>(path, error);
  if (!file) {
    Debug::LogError("SceneLoader: cannot load the scene '" + std::string(path) + "': " + error);
    return nullptr;
  }
  Engine& engine = Engine::Get();
  Scene* previous = engine.LoadedScenes().size() > 1 ? &engine.ActiveScene() : nullptr;
  // A scene file names its scene; a plain template loaded as a scene is named after its file.
  const std::string& key = file->path();  // the normalised resource path
  std::string name = file->name();
  if (!file->IsScene()) name = key.substr(key.rfind('/') + 1);  // npos + 1 is 0
  Scene& scene = engine.CreateScene(std::move(name), key);
  // Active before the roots are: objects that Awake creates belong to the scene being loaded.
  engine.SetActiveScene(scene);
  std::vector<GameObject*> roots = InstantiateRoots(*file, scene);
  if (roots.empty() && file->rootCount() > 0) {
    engine.UnloadScene(scene);
    if (previous) engine.SetActiveScene(*previous);
    Debug::LogError("SceneLoader: the scene '" + std::string(path) + "' was not loaded");
    return nullptr;
  }
  return &scene;
}

}  // namespace skewers

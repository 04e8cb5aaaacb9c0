// SceneSingleton<T>: strict one-per-scene access to the component class T.
//
// Each loaded scene holds at most one T; InstanceIn(scene) finds it, or creates it with
// SingletonAttribute Automatic (a scene singleton is never persistent), and two in one scene
// are an error. T takes part from its own lifecycle hooks:
//
//   void Awake() override { SceneSingleton<Board>::OnInstanceCreated(this); }
//   void OnDestroy() override { SceneSingleton<Board>::OnInstanceDestroyed(this); }
//
// A scene is valid while the engine has it loaded (the persistent scene included); an invalid
// scene has no name to show, so its messages name it ''. Errors are std::logic_error carrying
// the message ({0} is T's full type name, {1} the scene's name). The map from scene to instance
// holds handles and starts afresh with each engine run. Main thread.
#pragma once

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/SingletonAttribute.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RunStatic.h"
#include "platform/scene/Scene.h"
#include "platform/tasks/Time.h"

namespace skewers {

template <class T>
class SceneSingleton {
 public:
  static bool persistent() { return SingletonAttributeOf<T>().Persistent; }
  static bool automatic() { return SingletonAttributeOf<T>().Automatic; }
  /// The configured object name; empty when none is configured.
  static std::string name() { return SingletonAttributeOf<T>().Name; }
  static HideFlags hideFlags() { return SingletonAttributeOf<T>().hideFlags; }

  /// True while the engine has `scene` loaded. Compares addresses only: an unloaded scene is
  /// never read.
  static bool IsValid(const Scene* scene) {
    Engine* engine = Engine::Current();
    if (!engine || !scene) return false;
    const std::vector<Scene*> loaded = engine->LoadedScenes();
    return std::find(loaded.begin(), loaded.end(), scene) != loaded.end();
  }

  /// Throws "Scene '{name}' is invalid and cannot be used in singleton operations." unless
  /// `scene` is valid.
  static void EnsureSceneValid(const Scene* scene) {
    if (!IsValid(scene))
      throw std::logic_error("Scene '" + SceneName(scene) + "' is invalid and cannot be used in singleton operations.");
  }

  /// Every T in the loaded scenes (active objects) whose object belongs to `scene`.
  static std::vector<T*> FindInstances(const Scene* scene) {
    std::vector<T*> out;
    if (Engine* engine = Engine::Current())
      for (T* t : engine->FindObjectsOfType<T>())
        if (t->gameObject().scene() == scene) out.push_back(t);
    return out;
  }

  /// While playing: whether `scene` has a live instance mapped; otherwise whether exactly one T
  /// is found in it. Throws for an invalid scene.
  static bool InstantiatedIn(const Scene* scene) {
    EnsureSceneValid(scene);
    if (Application::isPlaying()) return Mapped(scene) != nullptr;
    return FindInstances(scene).size() == 1;
  }

  /// The scene's T: the mapped one while playing, else FindOrCreateInstance. Throws for an
  /// invalid scene.
  static T* InstanceIn(Scene* scene) {
    EnsureSceneValid(scene);
    if (Application::isPlaying())
      if (T* mapped = Mapped(scene)) return mapped;
    return FindOrCreateInstance(scene);
  }

  /// The one T in `scene`. More than one: throws "More than one '{0}' singleton in scene
  /// '{1}'.". None: with Automatic, a new object named `name` (or T's simple name) in `scene`
  /// with a T (throws "Scene singletons cannot be persistent." when Persistent is set too);
  /// without, throws "Missing '{0}' singleton in scene '{1}'.".
  static T* FindOrCreateInstance(Scene* scene) {
    std::vector<T*> found = FindInstances(scene);
    if (found.size() == 1) return found.front();
    if (found.size() > 1) throw std::logic_error(Format("More than one '{0}' singleton in scene '{1}'.", scene));
    if (!automatic()) throw std::logic_error(Format("Missing '{0}' singleton in scene '{1}'.", scene));
    if (persistent()) throw std::logic_error("Scene singletons cannot be persistent.");
    EnsureSceneValid(scene);
    const std::string objectName = name().empty() ? std::string(T::StaticType().simpleName) : name();
    GameObject& go = GameObject::Create(objectName, scene);
    go.SetHideFlags(hideFlags());
    T& made = go.template AddComponent<T>();
    made.SetHideFlags(hideFlags());
    return &made;
  }

  /// Called from T's creation step: maps the instance's scene to it. Throws "More than one '{0}'
  /// singleton in scene '{1}'." when that scene has a live instance mapped already.
  static void OnInstanceCreated(T* instance) {
    Scene* scene = instance->gameObject().scene();
    if (Mapped(scene)) throw std::logic_error(Format("More than one '{0}' singleton in scene '{1}'.", scene));
    Map()[scene] = Ref<T>(instance);
  }

  /// Called from T's destruction step. In a valid scene: removes the scene's entry when it maps
  /// to `instance`, else throws "Trying to destroy invalid instance of '{0}' singleton in scene
  /// '{1}'."; in a scene no longer valid: removes whichever entry maps to `instance`.
  static void OnInstanceDestroyed(T* instance) {
    const ObjectId id = Ref<T>(instance).Id();
    Scene* scene = instance->gameObject().scene();
    auto& map = Map();
    if (IsValid(scene)) {
      auto it = map.find(scene);
      if (it == map.end() || it->second.Id() != id)
        throw std::logic_error(Format("Trying to destroy invalid instance of '{0}' singleton in scene '{1}'.", scene));
      map.erase(it);
      return;
    }
    std::erase_if(map, [&](const auto& entry) { return entry.second.Id() == id; });
  }

 private:
  using SceneMap = std::map<const Scene*, Ref<T>>;
  static SceneMap& Map() { return RunStatic<SceneMap, SceneSingleton>(); }
  /// The live instance mapped to `scene`, or null (an entry whose instance died counts as none).
  static T* Mapped(const Scene* scene) {
    auto& map = Map();
    auto it = map.find(scene);
    return it == map.end() ? nullptr : it->second.Get();
  }
  static std::string SceneName(const Scene* scene) { return IsValid(scene) ? scene->name() : std::string(); }
  static std::string Format(std::string pattern, const Scene* scene) {
    pattern.replace(pattern.find("{0}"), 3, T::StaticType().fullName);
    pattern.replace(pattern.find("{1}"), 3, SceneName(scene));
    return pattern;
  }
};

}  // namespace skewers

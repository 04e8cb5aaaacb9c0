// Singleton<T>: strict one-per-application access to the component class T.
//
// Unlike the registry, which takes the first manager it finds, Singleton<T> insists: no T in the
// loaded scenes is an error (or, with SingletonAttribute Automatic, a new object with a T),
// two are an error. T takes part from its own lifecycle hooks:
//
//   void Awake() override { Singleton<Hud>::OnInstanceCreated(this); }
//   void OnDestroy() override { Singleton<Hud>::OnInstanceDestroyed(this); }
//
// Errors are std::logic_error carrying the message ({0} is T's full type name). The recorded
// instance is a handle, so a T destroyed without telling reads as none. The record and the set
// of instances seen starts afresh with each engine run. Main thread, while an engine runs;
// the lock only serialises the operations (it is reentrant, as creation reports back into it).
#pragma once

#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/SingletonAttribute.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RunStatic.h"
#include "platform/tasks/Time.h"

namespace skewers {

template <class T>
class Singleton {
 public:
  static bool persistent() { return SingletonAttributeOf<T>().Persistent; }
  static bool automatic() { return SingletonAttributeOf<T>().Automatic; }
  /// The configured object name; empty when none is configured.
  static std::string name() { return SingletonAttributeOf<T>().Name; }
  static HideFlags hideFlags() { return SingletonAttributeOf<T>().hideFlags; }

  /// While playing: whether an instance is recorded; otherwise whether exactly one T exists.
  static bool instantiated() {
    std::lock_guard guard(Lock());
    if (Application::isPlaying()) return static_cast<bool>(Shared().instance);
    return FindInstances().size() == 1;
  }

  /// The one T: the recorded one, else the result of Instantiate (which may throw).
  static T* instance() {
    std::lock_guard guard(Lock());
    if (!Application::isPlaying()) return Instantiate();
    if (!Shared().instance) Instantiate();
    return Shared().instance.Get();
  }

  /// Every T in the loaded scenes (active objects), in hierarchy order.
  static std::vector<T*> FindInstances() {
    Engine* engine = Engine::Current();
    return engine ? engine->FindObjectsOfType<T>() : std::vector<T*>{};
  }

  /// Finds the one T and records it. None: with Automatic, a new object named `name` (or T's
  /// simple name) with a T, kept across scene loads when Persistent; otherwise throws "Missing
  /// '{0}' singleton in the scene.". More than one: throws "More than one '{0}' singleton in the
  /// scene.". Yields the recorded instance (a created T records itself in its Awake).
  static T* Instantiate() {
    std::lock_guard guard(Lock());
    std::vector<T*> found = FindInstances();
    if (found.size() == 1) {
      Shared().instance = found.front();
    } else if (found.empty()) {
      if (!automatic()) throw std::logic_error(Format("Missing '{0}' singleton in the scene."));
      if (!Engine::Current()) throw std::logic_error(Format("No engine runs to create the '{0}' singleton in."));
      const std::string objectName = name().empty() ? std::string(T::StaticType().simpleName) : name();
      GameObject& go = GameObject::Create(objectName);
      go.SetHideFlags(hideFlags());
      go.template AddComponent<T>().SetHideFlags(hideFlags());  // records itself (OnInstanceCreated)
      if (persistent() && Application::isPlaying()) go.DontDestroyOnLoad();
    } else {
      throw std::logic_error(Format("More than one '{0}' singleton in the scene."));
    }
    return Shared().instance.Get();
  }

  /// Called from T's creation step. Records `instance` unless it was seen already; throws "More
  /// than one '{0}' singleton in the scene." when another instance is recorded.
  static void OnInstanceCreated(T* instance) {
    std::lock_guard guard(Lock());
    State& s = Shared();
    const Ref<T> ref(instance);
    if (s.awoken.contains(ref)) return;
    if (s.instance && s.instance != ref) throw std::logic_error(Format("More than one '{0}' singleton in the scene."));
    s.instance = ref;
    s.awoken.insert(ref);
  }

  /// Called from T's destruction step. Clears the record; throws "Trying to destroy invalid
  /// instance of '{0}' singleton." when `instance` is not the recorded one.
  static void OnInstanceDestroyed(T* instance) {
    std::lock_guard guard(Lock());
    State& s = Shared();
    if (!instance || s.instance.Id() != Ref<T>(instance).Id())
      throw std::logic_error(Format("Trying to destroy invalid instance of '{0}' singleton."));
    s.instance.Reset();
  }

 private:
  struct State {
    Ref<T> instance;
    std::unordered_set<Ref<T>> awoken;
  };
  static State& Shared() { return RunStatic<State>(); }
  static std::recursive_mutex& Lock() {
    static std::recursive_mutex lock;
    return lock;
  }
  static std::string Format(const std::string& pattern) {
    std::string out = pattern;
    out.replace(out.find("{0}"), 3, T::StaticType().fullName);
    return out;
  }
};

}  // namespace skewers

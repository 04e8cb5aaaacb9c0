// Engine: the frame loop, the scenes, and the lists of components the loop calls.
//
// One main thread. Each frame:
//   input → pending Starts → fixed steps (accumulator, 0.02 s, at most kMaxFixedSteps a frame)
//   running FixedUpdate then the physics systems → Update by priority → task continuations →
//   animators and tweens → LateUpdate → render → deferred destruction.
// Later systems (physics, rendering, animation, input) join the loop through AddSystem.
//
// Exactly one engine is current at a time; the game's statics and the Time facade read it.
// Tests make one per test; its destruction destroys every scene (running the destruction
// hooks) and ends every routine still waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/scene/Scene.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Time.h"

namespace skewers {

/// Places in the frame where systems run, in frame order.
enum class EnginePhase {
  Input,          ///< start of frame: poll the window, route pointer events
  PhysicsStep,    ///< after FixedUpdate, once per fixed step: step worlds, dispatch contacts
  Continuations,  ///< after Update: resume task routines that are due
  Animation,      ///< after continuations: animators, tweens
  Render,         ///< after LateUpdate: draw
  EndOfFrame,     ///< after deferred destruction
};

struct EngineSettings {
  /// Virtual clock (tests, headless) or real clock (play).
  bool virtualClock = true;
  std::int64_t virtualFrameNs = VirtualClock::kDefaultFrameNs;
  /// Fixed physics step, in nanoseconds (0.02 s).
  std::int64_t fixedStepNs = 20'000'000;
  /// At most this many fixed steps run in one frame; the rest of a long frame is dropped so
  /// a slow frame never snowballs.
  int maxFixedStepsPerFrame = 8;
  /// The longest frame the clock counts, in nanoseconds (a debugger stop is not a 10 s frame).
  std::int64_t maximumDeltaNs = 333'333'333;
};

class Engine {
 public:
  /// Makes this engine current (the one current before it comes back when this one ends).
  explicit Engine(EngineSettings settings = {});
  /// Destroys every scene, running the destruction hooks. The current engine also ends every
  /// routine still waiting; an engine ended out of order (replaced by assignment) leaves the
  /// current one, its routines and its run-wide state alone.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The running engine; asserts in debug builds when there is none.
  static Engine& Get();
  static Engine* Current() { return current_; }
  /// Grows with every engine made; state that must not outlive a run compares it.
  static std::uint64_t RunId() { return runId_; }

  /// Runs one whole frame.
  void RunFrame();
  void RunFrames(int count);
  /// Runs frames until at least `ms` milliseconds of clock time have passed.
  void RunFor(double ms);

  // ---- Scenes ----
  /// Makes a new empty scene, loaded after the others; it becomes active if none was.
  Scene& CreateScene(std::string name, std::string path = {});
  Scene& ActiveScene();
  void SetActiveScene(Scene& scene);
  /// Destroys a scene and everything in it now.
  void UnloadScene(Scene& scene);
  /// The loaded scenes in load order, the persistent scene (objects that survive scene loads)
  /// last.
  std::vector<Scene*> LoadedScenes();
  Scene& PersistentScene();

  /// Every live T in the loaded scenes, in hierarchy order: scenes in load order, roots in
  /// order, depth first, components in order. Inactive objects count only when asked. A T
  /// waiting for destruction (itself, its object or a parent of it) is no longer found.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Scene* s : LoadedScenes())
      for (auto& root : s->roots())
        for (T* t : root->template GetComponentsInChildren<T>(includeInactive))
          if (!IsBeingDestroyed(*t)) out.push_back(t);
    return out;
  }
  /// The first T FindObjectsOfType would list; null if none.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    ForEachObjectOfType<T>([&](T& t) {
      found = &t;
      return false;
    }, includeInactive);
    return found;
  }
  /// Calls visit(T&) for each T FindObjectsOfType would list, in its order, without building the
  /// list (the frame asks for its renderers and its camera this way); `visit` returns false to
  /// stop.
  template <class T, class F>
  void ForEachObjectOfType(F&& visit, bool includeInactive = false) {
    for (Scene* s : LoadedScenes())
      for (auto& root : s->roots()) {
        const bool goOn = root->VisitTree(includeInactive, [&](const GameObject& go) {
          for (auto& c : go.components())
            if (T* t = GameObject::As<T>(c.get()); t && !IsBeingDestroyed(*t) && !visit(*t)) return false;
          return true;
        });
        if (!goOn) return;
      }
  }
  /// True when `c`, its object or one of the object's parents waits for destruction.
  static bool IsBeingDestroyed(const Component& c) {
    if (c.IsDestroyPending()) return true;
    for (const GameObject* go = &c.gameObject(); go; go = go->parent())
      if (go->IsDestroyPending()) return true;
    return false;
  }
  /// First active object with the tag; null if none.
  GameObject* FindWithTag(std::string_view tag);

  // ---- Systems ----
  using SystemId = int;
  /// Runs `fn` at `phase` every frame (or every fixed step for PhysicsStep), after the
  /// systems added before it at the same phase. Returns an id for RemoveSystem.
  SystemId AddSystem(EnginePhase phase, std::function<void()> fn);
  void RemoveSystem(SystemId id);

  // ---- Application ----
  /// Sends OnApplicationPause(paused) to every active component.
  void SendApplicationPause(bool paused);
  /// Sends OnApplicationQuit once, then destroys every scene. Later calls do nothing.
  void Quit();
  bool quitting() const { return quitting_; }

  Clock& clock() { return *clock_; }
  const EngineSettings& settings() const { return settings_; }

  /// Destroys now every object whose destruction was requested.
  void FlushDestroyed();

  // ---- Internal: used by Object, GameObject, Component and Time ----
  TimeState& time() { return time_; }
  void Enlist(Component& c);
  void Delist(Component& c);
  void QueueDestroy(Object& o);
  /// Destroys an object now: a game object's subtree runs OnDisable and OnDestroy children
  /// first, then everything is freed. Works with or without a current engine.
  static void DestroyNow(Object& o);
  void QueueStart(Component& c);

 private:
  /// The components of one update priority, a list per per-frame hook (FixedUpdate, Update,
  /// LateUpdate), each holding only the components whose type overrides that hook.
  struct Bucket {
    std::vector<Component*> items[Component::kFrameHookCount];
    std::uint32_t holes[Component::kFrameHookCount] = {};
  };
  template <class F> void ForEachListed(int hook, F&& f);
  void RunSystems(EnginePhase phase);
  /// Makes `e` the running engine, and its times the ones the Time facade reads.
  static void MakeCurrent(Engine* e);
  void RunStarts();
  void Compact();
  void DestroyAllScenes();

  inline static Engine* current_ = nullptr;  // the running engine (main thread)
  inline static std::uint64_t runId_ = 0;

  EngineSettings settings_;
  std::unique_ptr<Clock> clock_;
  TimeState time_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  Scene* active_ = nullptr;
  std::map<int, Bucket> lists_;
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Ref<Object>> pendingDestroy_;
  struct System {
    SystemId id;
    EnginePhase phase;
    std::function<void()> fn;
  };
  std::vector<System> systems_;
  SystemId nextSystemId_ = 1;
  bool quitting_ = false;
  Engine* previous_ = nullptr;
};

}  // namespace skewers

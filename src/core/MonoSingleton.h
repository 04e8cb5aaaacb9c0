// MonoSingleton: the bases of the component managers.
//
// MonoSingleton<> (no argument) is the common, non-generic base through which start-up finds
// every component manager in the loaded scenes. MonoSingleton<T> is the base a manager T
// derives from (class AudioMgr : public MonoSingleton<AudioMgr>); it carries the registry's
// marker and runs at update priority -30, after the registry and before ordinary components.
//
// A component manager lives for the whole run. Its destruction step replaces QuilMono's and
// does not drop its event-bus subscriptions; the bus skips handlers of a destroyed subscriber,
// so they are never called. Destroying it sets T's applicationIsQuitting, and Instance yields
// nothing from then on.
//
// Shared state per T (recorded instance, applicationIsQuitting) starts afresh with each
// engine run. The game never uses Instance; it fetches managers through Game::GetMgr.
#pragma once

#include <mutex>
#include <string_view>
#include <type_traits>

#include "core/ISingleton.h"
#include "core/QuilMono.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RunStatic.h"

namespace skewers {

template <class T = void>
class MonoSingleton;

/// The non-generic base of every component manager. No state of its own.
template <>
class MonoSingleton<void> : public QuilMono {
  SKEWERS_TYPE(MonoSingleton, QuilMono, "Quil.MonoSingleton")

 protected:
  MonoSingleton() = default;

  /// Names an object made by Instance "(singleton) " + `fullTypeName` and marks it to
  /// survive scene loads.
  static void FinishSingletonObject(GameObject& go, std::string_view fullTypeName);
};

template <class T>
class MonoSingleton : public MonoSingleton<>, public ISingleton {
  SKEWERS_TYPE(MonoSingleton, MonoSingleton<>, "Quil.MonoSingleton`1")

 public:
  /// The component of type T: the recorded one; else the first T found in the loaded scenes
  /// (active objects), recorded; else a new T on a new object named "(singleton) " + T's
  /// full type name that survives scene loads. Null once a T was destroyed in this run.
  /// Main thread; must not be called from T's own creation step while Instance creates it.
  static T* Instance() {
    static_assert(!std::is_same_v<typename T::TypeBase, MonoSingleton<>>,
                  "a component manager declares its own names with SKEWERS_TYPE");
    State& s = Shared();
    if (s.applicationIsQuitting) return nullptr;
    std::lock_guard guard(lock);
    if (T* recorded = s.instance.Get()) return recorded;
    if (T* found = Engine::Get().FindObjectOfType<T>()) {
      s.instance = found;
      return found;
    }
    GameObject& go = GameObject::Create();
    T& made = go.template AddComponent<T>();
    s.instance = &made;
    FinishSingletonObject(go, T::StaticType().fullName);
    return &made;
  }

  /// True once a T component was destroyed in this run.
  static bool applicationIsQuitting() { return Shared().applicationIsQuitting; }

  int UpdatePriority() const override { return -30; }

  /// Creation step: does nothing. Derived managers call it first in their own.
  void Awake() override {}

  /// Destruction step: sets T's applicationIsQuitting. It replaces QuilMono's step, so the
  /// manager's event-bus subscriptions stay (and are skipped from now on).
  void OnDestroy() override { Shared().applicationIsQuitting = true; }

 protected:
  MonoSingleton() = default;

 private:
  struct State {
    Ref<T> instance;
    bool applicationIsQuitting = false;
  };
  static State& Shared() { return RunStatic<State>(); }

  /// Guards the lazy creation in Instance. A real mutex: it is never reset between runs.
  static inline std::mutex lock;
};

}  // namespace skewers

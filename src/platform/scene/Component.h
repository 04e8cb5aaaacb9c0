// Component: a piece of behaviour or data attached to a GameObject.
//
// Lifecycle, in the order the engine calls it (inactive objects receive none of the per-frame
// hooks):
//   Awake        once, when the object is first active in the hierarchy with this component
//   OnEnable     each time the component becomes enabled on an active object
//   Start        once, in the frame's start phase before the component's first Update
//   FixedUpdate  each physics step;   Update each frame;   LateUpdate after all Updates
//   OnDisable    each time it stops being enabled and active (also before destruction)
//   OnDestroy    once, when destroyed, if Awake ran
// Within a phase, components run by update priority (lower first), then in the order they
// were first enabled. The engine calls a per-frame hook (FixedUpdate, Update, LateUpdate) only
// on components whose type overrides it (known when AddComponent<T> makes the component), so a
// sprite or a collider costs nothing per frame.
//
// Ownership: the object owns its components; a component's gameObject() is valid for the
// component's whole life. Anything else refers to a component through a Ref.
#pragma once

#include <concepts>
#include <cstdint>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/tasks/TaskOwner.h"

namespace skewers {

class GameObject;
class Transform;
class Reflector;
class Collision2D;
class Collider2D;

/// Routines started by a component's members are bound to it (it is their TaskOwner): they
/// end with it.
class Component : public Object, public TaskOwner {
  SKEWERS_TYPE(Component, Object, "Skewers.Component")

 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;

  /// The enabled flag of this component (Transform is always enabled).
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  /// True when enabled and the object is active in the hierarchy.
  bool isActiveAndEnabled() const;

  /// Update priority of this component's type: lower runs earlier in every phase.
  virtual int UpdatePriority() const { return 0; }

  /// Lists the serialised fields and named operations of this type (templates, cloning, record
  /// JSON, animation events). Derived types call their base's Reflect first.
  virtual void Reflect(Reflector&) {}

  template <class T> T* GetComponent() const;

  // ---- Lifecycle hooks ----
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  /// The application lost (true) or regained (false) focus.
  virtual void OnApplicationPause(bool /*paused*/) {}
  /// The application is quitting; sent once, before the scene is destroyed.
  virtual void OnApplicationQuit() {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionStay2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D&) {}
  virtual void OnTriggerStay2D(Collider2D&) {}
  virtual void OnTriggerExit2D(Collider2D&) {}

  bool awakeCalled() const { return awakeCalled_; }
  bool startCalled() const { return startCalled_; }

  /// The per-frame hooks, as bits of `frameHooks()`; bit n is hook number n of the engine's lists.
  enum FrameHook : std::uint8_t { kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4, kAllFrameHooks = 7 };
  static constexpr int kFrameHookCount = 3;
  /// The per-frame hooks the engine calls on this component: those its type overrides (all of
  /// them for a component not made by AddComponent<T>).
  std::uint8_t frameHooks() const { return frameHooks_; }
  /// The per-frame hooks type T overrides. A hook T cannot name from here (an override that is
  /// not public) counts as overridden.
  template <class T> static constexpr std::uint8_t FrameHooksOf();

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Engine;
  friend struct ComponentAccess;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awakeCalled_ = false;
  bool startCalled_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered; listed in the engine's phase lists
  bool destroyedCalled_ = false;
  int listPriority_ = 0;        // the bucket this component sits in while listed
  std::uint32_t listIndex_[kFrameHookCount] = {};  // the place in each hook's list of the bucket
  std::uint8_t frameHooks_ = kAllFrameHooks;
};

template <class T> constexpr std::uint8_t Component::FrameHooksOf() {
  // `&T::Update` names the member where lookup finds it: while no class from T up overrides
  // Update, that is Component's own, of type void (Component::*)().
  using Inherited = void (Component::*)();
  std::uint8_t hooks = kAllFrameHooks;
  if constexpr (requires { { &T::FixedUpdate } -> std::same_as<Inherited>; }) hooks = static_cast<std::uint8_t>(hooks & ~kFixedUpdateHook);
  if constexpr (requires { { &T::Update } -> std::same_as<Inherited>; }) hooks = static_cast<std::uint8_t>(hooks & ~kUpdateHook);
  if constexpr (requires { { &T::LateUpdate } -> std::same_as<Inherited>; }) hooks = static_cast<std::uint8_t>(hooks & ~kLateUpdateHook);
  return hooks;
}

/// Registers a component type for creation by name (templates). Put it in the type's .cpp.
#define SKEWERS_REGISTER_COMPONENT(Type)                                                   \
  static const bool skewersRegistered_##Type = [] {                                       \
    ::skewers::TypeRegistry::Register(Type::StaticType(), [](::skewers::GameObject& go)   \
                                          -> ::skewers::Component* {                      \
      return &go.AddComponent<Type>();                                                     \
    });                                                                                    \
    return true;                                                                           \
  }()

}  // namespace skewers

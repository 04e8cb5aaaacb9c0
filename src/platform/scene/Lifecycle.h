// Internal to the engine: the steps that move components through their lifecycle. Used by
// GameObject, Component, Transform and Engine; game code never includes it.
#pragma once

#include <memory>

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace skewers {

struct ComponentAccess {
  /// Awake (first time) and OnEnable of a component on an object active in the hierarchy.
  static void Activate(Component& c);
  /// OnDisable of a component that was enabled and active.
  static void Deactivate(Component& c);
  /// Recomputes the active-in-hierarchy flag of `go`'s subtree under a parent that is
  /// (or is not) active, sending the hooks of every change.
  static void Propagate(GameObject& go, bool parentActive);
  /// Runs the destruction hooks of a subtree, children first; frees nothing.
  static void RunDestroyHooks(GameObject& go);
  static void RunDestroyHooks(Component& c);
  /// Takes `go` out of its owner (parent or scene), handing over ownership.
  static std::unique_ptr<GameObject> Detach(GameObject& go);
  static void SetScene(GameObject& go, Scene* scene);
  static void MarkDestroyPending(Object& o, bool value) { o.destroyPending_ = value; }
  static bool IsTransform(const Component& c) { return static_cast<const Component*>(c.gameObject_->transform_) == &c; }
};

}  // namespace skewers

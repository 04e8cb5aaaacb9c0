// GameObject: a named node of a scene with a Transform and components.
//
// Ownership: a root object is owned by its scene, a child by its parent; components are owned
// by their object. Everything else refers to an object through Ref<GameObject>.
// Activation: an object is active in the hierarchy when it and all its parents are active.
// Becoming active runs Awake (first time) and OnEnable of its components, parent first, in
// component order; becoming inactive runs OnDisable in the same order.
#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace skewers {

class Scene;
class Transform;

class GameObject final : public Object {
  SKEWERS_TYPE(GameObject, Object, "Skewers.GameObject")

 public:
  /// Creates an active root object in `scene` (the active scene when null).
  static GameObject& Create(std::string name = "GameObject", Scene* scene = nullptr);
  ~GameObject() override;

  Transform& transform() const { return *transform_; }
  Scene* scene() const { return scene_; }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  /// Physics layer, 0..31.
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);

  /// Marks the object (a root; a child's root is taken) to survive scene loads: it moves to the
  /// engine's persistent scene.
  void DontDestroyOnLoad();

  /// Attaches a new T. On an active object its Awake and OnEnable run inside this call.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
    T& c = *owned;
    SetFrameHooks(c, Component::FrameHooksOf<T>());
    Attach(std::move(owned));
    return c;
  }
  /// Attaches a new component of a registered type; null when the type is not registered.
  Component* AddComponent(const TypeInfo& type);

  template <class T> T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = As<T>(c.get())) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = As<T>(c.get())) out.push_back(t);
    return out;
  }
  /// `c` as a T, or null when it is none. For a T that declares its type (SKEWERS_TYPE) this is
  /// told by the component's declared type, rather than by a dynamic_cast, which compares type
  /// names as strings when it fails and costs about as much as drawing a hundred pixels: the UI
  /// asks for a RectTransform or a Canvas up its tree thousands of times a frame. A final T is
  /// one pointer comparison; any other walks the declared type chain. Every class declares its
  /// C++ base as its type's base, so the answer is the cast's; debug builds check that on every
  /// call.
  template <class T> static T* As(Component* c) {
    if constexpr (detail::ExactlyTyped<T>) {
      T* t = &c->GetType() == &T::StaticType() ? static_cast<T*>(c) : nullptr;
      assert(t == dynamic_cast<T*>(c) && "a final component type declares its names");
      return t;
    } else if constexpr (detail::DeclaresType<T>) {
      T* t = c->GetType().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
      assert(t == dynamic_cast<T*>(c) && "a component's declared type chain follows its classes");
      return t;
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  /// The first T on this object or its descendants, depth first in hierarchy order.
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitTree(includeInactive, [&](const GameObject& go) {
      if (!found) found = go.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitTree(includeInactive, [&](const GameObject& go) {
      for (T* t : go.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  /// The first T on this object or its parents.
  template <class T> T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  GameObject* parent() const { return parent_; }

  /// Visits this object and its descendants depth first in hierarchy order; `visit` returns
  /// false to stop. Inactive objects (and their subtrees) are skipped unless `includeInactive`.
  template <class F> bool VisitTree(bool includeInactive, F&& visit) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!visit(*this)) return false;
    for (auto& child : children_)
      if (!child->VisitTree(includeInactive, visit)) return false;
    return true;
  }

 private:
  friend class Transform;
  friend class Scene;
  friend class Engine;
  friend class Component;
  friend struct ComponentAccess;

  GameObject(std::string name, Scene* scene);
  void Attach(std::unique_ptr<Component> component);
  static void SetFrameHooks(Component& c, std::uint8_t hooks) { c.frameHooks_ = hooks; }

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  Scene* scene_ = nullptr;
  GameObject* parent_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
};

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }

template <class T> T* GameObject::GetComponentInParent() const {
  for (const GameObject* go = this; go; go = go->parent_)
    if (T* t = go->GetComponent<T>()) return t;
  return nullptr;
}

}  // namespace skewers

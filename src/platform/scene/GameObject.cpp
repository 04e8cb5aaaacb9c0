/*
 * Builds game objects and moves them and their components through awake, enabled, disabled and
 * destroyed. SetActive, Attach and the engine's destruction all pass through the ComponentAccess
 * steps, whose flags keep each hook from running twice and pair OnEnable with OnDisable. Hooks may
 * change the tree at any point, so the steps walk snapshots of Refs and check them again after
 * each call. Detach hands an object from its owner to the caller, either to be freed or to join
 * another scene.
 */
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <cassert>

#include "platform/base/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Lifecycle.h"
#include "platform/scene/Transform.h"
#include "platform/tasks/TaskScheduler.h"

namespace skewers {

// ---------------------------------------------------------------------------------------
// [SECTION] Lifecycle steps
// ---------------------------------------------------------------------------------------

void ComponentAccess::Activate(Component& c) {
  // Awake may destroy its own component, so nothing of c may be touched after it without asking
  // this Ref.
  Ref<Component> self(c);
  if (!c.awakeCalled_) {
    c.awakeCalled_ = true;
    c.Awake();
    if (!self || c.IsDestroyPending()) return;
  }
  // Checked after Awake, which may have disabled the component, deactivated its object or already
  // brought about the enabling.
  if (c.enabled_ && !c.enabledCalled_ && c.gameObject_->activeInHierarchy_) {
    c.enabledCalled_ = true;
    if (!IsTransform(c)) {
      if (Engine* e = Engine::Current()) {
        // Listed before OnEnable runs, so if that hook disables the component again, Deactivate
        // finds an entry to remove.
        e->Enlist(c);
        if (!c.startCalled_) e->QueueStart(c);
      }
    }
    c.OnEnable();
  }
}

void ComponentAccess::Deactivate(Component& c) {
  // A component that never had its OnEnable gets no OnDisable.
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  if (!IsTransform(c))
    if (Engine* e = Engine::Current()) e->Delist(c);
  c.OnDisable();
}

void ComponentAccess::Propagate(GameObject& go, bool parentActive) {
  const bool now = parentActive && go.activeSelf_;
  // Nothing changes below either, so the walk stops here. A child switched off by itself stays
  // untouched when its parent goes on or off.
  if (now == go.activeInHierarchy_) return;
  go.activeInHierarchy_ = now;
  Ref<GameObject> self(go);
  // Hooks may add or destroy components: walk a snapshot (one added meanwhile was activated by
  // AddComponent already), skip the ones gone, and re-check the object.
  std::vector<Ref<Component>> comps;
  comps.reserve(go.components_.size());
  for (auto& c : go.components_) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    if (!self) return;
    // The nested change has already run its own walk with the newer state; going on would apply
    // the older one over it.
    if (go.activeInHierarchy_ != now) return;  // a hook changed activation again
    Component* c = ref.Get();
    if (!c) continue;
    if (now) Activate(*c);
    else Deactivate(*c);
  }
  if (!self) return;
  // Children follow the object's own components, again from a snapshot; one that a hook moved to
  // another parent is left to that parent.
  std::vector<Ref<GameObject>> children;
  children.reserve(go.children_.size());
  for (auto& child : go.children_) children.emplace_back(child.get());
  for (auto& child : children)
    if (GameObject* ch = child.Get(); ch && ch->parent_ == &go) Propagate(*ch, go.activeInHierarchy_);
}

void ComponentAccess::RunDestroyHooks(Component& c) {
  Deactivate(c);
  // A component that was never awake gets no OnDestroy, but its routines are still ended below.
  if (c.awakeCalled_ && !c.destroyedCalled_) {
    c.destroyedCalled_ = true;
    c.OnDestroy();
  }
  c.EndBoundRoutines();
}

void ComponentAccess::RunDestroyHooks(GameObject& go) {
  // Marked before any hook runs, so searches made by the hooks no longer find this object.
  MarkDestroyPending(go, true);
  std::vector<Ref<GameObject>> children;
  for (auto& child : go.children_) children.emplace_back(child.get());
  for (auto& child : children)
    if (GameObject* ch = child.Get()) RunDestroyHooks(*ch);
  // A hook may add components to the dying object; they are destroyed with it, hooks included.
  // Rounds are bounded so that a hook that always adds another cannot hang the frame.
  std::vector<Ref<Component>> done;
  // If A's OnDestroy adds B, the first round handles A, the second B, and the third finds nothing
  // new and stops.
  for (int round = 0; round < 8; ++round) {
    std::vector<Ref<Component>> comps;
    for (auto& c : go.components_)
      if (std::find(done.begin(), done.end(), Ref<Component>(c.get())) == done.end()) comps.emplace_back(c.get());
    if (comps.empty()) break;
    for (auto& ref : comps) {
      done.push_back(ref);
      if (Component* c = ref.Get()) {
        MarkDestroyPending(*c, true);
        RunDestroyHooks(*c);
      }
    }
  }
}

std::unique_ptr<GameObject> ComponentAccess::Detach(GameObject& go) {
  auto& list = go.parent_ ? go.parent_->children_ : go.scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &go; });
  assert(it != list.end() && "an object is always listed by its owner");
  // Ownership is taken before the slot is erased; erasing first would free the object.
  std::unique_ptr<GameObject> owned = std::move(*it);
  list.erase(it);
  go.parent_ = nullptr;
  // Out of its parent the object's world placement is its local one: what was cached under
  // the parent is stale (a destruction hook or the new owner may read it next).
  if (go.transform_ && go.transform_->world_.valid) go.transform_->Invalidate();
  return owned;
}

void ComponentAccess::SetScene(GameObject& go, Scene* scene) {
  go.scene_ = scene;
  for (auto& child : go.children_) SetScene(*child, scene);
}

// ---------------------------------------------------------------------------------------
// [SECTION] GameObject
// ---------------------------------------------------------------------------------------

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {}

// Create attaches the Transform first, so it is popped last and transform() stays valid while the
// other components are destroyed.
GameObject::~GameObject() {
  // Children first, then components in reverse order; hooks already ran.
  children_.clear();
  while (!components_.empty()) components_.pop_back();
}

GameObject& GameObject::Create(std::string name, Scene* scene) {
  if (!scene) scene = &Engine::Get().ActiveScene();
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
  GameObject& go = *owned;
  scene->roots_.push_back(std::move(owned));
  // A root has no parent to inherit from, so it is set active directly, and before Attach, which
  // activates the Transform only on an active object.
  go.activeInHierarchy_ = true;
  auto t = std::unique_ptr<Transform>(new Transform());
  // Stored before Attach, whose hooks may already ask for transform().
  go.transform_ = t.get();
  go.Attach(std::move(t));
  return go;
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Debug::LogError("GameObject.SetLayer: layer " + std::to_string(layer) + " of '" + name_ +
                    "' is outside 0..31");
    return;
  }
  layer_ = layer;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  // Under an inactive parent only activeSelf_ changes: Propagate works out false, finds it already
  // false and runs no hooks.
  ComponentAccess::Propagate(*this, parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::DontDestroyOnLoad() {
  GameObject& root = transform().root().gameObject();
  Scene& persistent = Engine::Get().PersistentScene();
  if (root.scene_ == &persistent) return;
  // Moving between scenes runs no hooks, and the object keeps its address, so Refs and pointers to
  // it still hold.
  auto owned = ComponentAccess::Detach(root);
  ComponentAccess::SetScene(root, &persistent);
  persistent.roots_.push_back(std::move(owned));
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  const TypeRegistry::Entry* entry = TypeRegistry::Find(type);
  return entry ? entry->addTo(*this) : nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  // The owner must be set before Activate, which reads it to see whether the object is active.
  c.gameObject_ = this;
  components_.push_back(std::move(component));
  // On an inactive object Awake and OnEnable wait until Propagate makes it active.
  if (activeInHierarchy_) ComponentAccess::Activate(c);
}

}  // namespace skewers

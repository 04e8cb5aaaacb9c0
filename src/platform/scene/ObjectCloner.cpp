// Cloning live objects: a copy of an object tree through the same field lists that templates
// are read with; references inside the copy are remapped to the copies, references outside
// keep their targets.
#include <unordered_map>
#include <variant>

#include "platform/base/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/TemplateInternal.h"

namespace skewers {
using json = nlohmann::json;
using namespace detail;

namespace {

// Keeps an enum's integer apart from a plain int64 field in the variant, so capturing one and
// applying the other counts as a mismatch.
struct EnumValue {
  std::int64_t value;
};
struct ListSize {
  std::size_t size;
};
using Captured = std::variant<bool, std::int32_t, std::int64_t, float, double, std::string, Vector2, Vector3, Color,
                              EnumValue, Ref<GameObject>, Ref<Component>, ListSize>;

/// Writes down a component's field values in listing order (a list as its size, then its
/// elements; a record as its fields).
class FieldCapture final : public Reflector {
 public:
  void Visit(const FieldInfo&, FieldValue value) override {
    std::visit(Overloaded{
                   [&](RecordField* r) { r->Reflect(*this); },
                   [&](ListField* l) {
                     // The size goes first because FieldApply must resize its list before it
                     // visits elements: a list holding 7 and 9 is written as size 2, then 7, then
                     // 9.
                     values.emplace_back(ListSize{l->size()});
                     for (std::size_t i = 0; i < l->size(); ++i) l->VisitElement(i, *this);
                   },
                   [&](EnumField* e) { values.emplace_back(EnumValue{e->Get()}); },
                   [&](ComponentRefField* c) { values.emplace_back(Ref<Component>(c->Get())); },
                   [&](auto* plain) { values.emplace_back(*plain); },
               },
               value);
  }
  std::vector<Captured> values;
};

using Remap = std::unordered_map<const Object*, Object*>;

/// Sets a component's fields from values captured on another instance of its type, pointing
/// references at their copies where the target was copied too.
class FieldApply final : public Reflector {
 public:
  FieldApply(const std::vector<Captured>& values, const Remap& remap) : values_(values), remap_(remap) {}

  void Visit(const FieldInfo&, FieldValue value) override {
    // After one mismatch the remaining values no longer line up with the fields, so nothing more
    // is written.
    if (failed) return;
    std::visit(Overloaded{
                   [&](RecordField* r) { r->Reflect(*this); },
                   [&](ListField* l) {
                     const ListSize* n = Next<ListSize>();
                     if (!n) return;
                     l->Resize(n->size);
                     for (std::size_t i = 0; i < n->size && !failed; ++i) l->VisitElement(i, *this);
                   },
                   [&](EnumField* e) {
                     if (const EnumValue* v = Next<EnumValue>()) e->Set(v->value);
                   },
                   [&](ComponentRefField* c) {
                     if (const Ref<Component>* v = Next<Ref<Component>>()) c->Set(Map(v->Get()));
                   },
                   [&](Ref<GameObject>* r) {
                     if (const Ref<GameObject>* v = Next<Ref<GameObject>>()) *r = Ref<GameObject>(Map(v->Get()));
                   },
                   [&](auto* plain) {
                     using T = std::remove_pointer_t<decltype(plain)>;
                     if (const T* v = Next<T>()) *plain = *v;
                   },
               },
               value);
  }

  // Leftover values count as a mismatch too: five captured and four applied means the second
  // instance listed fewer fields.
  bool Complete() const { return !failed && next_ == values_.size(); }
  bool failed = false;

 private:
  // Takes the next captured value if it is a T. Running out of values or meeting another type sets
  // failed and gives null.
  template <class T>
  const T* Next() {
    if (next_ >= values_.size()) {
      failed = true;
      return nullptr;
    }
    const T* v = std::get_if<T>(&values_[next_++]);
    if (!v) failed = true;
    return v;
  }
  // Gives the copy of a target inside the copied tree, the target itself when it lies outside, and
  // null for an empty or destroyed one. The downcast from Object holds because remap_ pairs game
  // objects with game objects and components with components.
  template <class T>
  T* Map(T* target) const {
    if (!target) return nullptr;
    auto it = remap_.find(target);
    return it == remap_.end() ? target : static_cast<T*>(it->second);
  }

  const std::vector<Captured>& values_;
  const Remap& remap_;
  std::size_t next_ = 0;
};

/// Copies a live subtree into a scene, inactive; CopyFields then copies every listed field.
class Cloner {
 public:
  explicit Cloner(Scene& scene) : scene_(scene) {}

  // Must run before CopyFields: a field may refer to an object later in the tree, so the whole
  // tree has to be in remap_ before references are written.
  GameObject& Copy(const GameObject& original) { return CopyNode(original, nullptr, ""); }

  void CopyFields() {
    for (auto& [from, to] : pairs_) {
      FieldCapture capture;
      from->Reflect(capture);
      FieldApply apply(capture.values, remap_);
      to->Reflect(apply);
      if (!apply.Complete())
        throw TemplateError("Instantiate: " + std::string(from->GetType().simpleName) + " of '" +
                            from->gameObject().name() +
                            "' listed different fields on two instances; its Reflect must list the same fields every time");
    }
  }

  Ref<GameObject> root;

 private:
  GameObject& CopyNode(const GameObject& src, GameObject* parent, const std::string& parentPath) {
    GameObject& go = GameObject::Create(src.name(), &scene_);
    if (!parent) {
      // Switched off before a component is added, so Awake and OnEnable do not run while fields
      // are still defaults. The root is recorded here rather than on return, so CloneObject can
      // destroy a half-built tree after a throw.
      go.SetActive(false);
      root = Ref<GameObject>(go);
    } else {
      go.transform().SetParent(&parent->transform(), false);
      go.SetActive(src.activeSelf());
    }
    const std::string path = JoinPath(parentPath, src.name());
    go.SetTag(src.tag());
    go.SetLayer(src.layer());
    const Transform& st = src.transform();
    go.transform().SetLocalPosition(st.localPosition());
    go.transform().SetLocalRotation(st.localRotation());
    go.transform().SetLocalScale(st.localScale());
    remap_[&src] = &go;
    remap_[&st] = &go.transform();

    for (auto& owned : src.components()) {
      const Component& c = *owned;
      // The new object already has a transform, and its values were set above; with no entry in
      // pairs_, CopyFields leaves it alone.
      if (&c == &st) continue;
      const TypeRegistry::Entry* entry = TypeRegistry::Find(c.GetType());
      Component* copy = entry ? entry->addTo(go) : nullptr;
      // The exact types are compared because a class without its own SKEWERS_TYPE reports its
      // base's type, and the registry would then add a plain base component.
      if (!copy || typeid(*copy) != typeid(c))
        throw TemplateError("Instantiate: '" + path + "' has a component of type " + CppName(typeid(c)) +
                            ", which is not registered with SKEWERS_REGISTER_COMPONENT under its own SKEWERS_TYPE; "
                            "the object cannot be copied");
      copy->SetEnabled(c.enabled());
      remap_[&c] = copy;
      pairs_.emplace_back(const_cast<Component*>(&c), copy);
    }
    for (auto& child : src.children()) CopyNode(*child, &go, path);
    return go;
  }

  Scene& scene_;
  Remap remap_;
  std::vector<std::pair<Component*, Component*>> pairs_;
};
GameObject* CloneObject(GameObject& original, Transform* parent, const Placement& placement) {
  Scene& target = parent ? *parent->gameObject().scene() : Engine::Get().ActiveScene();
  Cloner cloner(target);
  GameObject* root = nullptr;
  auto destroy = [&] {
    if (GameObject* go = cloner.root.Get()) Object::DestroyImmediate(go);
  };
  try {
    root = &cloner.Copy(original);
    cloner.CopyFields();
  } catch (const TemplateError& e) {
    destroy();
    Debug::LogError(e.what());
    return nullptr;
  } catch (...) {
    destroy();
    throw;
  }
  if (!parent || placement.mode == PlaceMode::World) {
    // The copy starts where the original stands in the world.
    Transform& t = root->transform();
    const Transform& o = original.transform();
    // The copy has no parent yet, so its local values are its world values: an original at local x
    // 2 under an unrotated, unscaled parent at x 10 puts the copy at x 12.
    t.SetLocalPosition(o.position());
    t.SetLocalRotation(o.rotation());
    t.SetLocalScale(o.lossyScale());
  }
  // Attaching only now keeps the copy out of the original's child lists while they are walked,
  // even when the parent belongs to the original's own tree.
  Place(*root, parent, placement);
  // Comes last because it can run Awake and OnEnable, which then see copied fields, remapped
  // references and the final place.
  root->SetActive(original.activeSelf());
  return root;
}

}  // namespace

GameObject* Instantiate(GameObject& original, Transform* parent) { return CloneObject(original, parent, {}); }

GameObject* Instantiate(GameObject& original, Transform* parent, bool instantiateInWorldSpace) {
  return CloneObject(original, parent, {instantiateInWorldSpace ? PlaceMode::World : PlaceMode::Local, {}, 0});
}

GameObject* Instantiate(GameObject& original, Vector3 position, float rotation, Transform* parent) {
  return CloneObject(original, parent, {PlaceMode::At, position, rotation});
}

// Matches components by position in the two lists, which correspond because CopyNode adds them in
// the original's order. Gives null when the copy's list is too short or holds another type at that
// position.
Component* detail::CounterpartIn(GameObject& copy, const Component& original) {
  const auto& from = original.gameObject().components();
  const auto& to = copy.components();
  for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
    if (from[i].get() == &original) {
      Component& counterpart = *to[i];
      return typeid(counterpart) == typeid(original) ? &counterpart : nullptr;
    }
  return nullptr;
}

}  // namespace skewers

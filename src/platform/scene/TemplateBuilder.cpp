// Building a template: structure → inactive objects → fields → activation.
//
// Why build in three passes. A field may refer to any object or component of the tree, also
// to ones that come later in the file, so every object and component must exist before the
// first field is set; and Awake must see complete fields, so nothing may be activated before
// the last one is set. Objects are therefore created inactive (the root is deactivated before
// anything is added to it, so no hook of a component runs), then every component's fields are
// read in creation order (a nested template's own values first, the overrides of its
// placement after them), and only then is each root given its active flag.
#include <deque>
#include <limits>
#include <set>
#include <unordered_map>
#include <variant>

#include "platform/base/Debug.h"
#include "platform/base/JsonText.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/scene/TemplateInternal.h"

namespace skewers {
using json = nlohmann::json;
using namespace detail;

namespace {

/// The ids of one file's instance: objects and components by the id written in the file,
/// and the ids of templates it placed as "placementId/innerId".
struct Scope {
  std::unordered_map<std::string, Object*> ids;
};

/// Sets the fields a component lists from a JSON object of field values. The first problem
/// stops the reading and is kept in `error`; fields the JSON names but the component does not
/// list are kept in `warnings`.
class JsonFieldReader final : public Reflector {
 public:
  JsonFieldReader(const json& fields, const Scope& scope, std::string where, std::string owner)
      : scope_(scope), where_(std::move(where)), owner_(std::move(owner)) {
    levels_.push_back({&fields, {}, ""});
  }

  void Visit(const FieldInfo& info, FieldValue value) override {
    if (!error.empty()) return;
    const json* source = nullptr;
    std::string name;
    if (info.IsElement()) {
      source = element_;
      name = elementName_;
    } else {
      Level& level = levels_.back();
      level.seen.insert(std::string(info.name));
      auto it = level.object->find(std::string(info.name));
      if (it == level.object->end()) return;  // not given: the field keeps its default
      source = &*it;
      name = level.prefix + std::string(info.name);
    }
    Read(*source, value, name);
  }

  /// Notes the keys of the outermost object that no field took.
  void Finish() { NoteUnknownKeys(levels_.front()); }

  std::string error;
  std::vector<std::string> warnings;

 private:
  struct Level {
    const json* object;
    std::set<std::string> seen;
    std::string prefix;
  };

  void Fail(const std::string& field, const std::string& what) {
    if (error.empty()) error = where_ + ": " + owner_ + "." + field + ": " + what;
  }

  void NoteUnknownKeys(const Level& level) {
    for (auto it = level.object->begin(); it != level.object->end(); ++it) {
      if (level.seen.count(it.key()) || (!it.key().empty() && it.key()[0] == '_')) continue;
      warnings.push_back(where_ + ": " + owner_ + " has no field '" + JsonText::Prefix(level.prefix + it.key()) + "'; it is ignored");
    }
  }

  template <class Int>
  bool Integer(const json& j, const std::string& field, const char* typeName, Int& out) {
    if (!j.is_number_integer()) {
      Fail(field, std::string("expected ") + typeName + " (an integer), found " + Describe(j));
      return false;
    }
    if (!JsonText::ToInteger(j, out)) {
      Fail(field, std::string("the value ") + JsonText::Excerpt(j) + " does not fit " + typeName);
      return false;
    }
    return true;
  }

  /// A finite number within the range of N (a float or a double).
  template <class N>
  bool Number(const json& j, const std::string& field, const char* expected, N& out) {
    if (!j.is_number()) {
      Fail(field, std::string("expected ") + expected + ", found " + Describe(j));
      return false;
    }
    bool fits = false;
    if constexpr (std::is_same_v<N, float>) fits = JsonText::ToFloat(j, out);
    else fits = JsonText::ToDouble(j, out);
    if (!fits) Fail(field, std::string("the value ") + JsonText::Excerpt(j) + " is beyond the range of " + expected);
    return fits;
  }

  bool Numbers(const json& j, const std::string& field, const char* typeName, std::size_t least, std::size_t most,
               float* out) {
    bool ok = j.is_array() && j.size() >= least && j.size() <= most;
    for (std::size_t i = 0; ok && i < j.size(); ++i) ok = j[i].is_number();
    if (!ok) {
      Fail(field, std::string("expected ") + typeName + ", found " + Describe(j));
      return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i)
      if (!JsonText::ToFloat(j[i], out[i])) {
        Fail(field, std::string("the value ") + JsonText::Excerpt(j[i]) + " is beyond the range of a float (" +
                        typeName + ")");
        return false;
      }
    return true;
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  void ReadColor(const json& j, const std::string& field, Color& out) {
    constexpr const char* kExpected = "Color ([r, g, b], [r, g, b, a] with channels 0..1, or \"#RRGGBB\" / \"#RRGGBBAA\")";
    if (j.is_string()) {
      const std::string s = j.get<std::string>();
      if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
        float channels[4] = {1, 1, 1, 1};
        bool ok = true;
        for (std::size_t i = 0; ok && i * 2 + 1 < s.size(); ++i) {
          const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
          ok = hi >= 0 && lo >= 0;
          if (ok) channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (ok) {
          out = Color{channels[0], channels[1], channels[2], channels[3]};
          return;
        }
      }
      Fail(field, std::string("expected ") + kExpected + ", found " + Describe(j));
      return;
    }
    float channels[4] = {1, 1, 1, 1};
    if (Numbers(j, field, kExpected, 3, 4, channels)) out = Color{channels[0], channels[1], channels[2], channels[3]};
  }

  /// The id of a {"ref": "id"} value, or null for JSON null; an error otherwise.
  std::optional<std::string> RefId(const json& j, const std::string& field, bool& isNull) {
    isNull = j.is_null();
    if (isNull) return std::nullopt;
    if (j.is_object() && j.size() == 1 && j.contains("ref") && j["ref"].is_string()) return j["ref"].get<std::string>();
    Fail(field, "expected a reference {\"ref\": \"id\"} or null, found " + Describe(j));
    return std::nullopt;
  }

  Object* Resolve(const std::string& id, const std::string& field) {
    auto it = scope_.ids.find(id);
    if (it == scope_.ids.end()) {
      Fail(field, "no object or component has the id '" + id + "' in this template");
      return nullptr;
    }
    return it->second;
  }

  void ReadObjectRef(const json& j, const std::string& field, Ref<GameObject>& out) {
    bool isNull = false;
    auto id = RefId(j, field, isNull);
    if (isNull) {
      out = nullptr;
      return;
    }
    if (!id) return;
    Object* target = Resolve(*id, field);
    if (!target) return;
    if (auto* go = dynamic_cast<GameObject*>(target)) out = Ref<GameObject>(go);
    else out = Ref<GameObject>(&static_cast<Component*>(target)->gameObject());
  }

  void ReadComponentRef(const json& j, const std::string& field, ComponentRefField& out) {
    bool isNull = false;
    auto id = RefId(j, field, isNull);
    if (isNull) {
      out.Set(nullptr);
      return;
    }
    if (!id) return;
    Object* target = Resolve(*id, field);
    if (!target) return;
    const std::string wanted(out.type().simpleName);
    if (auto* go = dynamic_cast<GameObject*>(target)) {
      for (auto& c : go->components())
        if (out.Accepts(*c)) {
          out.Set(c.get());
          return;
        }
      Fail(field, "the object '" + go->name() + "' (id '" + *id + "') has no " + wanted);
      return;
    }
    auto* c = static_cast<Component*>(target);
    if (!out.Set(c))
      Fail(field, "the id '" + *id + "' names a " + std::string(c->GetType().simpleName) + ", not a " + wanted);
  }

  void Read(const json& j, FieldValue value, const std::string& field) {
    std::visit(
        Overloaded{
            [&](bool* v) {
              if (j.is_boolean()) *v = j.get<bool>();
              else Fail(field, "expected Boolean (true or false), found " + Describe(j));
            },
            [&](std::int32_t* v) { Integer(j, field, "Int32", *v); },
            [&](std::int64_t* v) { Integer(j, field, "Int64", *v); },
            [&](float* v) {
              float n = 0;
              if (Number(j, field, "Single (a number)", n)) *v = n;
            },
            [&](double* v) {
              double n = 0;
              if (Number(j, field, "Double (a number)", n)) *v = n;
            },
            [&](std::string* v) {
              if (j.is_string()) *v = j.get<std::string>();
              else Fail(field, "expected String, found " + Describe(j));
            },
            [&](Vector2* v) {
              float parts[2];
              if (Numbers(j, field, "Vector2 ([x, y])", 2, 2, parts)) *v = Vector2(parts[0], parts[1]);
            },
            [&](Vector3* v) {
              float parts[3] = {0, 0, 0};
              if (Numbers(j, field, "Vector3 ([x, y] or [x, y, z])", 2, 3, parts)) *v = Vector3(parts[0], parts[1], parts[2]);
            },
            [&](Color* v) { ReadColor(j, field, *v); },
            [&](EnumField* v) {
              std::int64_t n = 0;
              if (Integer(j, field, "Enum", n) && !v->Set(n))
                Fail(field, "the value " + JsonText::Excerpt(j) + " does not fit the enum");
            },
            [&](Ref<GameObject>* v) { ReadObjectRef(j, field, *v); },
            [&](ComponentRefField* v) { ReadComponentRef(j, field, *v); },
            [&](RecordField* v) {
              if (!j.is_object()) {
                Fail(field, "expected " + std::string(v->typeName()) + " (an object), found " + Describe(j));
                return;
              }
              levels_.push_back({&j, {}, field + "."});
              v->Reflect(*this);
              NoteUnknownKeys(levels_.back());
              levels_.pop_back();
            },
            [&](ListField* v) {
              if (!j.is_array()) {
                Fail(field, "expected a list (an array), found " + Describe(j));
                return;
              }
              v->Resize(j.size());
              const json* outerElement = element_;
              const std::string outerName = elementName_;
              for (std::size_t i = 0; i < j.size() && error.empty(); ++i) {
                element_ = &j[i];
                elementName_ = field + "[" + std::to_string(i) + "]";
                v->VisitElement(i, *this);
              }
              element_ = outerElement;
              elementName_ = outerName;
            },
        },
        value);
  }

  const Scope& scope_;
  std::string where_;
  std::string owner_;
  std::vector<Level> levels_;
  const json* element_ = nullptr;
  std::string elementName_;
};

// ---------------------------------------------------------------------------------------
// [SECTION] Building
// ---------------------------------------------------------------------------------------

/// The first component of `go` whose type (or a base of it) has the simple or qualified name
/// `name`; null if none.
Component* FindComponentNamed(GameObject& go, std::string_view name) {
  for (auto& c : go.components())
    for (const TypeInfo* t = &c->GetType(); t; t = t->base)
      if (t->simpleName == name || t->fullName == name) return c.get();
  return nullptr;
}

/// Builds the objects of template files into one scene. Throws TemplateError; DestroyAll then
/// removes everything built.
class TemplateBuilder {
 public:
  explicit TemplateBuilder(Scene& scene) : scene_(scene) {}

  struct BuiltRoot {
    Ref<GameObject> object;
    bool active;
  };

  /// Builds one root of `file`, inactive; `scope` holds the ids of that file.
  GameObject& BuildRoot(const NodeSpec& node, const Template& file, Scope& scope) {
    if (!file.path().empty()) stack_.push_back(file.path());
    GameObject& root = BuildNode(node, {}, nullptr, scope, Origin{&file, {}}, "");
    if (!file.path().empty()) stack_.pop_back();
    return root;
  }

  Scope& NewScope() { return scopes_.emplace_back(); }

  /// Sets the fields of every component built, in creation order.
  void ApplyFields() {
    for (Pending& p : pending_) {
      Component* c = p.component.Get();
      if (!c) continue;
      JsonFieldReader reader(*p.fields, *p.scope, p.where, std::string(c->GetType().simpleName));
      c->Reflect(reader);
      reader.Finish();
      for (const std::string& w : reader.warnings) Debug::LogWarning("Template warning in " + w);
      if (!reader.error.empty()) throw TemplateError("Template error in " + reader.error);
    }
  }

  void DestroyAll() {
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
      if (GameObject* go = it->object.Get()) Object::DestroyImmediate(go);
    roots.clear();
  }

  std::vector<BuiltRoot> roots;

 private:
  struct Pending {
    Ref<Component> component;
    const json* fields;
    const Scope* scope;
    std::string where;  // "<file chain>: <object path>", without the "Template error in " lead
  };

  struct Attributes {
    std::string name = "GameObject";
    std::optional<std::string> tag;
    std::optional<int> layer;
    bool active = true;
    detail::TransformSpec transform;

    void Apply(const NodeSpec& n) {
      if (n.name) name = *n.name;
      if (n.tag) tag = n.tag;
      if (n.layer) layer = n.layer;
      if (n.active) active = *n.active;
      if (n.transform.position) transform.position = n.transform.position;
      if (n.transform.rotation) transform.rotation = n.transform.rotation;
      if (n.transform.scale) transform.scale = n.transform.scale;
    }
  };

  static std::string Where(const Origin& origin, const std::string& objectPath) {
    return origin.Text() + ": " + objectPath;
  }

  static void Register(Scope& scope, const std::string& id, Object& object, const Origin& origin,
                       const std::string& path) {
    if (!scope.ids.emplace(id, &object).second)
      throw TemplateError(ErrorAt(origin, path, "the id '" + id + "' is used twice (the template it places has it too)"));
  }

  GameObject& CreateObject(const std::string& name, GameObject* parent, bool active) {
    GameObject& go = GameObject::Create(name, &scene_);
    if (!parent) {
      go.SetActive(false);  // before anything is added: no hook runs until the tree is complete
      roots.push_back({Ref<GameObject>(go), active});
    } else {
      go.transform().SetParent(&parent->transform(), false);
      go.SetActive(active);  // only the flag: the parent chain is inactive
    }
    return go;
  }

  /// `placements`: the placements that led here, outermost first; their attributes win over
  /// the node's own, the outermost most of all.
  GameObject& BuildNode(const NodeSpec& node, const std::vector<const NodeSpec*>& placements, GameObject* parent,
                        Scope& scope, const Origin& origin, const std::string& parentPath) {
    if (!node.templatePath.empty()) return BuildPlacement(node, placements, parent, scope, origin, parentPath);

    Attributes a;
    a.Apply(node);
    for (auto it = placements.rbegin(); it != placements.rend(); ++it) a.Apply(**it);

    GameObject& go = CreateObject(a.name, parent, a.active);
    const std::string path = JoinPath(parentPath, a.name);
    if (a.tag) go.SetTag(*a.tag);
    if (a.layer) go.SetLayer(*a.layer);
    Transform& t = go.transform();
    if (a.transform.position) t.SetLocalPosition(*a.transform.position);
    if (a.transform.rotation) t.SetLocalRotation(*a.transform.rotation);
    if (a.transform.scale) t.SetLocalScale(*a.transform.scale);
    if (!node.id.empty()) Register(scope, node.id, go, origin, path);
    for (const ComponentDesc& c : node.components) AddComponent(go, c, scope, origin, path);
    for (const NodeSpec& child : node.children) BuildNode(child, {}, &go, scope, origin, path);
    return go;
  }

  GameObject& BuildPlacement(const NodeSpec& placement, const std::vector<const NodeSpec*>& placements,
                             GameObject* parent, Scope& scope, const Origin& origin, const std::string& parentPath) {
    // The name the object will carry, as far as it is known before the nested file is read.
    std::string shownName = placement.name.value_or("[" + placement.templatePath + "]");
    for (const NodeSpec* p : placements)
      if (p->name) {
        shownName = *p->name;
        break;
      }
    const std::string shownPath = JoinPath(parentPath, shownName);

    std::string key;
    std::string error;
    if (!Resources::NormalizePath(placement.templatePath, key, error))
      throw TemplateError(ErrorAt(origin, shownPath, "cannot place a template: " + error));
    if (std::find(stack_.begin(), stack_.end(), key) != stack_.end()) {
      std::string chain;
      for (const std::string& s : stack_) chain += s + " → ";
      throw TemplateError(ErrorAt(origin, shownPath, "the template '" + key + "' nests itself (" + chain + key + ")"));
    }
    std::shared_ptr<Template> nested = Resources::TryLoad<Template>(key, error);
    if (!nested)
      throw TemplateError(ErrorAt(origin, shownPath, "the nested template '" + key + "' cannot be loaded: " + error));
    if (nested->rootCount() != 1)
      throw TemplateError(ErrorAt(origin, shownPath,
                                  "the nested template '" + key + "' has " + std::to_string(nested->rootCount()) +
                                      " roots; only a single-root template can be placed"));
    held_.push_back(nested);  // the pending fields point into its document

    Origin inner{nested.get(), origin.placers};
    inner.placers.push_back(origin.file->source());
    std::vector<const NodeSpec*> deeper = placements;
    deeper.push_back(&placement);
    Scope& innerScope = NewScope();
    stack_.push_back(key);
    GameObject& root =
        BuildNode(TemplateAccess::Data(*nested).roots.front(), deeper, parent, innerScope, inner, parentPath);
    stack_.pop_back();

    // What the placement adds lives in the placing file: its ids, components, children and
    // overrides are read there.
    const std::string rootPath = JoinPath(parentPath, root.name());
    if (!placement.id.empty()) Register(scope, placement.id, root, origin, rootPath);
    // A variant (a file whose root places another template) has the ids of its base as its
    // own; any other placement shows them below its id.
    const TemplateData& placer = TemplateAccess::Data(*origin.file);
    const bool variantRoot = placer.roots.size() == 1 && &placement == &placer.roots.front();
    if (variantRoot || !placement.id.empty())
      for (auto& [id, object] : innerScope.ids)
        Register(scope, variantRoot ? id : placement.id + "/" + id, *object, origin, rootPath);
    for (const ComponentDesc& c : placement.components) AddComponent(root, c, scope, origin, rootPath);
    for (const NodeSpec& child : placement.children) BuildNode(child, {}, &root, scope, origin, rootPath);
    for (const OverrideSpec& o : placement.overrides) QueueOverride(root, o, scope, origin, rootPath);
    return root;
  }

  void AddComponent(GameObject& go, const ComponentDesc& desc, Scope& scope, const Origin& origin,
                    const std::string& path) {
    const TypeRegistry::Entry* entry = TypeRegistry::Find(desc.type);
    if (!entry)
      throw TemplateError(ErrorAt(origin, path,
                                  "unknown component type '" + desc.type +
                                      "' (no type of that name is registered with SKEWERS_REGISTER_COMPONENT)"));
    Component* c = entry->addTo(go);
    if (!desc.enabled) c->SetEnabled(false);
    if (!desc.id.empty()) Register(scope, desc.id, *c, origin, path);
    if (desc.fields) pending_.push_back({Ref<Component>(c), desc.fields, &scope, Where(origin, path)});
  }

  void QueueOverride(GameObject& root, const OverrideSpec& o, const Scope& scope, const Origin& origin,
                     const std::string& rootPath) {
    Transform* target = o.path.empty() ? &root.transform() : root.transform().Find(o.path);
    if (!target)
      throw TemplateError(ErrorAt(origin, rootPath, "override: the placed template has no object '" + o.path + "'"));
    const std::string targetPath = o.path.empty() ? rootPath : rootPath + "/" + o.path;
    Component* c = FindComponentNamed(target->gameObject(), o.component);
    if (!c) throw TemplateError(ErrorAt(origin, targetPath, "override: the object has no component " + o.component));
    pending_.push_back({Ref<Component>(c), o.fields, &scope, Where(origin, targetPath)});
  }

  Scene& scene_;
  std::deque<Scope> scopes_;  // a deque: scopes are referred to while more are added
  std::vector<Pending> pending_;
  std::vector<std::string> stack_;  // resource paths of the templates being built, outermost first
  std::vector<std::shared_ptr<Template>> held_;
};

GameObject* InstantiateTemplate(const Template& original, Transform* parent, Scene* scene, const Placement& placement) {
  if (original.rootCount() != 1) {
    Debug::LogError("Template error in " + original.source() + ": it has " + std::to_string(original.rootCount()) +
                    " roots; load a scene with SceneLoader::LoadScene or InstantiateRoots");
    return nullptr;
  }
  Scene& target = parent ? *parent->gameObject().scene() : scene ? *scene : Engine::Get().ActiveScene();
  TemplateBuilder builder(target);
  GameObject* root = nullptr;
  try {
    root = &builder.BuildRoot(TemplateAccess::Data(original).roots.front(), original, builder.NewScope());
    builder.ApplyFields();
  } catch (const TemplateError& e) {
    builder.DestroyAll();
    Debug::LogError(e.what());
    return nullptr;
  } catch (...) {
    builder.DestroyAll();
    throw;
  }
  Place(*root, parent, placement);
  root->SetActive(builder.roots.front().active);
  return root;
}

}  // namespace

GameObject* Instantiate(const Template& original, Transform* parent, Scene* scene) {
  return InstantiateTemplate(original, parent, scene, {});
}

GameObject* Instantiate(const Template& original, Transform* parent, bool instantiateInWorldSpace) {
  return InstantiateTemplate(original, parent, nullptr,
                             {instantiateInWorldSpace ? PlaceMode::World : PlaceMode::Local, {}, 0});
}

GameObject* Instantiate(const Template& original, Vector3 position, float rotation, Transform* parent) {
  return InstantiateTemplate(original, parent, nullptr, {PlaceMode::At, position, rotation});
}

std::vector<GameObject*> InstantiateRoots(const Template& original, Scene& scene) {
  TemplateBuilder builder(scene);
  try {
    Scope& scope = builder.NewScope();  // one file, one set of ids across its roots
    for (const NodeSpec& node : TemplateAccess::Data(original).roots) builder.BuildRoot(node, original, scope);
    builder.ApplyFields();
  } catch (const TemplateError& e) {
    builder.DestroyAll();
    Debug::LogError(e.what());
    return {};
  } catch (...) {
    builder.DestroyAll();
    throw;
  }
  // Activation may run code that destroys objects; hand back only those that live.
  for (auto& built : builder.roots)
    if (GameObject* go = built.object.Get()) go->SetActive(built.active);
  std::vector<GameObject*> alive;
  for (auto& built : builder.roots)
    if (GameObject* go = built.object.Get()) alive.push_back(go);
  return alive;
}

}  // namespace skewers

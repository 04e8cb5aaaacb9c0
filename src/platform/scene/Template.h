// Template: an object tree read from JSON (a prefab), and instantiation — of templates and of
// live objects — through the fields each component lists in its Reflect member.
//
// The file format is described for designers in docs/templates.md. In short: an object has a
// name, an id local to the file, a tag, a layer, an active flag, a transform (position, z
// rotation in degrees, scale), components with their fields, and children; a child may instead
// place another template ("template": "skewers/Skewer") with overrides of its placement, name,
// active flag and component fields. References inside the tree are written {"ref": "id"}.
//
// Instantiating builds every object inactive, adds every component, sets every field and
// points every reference at the new objects, and only then activates the tree, so Awake and
// OnEnable run in hierarchy order on complete objects. A failure anywhere (an unknown component
// type, a field of the wrong type, a reference to a missing id, a nested template that is
// missing or that nests itself) logs one error naming the file, the object path and the field,
// destroys everything built so far and yields null.
//
// Supports: single-root templates, multi-root files (scenes, see InstantiateRoots and
// SceneLoader), nested templates to any depth, variants (a root that places another
// template), cloning live objects with references inside the clone remapped and references
// outside kept. Does not support: components whose types are not registered with
// SKEWERS_REGISTER_COMPONENT (they can be neither named nor cloned), layer names (layers are
// numbers 0..31), a placed template with several roots.
//
// Main thread only; an engine must be running.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace skewers {

namespace detail {
struct TemplateData;
struct TemplateAccess;
}  // namespace detail

/// A parsed template. Immutable; shared by Resources between every user of its path.
class Template {
 public:
  /// Reads a template from JSON text. `source` names the file in messages ("levels/Level1.json");
  /// `path` is its resource path when it came from Resources, so that a template placing
  /// itself is recognised. Malformed text or structure yields null, with the error handed back
  /// in `error`, or logged when `error` is null. Component types, fields and references are
  /// checked when the template is instantiated.
  static std::shared_ptr<Template> Parse(std::string_view json, std::string source, std::string path = {},
                                         std::string* error = nullptr);
  ~Template();
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  /// The file name used in messages.
  const std::string& source() const;
  /// The resource path without extension; empty for a template not loaded through Resources.
  const std::string& path() const;
  /// The root object's name, or the scene's name for a file with several roots.
  const std::string& name() const;
  /// Number of root objects: 1 for a template, any number for a scene file.
  std::size_t rootCount() const;
  /// True for a scene file (written with "roots"), whatever its number of roots.
  bool IsScene() const;

 private:
  friend struct detail::TemplateAccess;
  Template();
  std::unique_ptr<detail::TemplateData> data_;
};

/// A new instance of `original` under `parent` (null: a root of `scene`, or of the active scene
/// when that is null too); the root's placement in the template is taken relative to the
/// parent. Null after an error log when the template cannot be built; nothing is left behind.
GameObject* Instantiate(const Template& original, Transform* parent = nullptr, Scene* scene = nullptr);
/// As above; with `instantiateInWorldSpace` the template's root placement is a world placement
/// that the instance keeps under `parent`.
GameObject* Instantiate(const Template& original, Transform* parent, bool instantiateInWorldSpace);
/// As above, with the root at world `position` and world z rotation `rotation` (degrees).
GameObject* Instantiate(const Template& original, Vector3 position, float rotation, Transform* parent = nullptr);
/// Builds every root of `original` in `scene`, in file order, all references and fields set
/// before any of them is activated. Empty after an error log; nothing is left behind.
std::vector<GameObject*> InstantiateRoots(const Template& original, Scene& scene);

/// A copy of the live object `original` and its subtree: the same names, tags, layers, active
/// and enabled flags, placements and listed fields. References to objects and components inside
/// the copied tree point at their copies; references outside keep their targets. Without a
/// parent the copy is a root of the active scene at the original's world placement; with one,
/// it takes the original's local placement relative to `parent`. Null after an error log when
/// a component's type is not registered; nothing is left behind.
GameObject* Instantiate(GameObject& original, Transform* parent = nullptr);
/// As above; with `instantiateInWorldSpace` the copy keeps the original's world placement.
GameObject* Instantiate(GameObject& original, Transform* parent, bool instantiateInWorldSpace);
/// As above, with the copy at world `position` and world z rotation `rotation` (degrees).
GameObject* Instantiate(GameObject& original, Vector3 position, float rotation, Transform* parent = nullptr);

namespace detail {
/// The component of `copy` that stands where `original` stands on its object; null if none.
Component* CounterpartIn(GameObject& copy, const Component& original);
}  // namespace detail

/// Copies the object of the component `original` (as Instantiate(GameObject&)) and returns the
/// copy's counterpart of `original`; null on error.
template <class T>
  requires std::derived_from<T, Component>
T* Instantiate(T& original, Transform* parent = nullptr) {
  GameObject* copy = Instantiate(original.gameObject(), parent);
  return copy ? static_cast<T*>(detail::CounterpartIn(*copy, original)) : nullptr;
}

}  // namespace skewers

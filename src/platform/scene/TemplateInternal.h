// Internal to the template code of the scene model: the checked shape of a parsed template,
// the error type of reading and building, and the helpers their messages share. Only
// TemplateReader.cpp, TemplateBuilder.cpp and ObjectCloner.cpp include it.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/base/JsonText.h"
#include "platform/scene/Template.h"

namespace skewers {
namespace detail {

using json = nlohmann::json;

// ---- Messages: error texts that name the file, the object path and the field ----


/// A failure while parsing or building; its text is the whole message that is logged.
class TemplateError : public std::runtime_error {
 public:
  explicit TemplateError(const std::string& message) : std::runtime_error(message) {}
};

/// A short rendering of a JSON value for messages: its type and its text, cut at 40 bytes on
/// a character boundary (only that much of the value is rendered).
inline std::string Describe(const json& j) { return std::string(j.type_name()) + " " + JsonText::Excerpt(j); }

inline std::string JoinPath(const std::string& parentPath, const std::string& name) {
  return parentPath.empty() ? name : parentPath + "/" + name;
}

/// The C++ name of a type, readable ("skewers::Spike").
inline std::string CppName(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && readable ? readable : type.name();
  std::free(readable);  // allocated by the demangler with malloc
  return out;
}

/// Where a piece of data comes from: its file, and the files that placed that file, innermost
/// first in messages.
struct Origin {
  const Template* file = nullptr;
  std::vector<std::string> placers;  // outermost first

  std::string Text() const {
    std::string s = file->source();
    for (auto it = placers.rbegin(); it != placers.rend(); ++it) s += ", placed by " + *it;
    return s;
  }
};

inline std::string ErrorAt(const Origin& origin, const std::string& objectPath, const std::string& what) {
  return "Template error in " + origin.Text() + ": " + objectPath + ": " + what;
}

// ---- Parsed structure: the checked shape of a template file ----

struct TransformSpec {
  std::optional<Vector3> position;
  std::optional<float> rotation;
  std::optional<Vector3> scale;
};

struct ComponentDesc {
  std::string type;
  std::string id;
  bool enabled = true;
  const json* fields = nullptr;  // into the template's document; null when none are given
};

struct OverrideSpec {
  std::string path;  // below the placed root; empty for the root itself
  std::string component;
  const json* fields = nullptr;
};

struct NodeSpec {
  std::string id;
  std::optional<std::string> name;
  std::optional<std::string> tag;
  std::optional<int> layer;
  std::optional<bool> active;
  TransformSpec transform;
  std::string templatePath;  // set when this node places another template
  std::vector<OverrideSpec> overrides;
  std::vector<ComponentDesc> components;
  std::vector<NodeSpec> children;
};

struct TemplateData {
  json doc;
  std::string source;
  std::string path;
  std::string name;
  std::vector<NodeSpec> roots;
};

struct TemplateAccess {
  static TemplateData& Data(Template& t) { return *t.data_; }
  static const TemplateData& Data(const Template& t) { return *t.data_; }
  static std::shared_ptr<Template> Make() { return std::shared_ptr<Template>(new Template()); }
};

template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

/// Where an instance's root goes: under its parent keeping its local placement, keeping its
/// world placement, or at a given world position and rotation.
enum class PlaceMode { Local, World, At };
struct Placement {
  PlaceMode mode = PlaceMode::Local;
  Vector3 position;
  float rotation = 0;
};

inline void Place(GameObject& root, Transform* parent, const Placement& p) {
  Transform& t = root.transform();
  if (parent) t.SetParent(parent, p.mode == PlaceMode::World);
  if (p.mode == PlaceMode::At) {
    t.SetPosition(p.position);
    t.SetRotation(p.rotation);
  }
}

}  // namespace detail
}  // namespace skewers

// Template: parsing, instantiation and cloning.
//
// Index
//   [SECTION] Messages          error texts that name the file, the object path and the field
//   [SECTION] Parsed structure  the checked shape of a template file
//   [SECTION] Parsing           JSON text → structure; malformed structure is refused here
//   [SECTION] Reading fields    a Reflector that sets fields from JSON and resolves {"ref": id}
//   [SECTION] Building          structure → inactive objects → fields → activation
//   [SECTION] Cloning           live objects → copies, through the same field lists
//   [SECTION] Public functions
//
// Why build in three passes. A field may refer to any object or component of the tree, also
// to ones that come later in the file, so every object and component must exist before the
// first field is set; and Awake must see complete fields, so nothing may be activated before
// the last one is set. Objects are therefore created inactive (the root is deactivated before
// anything is added to it, so no hook of a component runs), then every component's fields are
// read in creation order (a nested template's own values first, the overrides of its
// placement after them), and only then is each root given its active flag.
#include "platform/Template.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>
#include <variant>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Reflect.h"
#include "platform/Resources.h"

namespace skewers {
using json = nlohmann::json;

// ---------------------------------------------------------------------------------------
// [SECTION] Messages
// ---------------------------------------------------------------------------------------

namespace {

/// A failure while parsing or building; its text is the whole message that is logged.
class TemplateError : public std::runtime_error {
 public:
  explicit TemplateError(const std::string& message) : std::runtime_error(message) {}
};

/// A short rendering of a JSON value for messages: its type and its text, cut at 40 bytes on
/// a character boundary.
std::string Describe(const json& j) {
  std::string text = j.dump();
  if (text.size() > 40) {
    // 37 bytes plus the three dots make 40. The loop steps back while the byte at the cut is a
    // UTF-8 continuation byte: if a two-byte character fills bytes 36 and 37, the cut moves to 36
    // and the whole character is dropped.
    std::size_t cut = 37;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut) + "...";
  }
  return std::string(j.type_name()) + " " + text;
}

// An empty parent gives the bare name, so paths have no leading slash: "Tower", then "Tower/Door".
std::string JoinPath(const std::string& parentPath, const std::string& name) {
  return parentPath.empty() ? name : parentPath + "/" + name;
}

/// The C++ name of a type, readable ("skewers::Spike").
std::string CppName(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // When demangling fails the raw type name is used, so a message still names something.
  std::string out = status == 0 && readable ? readable : type.name();
  std::free(readable);  // allocated by the demangler with malloc
  return out;
}

/// Where a piece of data comes from: its file, and the files that placed that file, innermost
/// first in messages.
struct Origin {
  // Not owned: the template must outlive the Origin. TemplateBuilder holds the nested files it
  // loads, and its caller holds the outermost one.
  const Template* file = nullptr;
  std::vector<std::string> placers;  // outermost first

  std::string Text() const {
    std::string s = file->source();
    // Walks backwards to put the nearest placer first: for file C with placers {A, B} the text is
    // "C, placed by B, placed by A".
    for (auto it = placers.rbegin(); it != placers.rend(); ++it) s += ", placed by " + *it;
    return s;
  }
};

std::string ErrorAt(const Origin& origin, const std::string& objectPath, const std::string& what) {
  return "Template error in " + origin.Text() + ": " + objectPath + ": " + what;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// [SECTION] Parsed structure
// ---------------------------------------------------------------------------------------

namespace detail {

// An unset optional means the file did not mention the value. Attributes::Apply relies on that to
// leave such a value to the nested file or to the new object's default.
struct TransformSpec {
  std::optional<Vector3> position;
  std::optional<float> rotation;
  std::optional<Vector3> scale;
};

// A component as written in the file. The type name is looked up only when the component is built,
// and the field values stay raw JSON until ApplyFields reads them against the real component.
struct ComponentDesc {
  std::string type;
  std::string id;
  bool enabled = true;
  const json* fields = nullptr;  // into the template's document; null when none are given
};

// New field values for one component inside a placed template. The path and the component name are
// resolved against the built objects, not while parsing.
struct OverrideSpec {
  std::string path;  // below the placed root; empty for the root itself
  std::string component;
  const json* fields = nullptr;
};

// One object of the file, or one placement of another template when templatePath is set.
// Attributes are optional so that a placement overrides just what it states; components and
// children of a placement are added to the placed root.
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

// The parsed file. The specs in `roots` hold raw pointers into `doc`, so the document must not be
// replaced or edited once the roots have been parsed.
struct TemplateData {
  json doc;
  std::string source;
  std::string path;
  std::string name;
  std::vector<NodeSpec> roots;
};

// Gives the helper classes below, which are not members of Template, its data and a way to
// construct it.
struct TemplateAccess {
  static TemplateData& Data(Template& t) { return *t.data_; }
  static const TemplateData& Data(const Template& t) { return *t.data_; }
  static std::shared_ptr<Template> Make() { return std::shared_ptr<Template>(new Template()); }
};

}  // namespace detail

using detail::ComponentDesc;
using detail::NodeSpec;
using detail::OverrideSpec;
using detail::TemplateAccess;
using detail::TemplateData;

Template::Template() : data_(std::make_unique<TemplateData>()) {}
// Defaulted here, where TemplateData is a complete type, because destroying data_ needs its full
// definition.
Template::~Template() = default;
const std::string& Template::source() const { return data_->source; }
const std::string& Template::path() const { return data_->path; }
const std::string& Template::name() const { return data_->name; }
std::size_t Template::rootCount() const { return data_->roots.size(); }
// Decided by the presence of the key, not by the number of roots: a scene with a single root is
// still a scene.
bool Template::IsScene() const { return data_->doc.contains("roots"); }

// ---------------------------------------------------------------------------------------
// [SECTION] Parsing
// ---------------------------------------------------------------------------------------

namespace {

/// Checks the shape of a template document and turns it into NodeSpecs. Every message names
/// the file and the object path by the names written in the file.
class Parser {
 public:
  /// `rootName` names a single root that has no name of its own (the file's stem).
  Parser(const std::string& source, std::string rootName) : source_(source), rootName_(std::move(rootName)) {}

  // Reads either form of file: with "roots" it is a scene of any number of objects, even none;
  // without it the document itself is the one root. `sceneName` is written only when the scene
  // gives a name.
  std::vector<NodeSpec> Roots(const json& doc, std::string& sceneName) {
    if (!doc.is_object()) Fail("", "the file must hold one JSON object, found " + Describe(doc));
    // Set before Node runs, which compares addresses with it to recognise the file's single root.
    root_ = doc.contains("roots") ? nullptr : &doc;
    if (doc.contains("roots")) {
      CheckKeys(doc, "", {"name", "roots"}, "a scene");
      // The document is const, and operator[] on a const JSON object requires the key to exist, so
      // the lookups in this class come after a contains check.
      if (doc.contains("name")) sceneName = String(doc["name"], "", "name");
      const json& roots = doc["roots"];
      if (!roots.is_array()) Fail("", "'roots' must be an array of objects, found " + Describe(roots));
      std::vector<NodeSpec> out;
      for (const json& root : roots) out.push_back(Node(root, ""));
      return out;
    }
    std::vector<NodeSpec> out;
    out.push_back(Node(doc, ""));
    return out;
  }

 private:
  // Reports by throwing, so code after a failed check can rely on the checked condition. An empty
  // object path leaves out that part of the message.
  [[noreturn]] void Fail(const std::string& objectPath, const std::string& what) const {
    throw TemplateError("Template error in " + source_ + (objectPath.empty() ? "" : ": " + objectPath) + ": " + what);
  }

  /// Keys starting with '_' are the designers' notes and are skipped.
  void CheckKeys(const json& object, const std::string& at, std::initializer_list<std::string_view> allowed,
                 const char* what) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
      const std::string& key = it.key();
      // The emptiness test comes first because key[0] is then read.
      if (!key.empty() && key[0] == '_') continue;
      bool known = false;
      for (std::string_view k : allowed) known = known || key == k;
      // An unknown key stops the whole file, so a misspelt "postion" is reported rather than
      // ignored. Unknown names inside a component's 'fields' are treated more mildly:
      // JsonFieldReader warns about them.
      if (!known) Fail(at, "unknown key '" + key + "' in " + what);
    }
  }

  std::string String(const json& j, const std::string& at, const char* key) const {
    if (!j.is_string()) Fail(at, std::string("'") + key + "' must be a string, found " + Describe(j));
    return j.get<std::string>();
  }

  float Number(const json& j, const std::string& at, const char* key) const {
    if (!j.is_number()) Fail(at, std::string("'") + key + "' must be a number, found " + Describe(j));
    return j.get<float>();
  }

  /// [x, y] or [x, y, z]; a missing z is `z`.
  Vector3 Vector(const json& j, const std::string& at, const char* key, float z) const {
    if (!j.is_array() || j.size() < 2 || j.size() > 3)
      Fail(at, std::string("'") + key + "' must be [x, y] or [x, y, z], found " + Describe(j));
    // For [2, 3] the third part keeps the default passed in: 0 for a position, 1 for a scale, so
    // that a two-number scale does not flatten z.
    Vector3 v(0, 0, z);
    float* parts[] = {&v.x, &v.y, &v.z};
    for (std::size_t i = 0; i < j.size(); ++i) *parts[i] = Number(j[i], at, key);
    return v;
  }

  // Objects and components share one set of ids per file, since a reference names either kind in
  // the same way. '/' is refused because the builder uses it to join a placement's id with an
  // inner id, as in "left/tip".
  void Id(const json& j, const std::string& at, std::string& out) {
    out = String(j, at, "id");
    if (out.empty() || out.find('/') != std::string::npos)
      Fail(at, "the id '" + out + "' must be a non-empty name without '/'");
    if (!ids_.insert(out).second) Fail(at, "the id '" + out + "' is used twice in this file");
  }

  // Parses one object and, by recursion, its children. The template path and the name are read
  // first because the object's path in later messages is made from them; a mistake in either of
  // those two is therefore reported at the parent's path.
  NodeSpec Node(const json& j, const std::string& parentPath) {
    if (!j.is_object()) Fail(parentPath, "an object must be a JSON object, found " + Describe(j));
    NodeSpec node;
    if (j.contains("template")) node.templatePath = String(j["template"], parentPath, "template");
    // The file's stem becomes the name of an unnamed root, except when that root places another
    // template. There the name stays unset, because a name on the placement would override the one
    // the placed file gives its own root.
    if (j.contains("name")) node.name = String(j["name"], parentPath, "name");
    else if (&j == root_ && node.templatePath.empty()) node.name = rootName_;
    // An unnamed placement appears in messages as its template path in brackets, since the name it
    // will end up with is not known until the nested file is read.
    const std::string at =
        JoinPath(parentPath, node.name ? *node.name : node.templatePath.empty() ? "GameObject" : "[" + node.templatePath + "]");
    CheckKeys(j, at,
              {"id", "name", "tag", "layer", "active", "transform", "components", "children", "template", "overrides"},
              "an object");
    if (node.templatePath.empty() && j.contains("overrides"))
      Fail(at, "'overrides' belong to an object that places a template ('template')");
    if (j.contains("id")) Id(j["id"], at, node.id);
    if (j.contains("tag")) node.tag = String(j["tag"], at, "tag");
    if (j.contains("layer")) {
      const json& layer = j["layer"];
      // Integers beyond the signed 64-bit range are refused as well: 18446744073709551615 converts
      // to -1 and fails the first comparison. The narrowing to int below then has a value of 0 to
      // 31.
      if (!layer.is_number_integer() || layer.get<std::int64_t>() < 0 || layer.get<std::int64_t>() > 31)
        Fail(at, "'layer' must be an integer 0..31, found " + Describe(layer));
      node.layer = layer.get<int>();
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) Fail(at, "'active' must be true or false, found " + Describe(j["active"]));
      node.active = j["active"].get<bool>();
    }
    if (j.contains("transform")) ParseTransform(j["transform"], at, node);
    if (j.contains("components")) {
      const json& list = j["components"];
      if (!list.is_array()) Fail(at, "'components' must be an array, found " + Describe(list));
      for (const json& c : list) node.components.push_back(ParseComponent(c, at));
    }
    if (j.contains("children")) {
      const json& list = j["children"];
      if (!list.is_array()) Fail(at, "'children' must be an array, found " + Describe(list));
      // Passing `at` down makes the paths grow with the nesting, and the shared ids_ makes an id
      // unique over the whole tree.
      for (const json& c : list) node.children.push_back(Node(c, at));
    }
    if (j.contains("overrides")) {
      const json& list = j["overrides"];
      if (!list.is_array()) Fail(at, "'overrides' must be an array, found " + Describe(list));
      for (const json& o : list) node.overrides.push_back(ParseOverride(o, at));
    }
    return node;
  }

  void ParseTransform(const json& j, const std::string& at, NodeSpec& node) const {
    if (!j.is_object()) Fail(at, "'transform' must be an object, found " + Describe(j));
    CheckKeys(j, at, {"position", "rotation", "scale"}, "a transform");
    if (j.contains("position")) node.transform.position = Vector(j["position"], at, "position", 0);
    if (j.contains("rotation")) node.transform.rotation = Number(j["rotation"], at, "rotation");
    if (j.contains("scale")) {
      const json& s = j["scale"];
      // A single number scales all three axes, z included: 2 becomes (2, 2, 2), whereas [2, 2]
      // becomes (2, 2, 1).
      if (s.is_number()) {
        const float k = s.get<float>();
        node.transform.scale = Vector3(k, k, k);
      } else {
        node.transform.scale = Vector(s, at, "scale", 1);
      }
    }
  }

  // Checks the form of a component entry only. Whether the type exists is found out by
  // AddComponent, and whether the fields suit it by JsonFieldReader.
  ComponentDesc ParseComponent(const json& j, const std::string& at) {
    if (!j.is_object()) Fail(at, "a component must be a JSON object, found " + Describe(j));
    CheckKeys(j, at, {"type", "id", "enabled", "fields"}, "a component");
    ComponentDesc c;
    if (!j.contains("type")) Fail(at, "a component has no 'type'");
    c.type = String(j["type"], at, "type");
    if (j.contains("id")) Id(j["id"], at, c.id);
    if (j.contains("enabled")) {
      if (!j["enabled"].is_boolean()) Fail(at, c.type + ": 'enabled' must be true or false");
      c.enabled = j["enabled"].get<bool>();
    }
    if (j.contains("fields")) {
      if (!j["fields"].is_object()) Fail(at, c.type + ": 'fields' must be an object, found " + Describe(j["fields"]));
      // Points into the document instead of copying, so the document has to stay where it is until
      // the fields have been applied.
      c.fields = &j["fields"];
    }
    return c;
  }

  // Unlike a component, an override must have 'fields', since setting fields is all it does.
  // Without a 'path' it addresses the placed root itself.
  OverrideSpec ParseOverride(const json& j, const std::string& at) const {
    if (!j.is_object()) Fail(at, "an override must be a JSON object, found " + Describe(j));
    CheckKeys(j, at, {"path", "component", "fields"}, "an override");
    OverrideSpec o;
    if (j.contains("path")) o.path = String(j["path"], at, "path");
    if (!j.contains("component")) Fail(at, "an override has no 'component'");
    o.component = String(j["component"], at, "component");
    if (!j.contains("fields") || !j["fields"].is_object()) Fail(at, "an override of " + o.component + " needs 'fields' (an object)");
    o.fields = &j["fields"];
    return o;
  }

  // A reference to the caller's string, so a Parser must not outlive it; Parse uses one as a
  // temporary beside the TemplateData that owns the text.
  const std::string& source_;
  const std::string rootName_;
  const json* root_ = nullptr;  // the single root of a template file; null for a scene
  // Ids seen so far in this file. They live as long as the Parser, so use a new Parser for each
  // document.
  std::set<std::string> ids_;
};

}  // namespace

std::shared_ptr<Template> Template::Parse(std::string_view text, std::string source, std::string path,
                                          std::string* error) {
  // The template is created first so that the document is parsed straight into its final place,
  // because the specs will keep pointers into it. On failure the half-filled template is dropped
  // and null is returned.
  std::shared_ptr<Template> t = TemplateAccess::Make();
  TemplateData& data = TemplateAccess::Data(*t);
  data.source = std::move(source);
  data.path = std::move(path);
  try {
    // The inner block rewords JSON syntax errors as TemplateErrors, so that the outer handler
    // deals with both kinds in one way.
    try {
      data.doc = json::parse(text);
    } catch (const json::parse_error& e) {
      throw TemplateError("Template error in " + data.source + ": not valid JSON (" + e.what() + ")");
    }
    // A root without a name, and a scene without one, are named after their file.
    std::string stem = data.path.empty() ? data.source : data.path;
    // Keeps what follows the last slash: "enemies/spike" becomes "spike". An extension is cut only
    // when the name comes from the source, so "data/spike.json" becomes "spike" too, while a dot
    // in a resource path is kept. A name that merely starts with a dot is left whole.
    if (const auto slash = stem.rfind('/'); slash != std::string::npos) stem = stem.substr(slash + 1);
    if (data.path.empty())
      if (const auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem = stem.substr(0, dot);
    std::string sceneName;
    data.roots = Parser(data.source, stem).Roots(data.doc, sceneName);
    // Without "roots" the parser returns exactly one root, so front() exists. The stem is still
    // needed here because a root that places another template may have no name.
    if (!data.doc.contains("roots")) data.name = data.roots.front().name.value_or(stem);
    else data.name = sceneName.empty() ? stem : sceneName;
  } catch (const TemplateError& e) {
    // The message goes to one place: to the caller when it passed `error`, otherwise to the log.
    if (error) *error = e.what();
    else Debug::LogError(e.what());
    return nullptr;
  }
  return t;
}

// ---------------------------------------------------------------------------------------
// [SECTION] Reading fields
// ---------------------------------------------------------------------------------------

namespace {

// Joins several lambdas into one visitor for std::visit, which picks the overload by the type
// held. A lambda taking a generic auto* serves the types that have no exact overload of their own.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

/// The ids of one file's instance: objects and components by the id written in the file,
/// and the ids of templates it placed as "placementId/innerId".
struct Scope {
  // Raw pointers, meant for the time of building: they are looked up while fields are applied,
  // before the tree is activated.
  std::unordered_map<std::string, Object*> ids;
};

/// Sets the fields a component lists from a JSON object of field values. The first problem
/// stops the reading and is kept in `error`; fields the JSON names but the component does not
/// list are kept in `warnings`.
class JsonFieldReader final : public Reflector {
 public:
  // Keeps references to the JSON and the scope, which must outlive the reader. The first level is
  // the component's 'fields' object and has no prefix.
  JsonFieldReader(const json& fields, const Scope& scope, std::string where, std::string owner)
      : scope_(scope), where_(std::move(where)), owner_(std::move(owner)) {
    levels_.push_back({&fields, {}, ""});
  }

  void Visit(const FieldInfo& info, FieldValue value) override {
    // A component's Reflect goes on listing fields after a failure, so the later visits have to do
    // nothing by themselves.
    if (!error.empty()) return;
    const json* source = nullptr;
    std::string name;
    // An element of a list has no key to look up. The list branch of Read has put its JSON and its
    // display name in element_ and elementName_ just before this call.
    if (info.IsElement()) {
      source = element_;
      name = elementName_;
    } else {
      Level& level = levels_.back();
      // Marks the name as known to the component, so that NoteUnknownKeys does not warn about it.
      level.seen.insert(std::string(info.name));
      auto it = level.object->find(std::string(info.name));
      if (it == level.object->end()) return;  // not given: the field keeps its default
      source = &*it;
      // The prefix gives the full path of a nested field: "hp" inside the record "stats" is
      // reported as "stats.hp".
      name = level.prefix + std::string(info.name);
    }
    Read(*source, value, name);
  }

  /// Notes the keys of the outermost object that no field took.
  void Finish() { NoteUnknownKeys(levels_.front()); }

  std::string error;
  std::vector<std::string> warnings;

 private:
  // One JSON object being read, either the component's fields or a record inside them. `seen`
  // collects the names listed at this level, to be compared with the keys the JSON has.
  struct Level {
    const json* object;
    std::set<std::string> seen;
    std::string prefix;
  };

  void Fail(const std::string& field, const std::string& what) {
    // Keeps the first message; a later one would often be just a consequence of it.
    if (error.empty()) error = where_ + ": " + owner_ + "." + field + ": " + what;
  }

  void NoteUnknownKeys(const Level& level) {
    for (auto it = level.object->begin(); it != level.object->end(); ++it) {
      if (level.seen.count(it.key()) || (!it.key().empty() && it.key()[0] == '_')) continue;
      warnings.push_back(where_ + ": " + owner_ + " has no field '" + level.prefix + it.key() + "'; it is ignored");
    }
  }

  template <class Int>
  bool Integer(const json& j, const std::string& field, const char* typeName, Int& out) {
    // The JSON type decides, not the value: 3.0 is a floating-point number to the parser and is
    // refused, while 3 is accepted.
    if (!j.is_number_integer()) {
      Fail(field, std::string("expected ") + typeName + " (an integer), found " + Describe(j));
      return false;
    }
    if (j.is_number_unsigned()) {
      const auto v = j.get<std::uint64_t>();
      // The parser stores integers without a minus sign as unsigned. Comparing them as unsigned
      // keeps a value above the signed 64-bit range from turning negative and slipping through.
      // For Int32, 2147483647 fits and 2147483648 is refused.
      if (v > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
        Fail(field, std::string("the value ") + j.dump() + " does not fit " + typeName);
        return false;
      }
      out = static_cast<Int>(v);
      return true;
    }
    const auto v = j.get<std::int64_t>();
    // Signed values get both bounds checked: -2147483648 fits Int32, -2147483649 does not.
    if (v < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
        v > static_cast<std::int64_t>(std::numeric_limits<Int>::max())) {
      Fail(field, std::string("the value ") + j.dump() + " does not fit " + typeName);
      return false;
    }
    out = static_cast<Int>(v);
    return true;
  }

  // Reads an array of `least` to `most` numbers into `out`, which needs room for `most`. The
  // elements are checked before the first write, so a bad array leaves `out` as it was; slots
  // beyond a shorter array keep the caller's defaults.
  bool Numbers(const json& j, const std::string& field, const char* typeName, std::size_t least, std::size_t most,
               float* out) {
    bool ok = j.is_array() && j.size() >= least && j.size() <= most;
    for (std::size_t i = 0; ok && i < j.size(); ++i) ok = j[i].is_number();
    if (!ok) {
      Fail(field, std::string("expected ") + typeName + ", found " + Describe(j));
      return false;
    }
    for (std::size_t i = 0; i < j.size(); ++i) out[i] = j[i].get<float>();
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
        // Starting from 1 makes a colour without an alpha channel opaque.
        float channels[4] = {1, 1, 1, 1};
        bool ok = true;
        // Takes two digits at a time after the '#': seven characters give three channels, nine
        // give four. "#FF8000" becomes 255/255 = 1, 128/255 = about 0.502 and 0, with alpha left
        // at 1.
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
    // Tells the two empty results apart. With isNull set the caller clears the field; without it
    // an error has been recorded and the field is left alone.
    isNull = j.is_null();
    if (isNull) return std::nullopt;
    // The size check refuses extra keys beside "ref", including notes that start with '_'.
    if (j.is_object() && j.size() == 1 && j.contains("ref") && j["ref"].is_string()) return j["ref"].get<std::string>();
    Fail(field, "expected a reference {\"ref\": \"id\"} or null, found " + Describe(j));
    return std::nullopt;
  }

  // Looks in the scope of the file that wrote the field. An id inside a placed template is reached
  // through the placement's id, as in "left/tip".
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

  // The id may name the component itself or its object.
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
      // For an object's id, the first component the field accepts is taken. Where an object has
      // two of the wanted type, give the second its own id and refer to that.
      for (auto& c : go->components())
        if (out.Accepts(*c)) {
          out.Set(c.get());
          return;
        }
      Fail(field, "the object '" + go->name() + "' (id '" + *id + "') has no " + wanted);
      return;
    }
    auto* c = static_cast<Component*>(target);
    // Set refuses a component of the wrong type, and the refusal becomes the error.
    if (!out.Set(c))
      Fail(field, "the id '" + *id + "' names a " + std::string(c->GetType().simpleName) + ", not a " + wanted);
  }

  // Picks the conversion by the type of the field, not of the JSON, so a value of another kind is
  // an error instead of being converted; the one leniency is that float and double fields also
  // take integers.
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
              if (j.is_number()) *v = j.get<float>();
              else Fail(field, "expected Single (a number), found " + Describe(j));
            },
            [&](double* v) {
              if (j.is_number()) *v = j.get<double>();
              else Fail(field, "expected Double (a number), found " + Describe(j));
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
              // The whole vector is replaced: [1, 2] gives (1, 2, 0) even when the component's
              // default had another z.
              float parts[3] = {0, 0, 0};
              if (Numbers(j, field, "Vector3 ([x, y] or [x, y, z])", 2, 3, parts)) *v = Vector3(parts[0], parts[1], parts[2]);
            },
            [&](Color* v) { ReadColor(j, field, *v); },
            [&](EnumField* v) {
              // Read at full width first, so that Set can judge whether the number fits the enum's
              // own type. Enum values are given as numbers; a string fails in Integer.
              std::int64_t n = 0;
              if (Integer(j, field, "Enum", n) && !v->Set(n)) Fail(field, "the value " + j.dump() + " does not fit the enum");
            },
            [&](Ref<GameObject>* v) { ReadObjectRef(j, field, *v); },
            [&](ComponentRefField* v) { ReadComponentRef(j, field, *v); },
            [&](RecordField* v) {
              if (!j.is_object()) {
                Fail(field, "expected " + std::string(v->typeName()) + " (an object), found " + Describe(j));
                return;
              }
              // Lookups go to the innermost level, so the record's own fields are found in its
              // object. The push may move the stored levels, which is why Visit does not use its
              // `level` reference once Read has begun.
              levels_.push_back({&j, {}, field + "."});
              v->Reflect(*this);
              // Must run before the pop, while the names seen in this record are still there.
              NoteUnknownKeys(levels_.back());
              levels_.pop_back();
            },
            [&](ListField* v) {
              if (!j.is_array()) {
                Fail(field, "expected a list (an array), found " + Describe(j));
                return;
              }
              // The list takes the array's length, so a shorter array also shortens a default
              // list, and [] empties it.
              v->Resize(j.size());
              // Lists can sit inside lists, or inside records that are list elements, so the outer
              // element is put back at the end. Names build up on the way, for example
              // "waves[1].spawns[0]".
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
  // Component order counts before closeness of type: an earlier component that matches through a
  // base type wins over a later one whose own type has the name.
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

  // The object is held by a Ref so that a root destroyed meanwhile reads as null. `active` is the
  // flag to apply once the tree is complete, as the object itself is kept inactive until then.
  struct BuiltRoot {
    Ref<GameObject> object;
    bool active;
  };

  /// Builds one root of `file`, inactive; `scope` holds the ids of that file.
  GameObject& BuildRoot(const NodeSpec& node, const Template& file, Scope& scope) {
    // Puts the file on the stack that BuildPlacement searches for templates nesting themselves. A
    // file without a resource path is left out, as no placement can name it. After an exception
    // the stack is not unwound, so a builder that failed must not build again.
    if (!file.path().empty()) stack_.push_back(file.path());
    GameObject& root = BuildNode(node, {}, nullptr, scope, Origin{&file, {}}, "");
    if (!file.path().empty()) stack_.pop_back();
    return root;
  }

  Scope& NewScope() { return scopes_.emplace_back(); }

  /// Sets the fields of every component built, in creation order.
  void ApplyFields() {
    // Order decides the result: if the nested file sets speed to 3 and an override sets it to 5,
    // the override was queued later and 5 remains. Fields the override does not mention keep the
    // nested file's values.
    for (Pending& p : pending_) {
      Component* c = p.component.Get();
      // The Ref gives null for a component that no longer exists; its values are then skipped.
      if (!c) continue;
      JsonFieldReader reader(*p.fields, *p.scope, p.where, std::string(c->GetType().simpleName));
      c->Reflect(reader);
      reader.Finish();
      // Warnings are logged before the error check, so those noted for a failing component are not
      // lost.
      for (const std::string& w : reader.warnings) Debug::LogWarning("Template warning in " + w);
      if (!reader.error.empty()) throw TemplateError("Template error in " + reader.error);
    }
  }

  void DestroyAll() {
    // Removes the roots in reverse order of creation. CreateObject records a root as soon as it
    // exists and attaches a child before giving it anything, so a half-built tree goes with its
    // root.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
      if (GameObject* go = it->object.Get()) Object::DestroyImmediate(go);
    roots.clear();
  }

  std::vector<BuiltRoot> roots;

 private:
  // Field values waiting until the tree stands. `fields` points into a template's document, kept
  // alive by held_ or by the caller, and `scope` into scopes_.
  struct Pending {
    Ref<Component> component;
    const json* fields;
    const Scope* scope;
    std::string where;  // "<file chain>: <object path>", without the "Template error in " lead
  };

  // The attributes an object ends up with, merged from its own node and the placements around it.
  struct Attributes {
    std::string name = "GameObject";
    std::optional<std::string> tag;
    std::optional<int> layer;
    bool active = true;
    detail::TransformSpec transform;

    // Call it from the weakest source to the strongest: what `n` states replaces the earlier
    // value, and the rest stays. A position or scale is replaced as a whole, not axis by axis.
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
    // emplace keeps the first entry and reports the clash. The parser has already refused
    // duplicates within a file, so what shows up here comes from combining files, such as a
    // variant reusing an id of its base.
    if (!scope.ids.emplace(id, &object).second)
      throw TemplateError(ErrorAt(origin, path, "the id '" + id + "' is used twice (the template it places has it too)"));
  }

  GameObject& CreateObject(const std::string& name, GameObject* parent, bool active) {
    GameObject& go = GameObject::Create(name, &scene_);
    if (!parent) {
      go.SetActive(false);  // before anything is added: no hook runs until the tree is complete
      roots.push_back({Ref<GameObject>(go), active});
    } else {
      // The child keeps its local values relative to the parent. BuildNode sets the transform
      // afterwards, so the values in the file are read as local ones.
      go.transform().SetParent(&parent->transform(), false);
      go.SetActive(active);  // only the flag: the parent chain is inactive
    }
    return go;
  }

  /// `placements`: the placements that led here, outermost first; their attributes win over
  /// the node's own, the outermost most of all.
  GameObject& BuildNode(const NodeSpec& node, const std::vector<const NodeSpec*>& placements, GameObject* parent,
                        Scope& scope, const Origin& origin, const std::string& parentPath) {
    // A placement makes no object of its own; BuildPlacement builds the nested root in its
    // position and applies this node's attributes to it.
    if (!node.templatePath.empty()) return BuildPlacement(node, placements, parent, scope, origin, parentPath);

    Attributes a;
    a.Apply(node);
    // Applied from the innermost placement to the outermost. A root named "Spike", placed as
    // "BigSpike" by a file that is itself placed as "Boss", ends up as "Boss".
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
    // Own components come before the children, so fields are later applied to a parent's
    // components before those of its children.
    for (const ComponentDesc& c : node.components) AddComponent(go, c, scope, origin, path);
    // The empty list is deliberate: placements change the attributes of the placed root, not of
    // the objects below it.
    for (const NodeSpec& child : node.children) BuildNode(child, {}, &go, scope, origin, path);
    return go;
  }

  // Loads the nested template, builds its root directly under `parent`, then adds what the
  // placement itself brings. It recurses through BuildNode, so a nested root may be a placement
  // again.
  GameObject& BuildPlacement(const NodeSpec& placement, const std::vector<const NodeSpec*>& placements,
                             GameObject* parent, Scope& scope, const Origin& origin, const std::string& parentPath) {
    // The name the object will carry, as far as it is known before the nested file is read.
    std::string shownName = placement.name.value_or("[" + placement.templatePath + "]");
    // The list runs from the outermost placement inwards, so the first name found is the one that
    // will win in BuildNode.
    for (const NodeSpec* p : placements)
      if (p->name) {
        shownName = *p->name;
        break;
      }
    const std::string shownPath = JoinPath(parentPath, shownName);

    std::string key;
    std::string error;
    // The normalised key serves both the nesting check and the load, so different spellings of a
    // path that normalise alike count as one template.
    if (!Resources::NormalizePath(placement.templatePath, key, error))
      throw TemplateError(ErrorAt(origin, shownPath, "cannot place a template: " + error));
    // Without this check, a template that places itself, directly or through others, would recurse
    // without end. The message shows the chain, for example "a → b → a".
    if (std::find(stack_.begin(), stack_.end(), key) != stack_.end()) {
      std::string chain;
      for (const std::string& s : stack_) chain += s + " → ";
      throw TemplateError(ErrorAt(origin, shownPath, "the template '" + key + "' nests itself (" + chain + key + ")"));
    }
    std::shared_ptr<Template> nested = Resources::TryLoad<Template>(key, error);
    if (!nested)
      throw TemplateError(ErrorAt(origin, shownPath, "the nested template '" + key + "' cannot be loaded: " + error));
    // Counts roots rather than asking IsScene, so a file with a "roots" array of one object can be
    // placed too.
    if (nested->rootCount() != 1)
      throw TemplateError(ErrorAt(origin, shownPath,
                                  "the nested template '" + key + "' has " + std::to_string(nested->rootCount()) +
                                      " roots; only a single-root template can be placed"));
    held_.push_back(nested);  // the pending fields point into its document

    Origin inner{nested.get(), origin.placers};
    // Added at the end because placers are kept outermost first and the current file is the
    // nearest one.
    inner.placers.push_back(origin.file->source());
    std::vector<const NodeSpec*> deeper = placements;
    // This placement is the innermost so far, so it goes last and gives way to those before it.
    deeper.push_back(&placement);
    // The nested file gets ids of its own, so two placements of one template, or two files using
    // the same id, do not clash.
    Scope& innerScope = NewScope();
    // The key stays on the stack only while the nested root is built. The same template may
    // therefore appear again beside it, just not inside itself.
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
    // Compared by address, so it holds only for the node that is its file's single root, not for a
    // placement deeper in the tree.
    const bool variantRoot = placer.roots.size() == 1 && &placement == &placer.roots.front();
    // Copies the inner ids into the placing file's scope. With placement id "left", the inner
    // "tip" becomes "left/tip"; placed once more under "arm", it becomes "arm/left/tip". A
    // placement that has no id and is no variant root keeps its inner ids out of reach.
    if (variantRoot || !placement.id.empty())
      for (auto& [id, object] : innerScope.ids)
        Register(scope, variantRoot ? id : placement.id + "/" + id, *object, origin, rootPath);
    for (const ComponentDesc& c : placement.components) AddComponent(root, c, scope, origin, rootPath);
    for (const NodeSpec& child : placement.children) BuildNode(child, {}, &root, scope, origin, rootPath);
    // Overrides come last. They search the live tree, so they can also address what the placement
    // has just added, and their values are queued behind those of the nested file.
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
    // Done while the tree is still inactive, so the component is already disabled when the root is
    // activated.
    if (!desc.enabled) c->SetEnabled(false);
    if (!desc.id.empty()) Register(scope, desc.id, *c, origin, path);
    // A component without 'fields' is not queued and keeps the values it was constructed with.
    if (desc.fields) pending_.push_back({Ref<Component>(c), desc.fields, &scope, Where(origin, path)});
  }

  // Finds the target now but only queues the values. They are read with the placing file's scope,
  // so a reference in an override uses the ids of the file that wrote it.
  void QueueOverride(GameObject& root, const OverrideSpec& o, const Scope& scope, const Origin& origin,
                     const std::string& rootPath) {
    Transform* target = o.path.empty() ? &root.transform() : root.transform().Find(o.path);
    if (!target)
      throw TemplateError(ErrorAt(origin, rootPath, "override: the placed template has no object '" + o.path + "'"));
    const std::string targetPath = o.path.empty() ? rootPath : rootPath + "/" + o.path;
    // Takes the first match, so with two components of one type an override reaches the first of
    // them.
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

// ---------------------------------------------------------------------------------------
// [SECTION] Cloning
// ---------------------------------------------------------------------------------------

struct EnumValue {
  // A type of its own, so that a captured enum is not mistaken for a plain Int64 when the values
  // are applied.
  std::int64_t value;
};
// Likewise keeps a list's length apart from number fields.
struct ListSize {
  std::size_t size;
};
using Captured = std::variant<bool, std::int32_t, std::int64_t, float, double, std::string, Vector2, Vector3, Color,
                              EnumValue, Ref<GameObject>, Ref<Component>, ListSize>;

/// Writes down a component's field values in listing order (a list as its size, then its
/// elements; a record as its fields).
class FieldCapture final : public Reflector {
 public:
  // Flattens nested fields into one sequence: a record with hp 5 and the list [1, 2] is written as
  // 5, size 2, 1, 2. FieldApply reads it back in the same order, so the two visitors must be
  // changed together.
  void Visit(const FieldInfo&, FieldValue value) override {
    std::visit(Overloaded{
                   [&](RecordField* r) { r->Reflect(*this); },
                   [&](ListField* l) {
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
  // Both arguments are kept by reference and must outlive this object.
  FieldApply(const std::vector<Captured>& values, const Remap& remap) : values_(values), remap_(remap) {}

  // Takes the next captured value for each field it is shown. Field names are not compared; a
  // sequence that differs shows up as a value of the wrong type, or as too few or too many values.
  void Visit(const FieldInfo&, FieldValue value) override {
    if (failed) return;
    std::visit(Overloaded{
                   [&](RecordField* r) { r->Reflect(*this); },
                   [&](ListField* l) {
                     const ListSize* n = Next<ListSize>();
                     if (!n) return;
                     // The size comes before the elements, so the copy has room for them when
                     // VisitElement is called.
                     l->Resize(n->size);
                     for (std::size_t i = 0; i < n->size && !failed; ++i) l->VisitElement(i, *this);
                   },
                   [&](EnumField* e) {
                     if (const EnumValue* v = Next<EnumValue>()) e->Set(v->value);
                   },
                   [&](ComponentRefField* c) {
                     // Map makes the reference point at the copied component if the target lies in
                     // the copied tree.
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

  // Leftover values count as a failure too: they mean that the copy listed fewer fields than the
  // original.
  bool Complete() const { return !failed && next_ == values_.size(); }
  bool failed = false;

 private:
  template <class T>
  const T* Next() {
    // Running out of values means that the copy listed more fields than the original.
    if (next_ >= values_.size()) {
      failed = true;
      return nullptr;
    }
    // get_if gives null when the value has another type, which marks the two listings as
    // different.
    const T* v = std::get_if<T>(&values_[next_++]);
    if (!v) failed = true;
    return v;
  }
  template <class T>
  T* Map(T* target) const {
    if (!target) return nullptr;
    auto it = remap_.find(target);
    // A target outside the copied tree is kept: a copied turret still aims at the same player, but
    // its reference to its own muzzle leads to the copy's muzzle. The cast is sound because
    // objects are mapped to objects and components to components of the same type.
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

  GameObject& Copy(const GameObject& original) { return CopyNode(original, nullptr, ""); }

  // Runs after Copy has finished, because a field may refer to an object that is copied later, and
  // the map must already hold it.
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
    // The root is recorded at once, so that CloneObject can destroy a partial copy if a later step
    // throws.
    if (!parent) {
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
    // The transform is mapped along with its object, as a field may refer to either.
    remap_[&src] = &go;
    remap_[&st] = &go.transform();

    for (auto& owned : src.components()) {
      const Component& c = *owned;
      // The new object already has a transform, and its values were copied above.
      if (&c == &st) continue;
      const TypeRegistry::Entry* entry = TypeRegistry::Find(c.GetType());
      Component* copy = entry ? entry->addTo(go) : nullptr;
      // The exact class is compared as well. A class that has not declared its own SKEWERS_TYPE
      // reports the type of its base, and the registry would then create the base instead.
      if (!copy || typeid(*copy) != typeid(c))
        throw TemplateError("Instantiate: '" + path + "' has a component of type " + CppName(typeid(c)) +
                            ", which is not registered with SKEWERS_REGISTER_COMPONENT under its own SKEWERS_TYPE; "
                            "the object cannot be copied");
      copy->SetEnabled(c.enabled());
      remap_[&c] = copy;
      // Reflect is not const because it is also used to set fields. FieldCapture only reads
      // through the pointers it gets, so the original keeps its values.
      pairs_.emplace_back(const_cast<Component*>(&c), copy);
    }
    // Depth first and in order, so the copy's children stand in the same order as the original's.
    for (auto& child : src.children()) CopyNode(*child, &go, path);
    return go;
  }

  Scene& scene_;
  Remap remap_;
  std::vector<std::pair<Component*, Component*>> pairs_;
};

// ---------------------------------------------------------------------------------------
// [SECTION] Public functions
// ---------------------------------------------------------------------------------------

enum class PlaceMode { Local, World, At };
// How the new root is placed. Local keeps its local values under the parent, World keeps where it
// stands in the world when it is attached, and At uses `position` and `rotation`, which the other
// two modes ignore.
struct Placement {
  PlaceMode mode = PlaceMode::Local;
  Vector3 position;
  float rotation = 0;
};

// Called while the root is still inactive, so the hooks that run on activation find the object in
// its final place.
void Place(GameObject& root, Transform* parent, const Placement& p) {
  Transform& t = root.transform();
  // Attached before the position is set, because attaching afterwards could move the object away
  // from the requested spot.
  if (parent) t.SetParent(parent, p.mode == PlaceMode::World);
  if (p.mode == PlaceMode::At) {
    t.SetPosition(p.position);
    t.SetRotation(p.rotation);
  }
}

GameObject* InstantiateTemplate(const Template& original, Transform* parent, Scene* scene, const Placement& placement) {
  if (original.rootCount() != 1) {
    Debug::LogError("Template error in " + original.source() + ": it has " + std::to_string(original.rootCount()) +
                    " roots; load a scene with SceneLoader::LoadScene or InstantiateRoots");
    return nullptr;
  }
  // The parent's scene comes first, since the new object will live under that parent; then the
  // scene given; then the active one.
  Scene& target = parent ? *parent->gameObject().scene() : scene ? *scene : Engine::Get().ActiveScene();
  TemplateBuilder builder(target);
  GameObject* root = nullptr;
  try {
    root = &builder.BuildRoot(TemplateAccess::Data(original).roots.front(), original, builder.NewScope());
    builder.ApplyFields();
  } catch (const TemplateError& e) {
    // Template errors are logged and give null. Other exceptions are passed on below, but the
    // partial tree is removed in both cases.
    builder.DestroyAll();
    Debug::LogError(e.what());
    return nullptr;
  } catch (...) {
    builder.DestroyAll();
    throw;
  }
  Place(*root, parent, placement);
  // The last step, since activation runs component code that must find fields, parent and position
  // complete. One BuildRoot call made one entry, so front() is this root.
  root->SetActive(builder.roots.front().active);
  return root;
}

// Copies a live object in the same order as a template is built: inactive tree, fields, placement,
// activation.
GameObject* CloneObject(GameObject& original, Transform* parent, const Placement& placement) {
  Scene& target = parent ? *parent->gameObject().scene() : Engine::Get().ActiveScene();
  Cloner cloner(target);
  GameObject* root = nullptr;
  auto destroy = [&] {
    // Uses cloner.root because the local `root` is still null when Copy throws halfway.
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
    // The copy has no parent yet, so its local values are its world values. Take an original at
    // local (1, 0) under a parent at (10, 0), with no rotation or scaling: a copy without a parent
    // goes to (11, 0). With a parent at (5, 0) and Local mode this block is skipped, and the copy
    // ends up at (6, 0).
    t.SetLocalPosition(o.position());
    t.SetLocalRotation(o.rotation());
    t.SetLocalScale(o.lossyScale());
  }
  // The copy joins its parent only after copying is done. That also lets an object be cloned under
  // itself without the recursion meeting its own copy.
  Place(*root, parent, placement);
  // Uses the original's own flag, not the state of its ancestors: a copy of an object that is
  // inactive only through its parent can become active elsewhere.
  root->SetActive(original.activeSelf());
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

// Builds the roots of a template together, in file order. Null entries are not returned; an empty
// result means that building failed, that the file has no roots, or that none survived activation.
std::vector<GameObject*> InstantiateRoots(const Template& original, Scene& scene) {
  TemplateBuilder builder(scene);
  try {
    Scope& scope = builder.NewScope();  // one file, one set of ids across its roots
    for (const NodeSpec& node : TemplateAccess::Data(original).roots) builder.BuildRoot(node, original, scope);
    // Fields of the whole set are applied before the first root is activated, so one root may
    // refer to another that stands later in the file.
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
  // Collected in a second pass, because activating a later root may destroy an earlier one.
  std::vector<GameObject*> alive;
  for (auto& built : builder.roots)
    if (GameObject* go = built.object.Get()) alive.push_back(go);
  return alive;
}

GameObject* Instantiate(GameObject& original, Transform* parent) { return CloneObject(original, parent, {}); }

GameObject* Instantiate(GameObject& original, Transform* parent, bool instantiateInWorldSpace) {
  return CloneObject(original, parent, {instantiateInWorldSpace ? PlaceMode::World : PlaceMode::Local, {}, 0});
}

GameObject* Instantiate(GameObject& original, Vector3 position, float rotation, Transform* parent) {
  return CloneObject(original, parent, {PlaceMode::At, position, rotation});
}

// Matches by position: the third component of the original corresponds to the third of the copy,
// as Cloner adds them in the same order. If components were added or removed since, the place may
// be missing or hold another class, and the result is then null.
Component* detail::CounterpartIn(GameObject& copy, const Component& original) {
  const auto& from = original.gameObject().components();
  const auto& to = copy.components();
  for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
    if (from[i].get() == &original) return typeid(*to[i]) == typeid(original) ? to[i].get() : nullptr;
  return nullptr;
}

}  // namespace skewers

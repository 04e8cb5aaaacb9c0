// Reading a template: JSON text → the checked structure of TemplateInternal.h. Malformed
// text or structure is refused here, with the file and the object path in the message;
// component types, fields and references are checked when the template is built.
#include <set>

#include "platform/base/Debug.h"
#include "platform/base/JsonText.h"
#include "platform/scene/TemplateInternal.h"

namespace skewers {
using json = nlohmann::json;
using namespace detail;


// The accessors below dereference data_ without a check, so it is filled on construction.
// TemplateData is defined only in the internal header, so constructor and destructor live here,
// where the type is complete.
Template::Template() : data_(std::make_unique<TemplateData>()) {}
Template::~Template() = default;
const std::string& Template::source() const { return data_->source; }
const std::string& Template::path() const { return data_->path; }
const std::string& Template::name() const { return data_->name; }
std::size_t Template::rootCount() const { return data_->roots.size(); }
// The presence of the key decides, the same test Parser::Roots and Parse make, so a file whose
// 'roots' holds one object or none is still a scene.
bool Template::IsScene() const { return data_->doc.contains("roots"); }

namespace {

/// Checks the shape of a template document and turns it into NodeSpecs. Every message names
/// the file and the object path by the names written in the file.
class Parser {
 public:
  /// `rootName` names a single root that has no name of its own (the file's stem).
  Parser(const std::string& source, std::string rootName) : source_(source), rootName_(std::move(rootName)) {}

  // Accepts two shapes: a scene with a 'roots' array, which may be empty, or a document that is
  // itself the single root. The returned specs point into `doc` for their fields, so `doc` must
  // outlive them unchanged. `sceneName` is written only when a scene gives a name.
  std::vector<NodeSpec> Roots(const json& doc, std::string& sceneName) {
    if (!doc.is_object()) Fail("", "the file must hold one JSON object, found " + Describe(doc));
    // Node recognises the single root by comparing addresses with this pointer, so it must be set
    // before the first call of Node. Null in a scene means no root there takes the file's stem as
    // its name.
    root_ = doc.contains("roots") ? nullptr : &doc;
    if (doc.contains("roots")) {
      CheckKeys(doc, "", {"name", "roots"}, "a scene");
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
  // An empty object path stands for the document as a whole and is left out of the message
  // together with its separator.
  [[noreturn]] void Fail(const std::string& objectPath, const std::string& what) const {
    throw TemplateError("Template error in " + source_ + (objectPath.empty() ? "" : ": " + objectPath) + ": " + what);
  }

  /// Keys starting with '_' are the designers' notes and are skipped.
  void CheckKeys(const json& object, const std::string& at, std::initializer_list<std::string_view> allowed,
                 const char* what) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
      const std::string& key = it.key();
      // An empty key is no note, so it goes on to the lookup and is refused as unknown.
      if (!key.empty() && key[0] == '_') continue;
      bool known = false;
      for (std::string_view k : allowed) known = known || key == k;
      if (!known) Fail(at, "unknown key '" + JsonText::Prefix(key) + "' in " + what);
    }
  }

  // Nothing is converted: a number such as 5 is refused, not turned into "5". `key` serves only
  // the message.
  std::string String(const json& j, const std::string& at, const char* key) const {
    if (!j.is_string()) Fail(at, std::string("'") + key + "' must be a string, found " + Describe(j));
    return j.get<std::string>();
  }

  float Number(const json& j, const std::string& at, const char* key) const {
    // The type is tested apart from the range so that each failure gets its own message: "3" in
    // quotes fails here, while a number that does not fit a float fails at ToFloat.
    if (!j.is_number()) Fail(at, std::string("'") + key + "' must be a number, found " + Describe(j));
    float out = 0;
    if (!JsonText::ToFloat(j, out))
      Fail(at, std::string("'") + key + "' must be a number within float range, found " + Describe(j));
    return out;
  }

  /// [x, y] or [x, y, z]; a missing z is `z`.
  Vector3 Vector(const json& j, const std::string& at, const char* key, float z) const {
    // The size limit also protects the loop below, which indexes an array of three pointers.
    if (!j.is_array() || j.size() < 2 || j.size() > 3)
      Fail(at, std::string("'") + key + "' must be [x, y] or [x, y, z], found " + Describe(j));
    // The default z goes in first and is overwritten only by a third element: with `z` 1, [2, 3]
    // gives (2, 3, 1) and [2, 3, 4] gives (2, 3, 4).
    Vector3 v(0, 0, z);
    float* parts[] = {&v.x, &v.y, &v.z};
    for (std::size_t i = 0; i < j.size(); ++i) *parts[i] = Number(j[i], at, key);
    return v;
  }

  // Objects and components draw their ids from the same set, so an object and a component in one
  // file cannot share one either.
  void Id(const json& j, const std::string& at, std::string& out) {
    out = String(j, at, "id");
    if (out.empty() || out.find('/') != std::string::npos)
      Fail(at, "the id '" + out + "' must be a non-empty name without '/'");
    if (!ids_.insert(out).second) Fail(at, "the id '" + out + "' is used twice in this file");
  }

  // Parses one object and, by recursion, everything below it. 'template' and 'name' are read
  // before the key check because the object's own path is built from them; an error in either is
  // therefore reported at the parent's path.
  NodeSpec Node(const json& j, const std::string& parentPath) {
    if (!j.is_object()) Fail(parentPath, "an object must be a JSON object, found " + Describe(j));
    NodeSpec node;
    if (j.contains("template")) node.templatePath = String(j["template"], parentPath, "template");
    if (j.contains("name")) node.name = String(j["name"], parentPath, "name");
    else if (&j == root_ && node.templatePath.empty()) node.name = rootName_;
    const std::string at =
        JoinPath(parentPath, node.name ? *node.name : node.templatePath.empty() ? "GameObject" : "[" + node.templatePath + "]");
    CheckKeys(j, at,
              {"id", "name", "tag", "layer", "active", "transform", "components", "children", "template", "overrides"},
              "an object");
    // An empty 'template' string counts as none, so overrides beside it are refused as well.
    if (node.templatePath.empty() && j.contains("overrides"))
      Fail(at, "'overrides' belong to an object that places a template ('template')");
    if (j.contains("id")) Id(j["id"], at, node.id);
    if (j.contains("tag")) node.tag = String(j["tag"], at, "tag");
    if (j.contains("layer")) {
      const json& layer = j["layer"];
      // The result is used only when ToInteger succeeds and the value lies in range; both 0 and 31
      // are accepted.
      int n = -1;
      if (!JsonText::ToInteger(layer, n) || n < 0 || n > 31)
        Fail(at, "'layer' must be an integer 0..31, found " + Describe(layer));
      node.layer = n;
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
      // Passing `at` down makes the paths grow level by level. The children keep the order of the
      // file.
      for (const json& c : list) node.children.push_back(Node(c, at));
    }
    if (j.contains("overrides")) {
      const json& list = j["overrides"];
      if (!list.is_array()) Fail(at, "'overrides' must be an array, found " + Describe(list));
      for (const json& o : list) node.overrides.push_back(ParseOverride(o, at));
    }
    return node;
  }

  // Only the values given are set. The others stay empty optionals, which keeps "not given"
  // distinct from an explicit 0.
  void ParseTransform(const json& j, const std::string& at, NodeSpec& node) const {
    if (!j.is_object()) Fail(at, "'transform' must be an object, found " + Describe(j));
    CheckKeys(j, at, {"position", "rotation", "scale"}, "a transform");
    if (j.contains("position")) node.transform.position = Vector(j["position"], at, "position", 0);
    if (j.contains("rotation")) node.transform.rotation = Number(j["rotation"], at, "rotation");
    if (j.contains("scale")) {
      const json& s = j["scale"];
      // A single number scales all three axes, so 2 gives (2, 2, 2), whereas [2, 2] leaves z at 1.
      if (s.is_number()) {
        const float k = Number(s, at, "scale");
        node.transform.scale = Vector3(k, k, k);
      } else {
        node.transform.scale = Vector(s, at, "scale", 1);
      }
    }
  }

  ComponentDesc ParseComponent(const json& j, const std::string& at) {
    if (!j.is_object()) Fail(at, "a component must be a JSON object, found " + Describe(j));
    CheckKeys(j, at, {"type", "id", "enabled", "fields"}, "a component");
    ComponentDesc c;
    // The type is required and read before the remaining values, because the messages below name
    // the component by it.
    if (!j.contains("type")) Fail(at, "a component has no 'type'");
    c.type = String(j["type"], at, "type");
    if (j.contains("id")) Id(j["id"], at, c.id);
    if (j.contains("enabled")) {
      if (!j["enabled"].is_boolean()) Fail(at, c.type + ": 'enabled' must be true or false");
      c.enabled = j["enabled"].get<bool>();
    }
    if (j.contains("fields")) {
      if (!j["fields"].is_object()) Fail(at, c.type + ": 'fields' must be an object, found " + Describe(j["fields"]));
      // Points into the document instead of copying, so the pointer is good only while that
      // document lives unchanged.
      c.fields = &j["fields"];
    }
    return c;
  }

  OverrideSpec ParseOverride(const json& j, const std::string& at) const {
    if (!j.is_object()) Fail(at, "an override must be a JSON object, found " + Describe(j));
    CheckKeys(j, at, {"path", "component", "fields"}, "an override");
    OverrideSpec o;
    if (j.contains("path")) o.path = String(j["path"], at, "path");
    if (!j.contains("component")) Fail(at, "an override has no 'component'");
    o.component = String(j["component"], at, "component");
    // Unlike a component, an override must have 'fields'. The contains test has to come first,
    // since operator[] on a const json object requires the key to exist.
    if (!j.contains("fields") || !j["fields"].is_object()) Fail(at, "an override of " + o.component + " needs 'fields' (an object)");
    o.fields = &j["fields"];
    return o;
  }

  // Held by reference: the string passed to the constructor must outlive the parser.
  const std::string& source_;
  const std::string rootName_;
  const json* root_ = nullptr;  // the single root of a template file; null for a scene
  // Lives as long as the parser, which handles one document, so ids are unique per file and may
  // recur in another.
  std::set<std::string> ids_;
};

}  // namespace

// Returns the template, or null on failure. The message then goes to `*error` if given and to the
// log otherwise, not to both; on success `*error` is left untouched. Only TemplateError is caught
// here, so any other exception reaches the caller.
std::shared_ptr<Template> Template::Parse(std::string_view text, std::string source, std::string path,
                                          std::string* error) {
  std::shared_ptr<Template> t = TemplateAccess::Make();
  TemplateData& data = TemplateAccess::Data(*t);
  data.source = std::move(source);
  data.path = std::move(path);
  try {
    JsonText::Fault fault;
    if (!JsonText::Parse(text, data.doc, fault)) throw TemplateError("Template error in " + data.source + ": " + fault.Text());
    // A root without a name, and a scene without one, are named after their file.
    std::string stem = data.path.empty() ? data.source : data.path;
    // The directory is cut off first, then the extension, but only when the stem came from
    // `source`: "a/Spike.json" as source gives "Spike", while a path "a/Spike.v2" gives
    // "Spike.v2". A name that begins with its only dot, such as ".json", is kept whole.
    if (const auto slash = stem.rfind('/'); slash != std::string::npos) stem = stem.substr(slash + 1);
    if (data.path.empty())
      if (const auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem = stem.substr(0, dot);
    std::string sceneName;
    // The document is already in its final place inside the template, so the field pointers taken
    // here stay good. Replacing or editing data.doc later would leave them dangling.
    data.roots = Parser(data.source, stem).Roots(data.doc, sceneName);
    // Without 'roots' the parser returns exactly one spec, so front() is valid. Its name can still
    // be unset when the root places another template, and then the stem is used.
    if (!data.doc.contains("roots")) data.name = data.roots.front().name.value_or(stem);
    else data.name = sceneName.empty() ? stem : sceneName;
  } catch (const TemplateError& e) {
    if (error) *error = e.what();
    else Debug::LogError(e.what());
    return nullptr;
  }
  return t;
}

}  // namespace skewers

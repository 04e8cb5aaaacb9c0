/*
 * Turns operation arguments and field values into text, finds and calls operations by name, and
 * lists fields for debug views. Finding and listing are both visitors that a type's Reflect is run
 * with; each collects its results during the walk. Calls go out only once the search is over,
 * guarded by a weak handle to the owning component. The lister descends into records and lists
 * itself, carrying the name prefix for nested rows.
 */
#include "platform/scene/Reflect.h"

#include <charconv>

namespace skewers {

// ---------------------------------------------------------------------------------------
// [SECTION] OpArgs
// ---------------------------------------------------------------------------------------

std::int64_t OpArgs::integer() const {
  if (kind_ == Kind::Integer) return integer_;
  // Drops the fraction: 2.9 gives 2 and -2.9 gives -2.
  if (kind_ == Kind::Number) return static_cast<std::int64_t>(number_);
  return 0;
}

double OpArgs::number() const {
  if (kind_ == Kind::Number) return number_;
  // Exact up to 2^53 in magnitude; larger integers may be rounded.
  if (kind_ == Kind::Integer) return static_cast<double>(integer_);
  return 0;
}

namespace {

std::string NumberText(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// A separate overload, because to_chars writes the shortest text that reads back as the same value
// of its type: 0.1f gives 0.1, while widened to double it would give 0.10000000149011612.
std::string NumberText(float v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace

std::string OpArgs::ToString() const {
  switch (kind_) {
    case Kind::None: return "(none)";
    case Kind::Text: return "\"" + text_ + "\"";
    case Kind::Integer: return std::to_string(integer_);
    case Kind::Number: return NumberText(number_);
    // A destroyed object reads as None too, since the handle is weak.
    case Kind::Object: return object_ ? "'" + object_->name() + "'" : "None";
  }
  return "";
}

// ---------------------------------------------------------------------------------------
// [SECTION] Type names of field values
// ---------------------------------------------------------------------------------------

namespace {
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;
}  // namespace

std::string FieldTypeName(const FieldValue& value) {
  // There is no catch-all case, so a new FieldValue alternative fails to compile until it gets a
  // name here.
  return std::visit(Overloaded{
                        [](bool*) -> std::string { return "Boolean"; },
                        [](std::int32_t*) -> std::string { return "Int32"; },
                        [](std::int64_t*) -> std::string { return "Int64"; },
                        [](float*) -> std::string { return "Single"; },
                        [](double*) -> std::string { return "Double"; },
                        [](std::string*) -> std::string { return "String"; },
                        [](Vector2*) -> std::string { return "Vector2"; },
                        [](Vector3*) -> std::string { return "Vector3"; },
                        [](Color*) -> std::string { return "Color"; },
                        [](EnumField*) -> std::string { return "Enum"; },
                        [](Ref<GameObject>*) -> std::string { return "GameObject"; },
                        [](ComponentRefField* f) { return std::string(f->type().simpleName); },
                        [](RecordField* f) { return std::string(f->typeName()); },
                        [](ListField*) -> std::string { return "List"; },
                    },
                    value);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Operations
// ---------------------------------------------------------------------------------------

namespace {

/// Collects the operations of one name that a component lists.
class OperationFinder final : public Reflector {
 public:
  // Passing true is what makes Op forward operations; otherwise it returns early. The text behind
  // name_ must stay valid while the finder is in use.
  explicit OperationFinder(std::string_view name) : Reflector(true), name_(name) {}
  // Records and lists are not descended into, so operations listed by a nested record field are
  // not found.
  void Visit(const FieldInfo&, FieldValue) override {}
  void Operation(std::string_view name, const OpFn& fn) override {
    if (name == name_) found.push_back(fn);
  }
  std::vector<OpFn> found;

 private:
  std::string_view name_;
};

}  // namespace

bool InvokeOperation(Component& component, std::string_view name, const OpArgs& args) {
  OperationFinder finder(name);
  component.Reflect(finder);
  // Calls happen after the search: an operation may change the component's state freely.
  Ref<Component> alive(component);
  for (const OpFn& fn : finder.found) {
    // Operations usually capture their component, so calling another one after an earlier call
    // destroyed it would use a dead object.
    if (!alive) break;
    fn(args);
  }
  // Reports what was found, not what ran: operations skipped after a destruction still count.
  return !finder.found.empty();
}

bool InvokeOperation(GameObject& go, std::string_view name, const OpArgs& args) {
  struct Found {
    Ref<Component> owner;
    OpFn fn;
  };
  // Gathers from every component before calling anything, because an operation may add or remove
  // components and so upset the loop over go.components(). With two matches on the first component
  // and one on the third, the calls run in that order.
  std::vector<Found> calls;
  for (auto& c : go.components()) {
    OperationFinder finder(name);
    c->Reflect(finder);
    for (OpFn& fn : finder.found) calls.push_back({Ref<Component>(c.get()), std::move(fn)});
  }
  // From here on go is not touched, so a call may destroy the object itself; later calls whose
  // owner is gone are skipped.
  for (Found& call : calls)
    if (call.owner) call.fn(args);
  return !calls.empty();
}

// ---------------------------------------------------------------------------------------
// [SECTION] Debug listing
// ---------------------------------------------------------------------------------------

namespace {

std::string Vector(std::initializer_list<float> parts) {
  std::string out = "(";
  bool first = true;
  for (float p : parts) {
    if (!first) out += ", ";
    out += NumberText(p);
    first = false;
  }
  return out + ")";
}

/// Writes each field as one row; records and lists open rows of their own below theirs.
class FieldLister final : public Reflector {
 public:
  FieldLister() : Reflector(true) {}

  void Visit(const FieldInfo& info, FieldValue value) override {
    const std::string name = Name(info);
    FieldView row{name, FieldTypeName(value), {}};
    // An asset path is a plain string, so its row would read String; the kind replaces that, as in
    // Asset(Sprite). A list of paths and its elements get the same label, because elements inherit
    // the list's info.
    if (info.asset) row.type = info.assetKind.empty() ? "Asset" : "Asset(" + std::string(info.assetKind) + ")";
    row.value = std::visit(Overloaded{
                               [](bool* v) -> std::string { return *v ? "true" : "false"; },
                               [](std::int32_t* v) { return std::to_string(*v); },
                               [](std::int64_t* v) { return std::to_string(*v); },
                               [](float* v) { return NumberText(*v); },
                               [](double* v) { return NumberText(*v); },
                               [](std::string* v) { return "\"" + *v + "\""; },
                               [](Vector2* v) { return Vector({v->x, v->y}); },
                               [](Vector3* v) { return Vector({v->x, v->y, v->z}); },
                               [](Color* v) { return Vector({v->r, v->g, v->b, v->a}); },
                               [](EnumField* v) { return std::to_string(v->Get()); },
                               [](Ref<GameObject>* v) -> std::string { return *v ? "'" + (*v)->name() + "'" : "None"; },
                               [](ComponentRefField* v) -> std::string {
                                 Component* c = v->Get();
                                 return c ? "'" + c->gameObject().name() + "' (" + std::string(c->GetType().simpleName) + ")"
                                          : "None";
                               },
                               [](RecordField*) -> std::string { return "{…}"; },
                               // Appended: GCC 12 at -O3 reports `"[" + std::to_string(n)` as an
                               // overlapping copy (-Wrestrict, a false positive inside std::string).
                               [](ListField* v) { return std::string("[").append(std::to_string(v->size())).append("]"); },
                           },
                           value);
    // Added before descending, so a record or list comes directly above its own rows.
    rows.push_back(std::move(row));

    // The name already holds the full path, so the innermost prefix is enough: element 2 of a list
    // called items pushes "items[2].", and its field hp reads items[2].hp.
    if (auto* record = std::get_if<RecordField*>(&value)) {
      prefix_.push_back(name + ".");
      (*record)->Reflect(*this);
      prefix_.pop_back();
    } else if (auto* list = std::get_if<ListField*>(&value)) {
      prefix_.push_back(name);  // elements read "list[i]"
      for (std::size_t i = 0; i < (*list)->size(); ++i) (*list)->VisitElement(i, *this);
      prefix_.pop_back();
    }
  }

  void Operation(std::string_view name, const OpFn&) override {
    rows.push_back({Prefix() + std::string(name), "Operation", {}});
  }

  std::vector<FieldView> rows;

 private:
  std::string Prefix() const { return prefix_.empty() ? std::string() : prefix_.back(); }
  std::string Name(const FieldInfo& info) const {
    if (info.IsElement()) return Prefix() + "[" + std::to_string(info.index) + "]";
    return Prefix() + std::string(info.name);
  }

  /// The name that rows below the current record ("rec.") or list ("list") start with.
  std::vector<std::string> prefix_;
};

}  // namespace

std::vector<FieldView> detail::ListFields(RecordField& target) {
  FieldLister lister;
  target.Reflect(lister);
  // The move is needed: a member of a local variable is not moved out implicitly, and the rows
  // would be copied.
  return std::move(lister.rows);
}

}  // namespace skewers

// Reflection: each serialisable type lists its fields and named operations once, in a
// `Reflect(Reflector&)` member, and every tool that needs them walks that one list: templates
// read fields from JSON, instantiation copies them and remaps references, debug views print
// them, animation events and designer-bound callbacks call operations by name.
//
//   void Reflect(Reflector& r) override {
//     Base::Reflect(r);
//     r.Field("maxCount", maxCount);
//     r.Field("tip", tip);                  // Ref<GameObject> or Ref<SomeComponent>
//     r.Asset("clip", clipPath, "AudioClip");
//     r.Op("播放声音", [this](const OpArgs& a) { Play(a.text()); });
//   }
//
// Components override the virtual Component::Reflect; plain records (structs read from and
// written to JSON) declare the same member without `virtual` and nest as fields of other types.
//
// Supports: bool, int32, int64, float, double, std::string, Vector2, Vector3, Color, enums
// (seen as their integer), Ref<GameObject>, Ref<T> to any component type (type-checked when
// set), records, std::vector of any of these (nested too), asset paths (a string marked as a
// resource path), named operations with an optional text, integer, number or object argument.
// Does not support: unsigned integers, maps, raw pointers, fields that are components by value.
//
// A visitor (a subclass of Reflector) receives each field as a FieldInfo and a FieldValue, a
// variant of typed pointers and small accessors; it handles records and lists by descending
// through their accessors itself, so any reader or writer (JSON, copies, debug text) can be
// written as a visitor without changing this header. Accessors passed to a visitor are valid only
// during that Visit call; a plain value's pointer (bool* to Color*) points at the member itself,
// which stays where it is while its owner lives (the animator binds a field once through it).
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace skewers {

class Reflector;

// ---------------------------------------------------------------------------------------
// [SECTION] Named operations
// ---------------------------------------------------------------------------------------

/// The argument of a named operation: none, or one text, integer, number or scene object, as
/// the caller (an animation event, a designer-bound callback) gives it. Readers of another kind
/// convert where that is meaningful (an integer reads as a number and back, truncated) and
/// otherwise give the empty value.
class OpArgs {
 public:
  enum class Kind : std::uint8_t { None, Text, Integer, Number, Object };

  OpArgs() = default;
  OpArgs(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}  // NOLINT: reads as the argument
  OpArgs(const char* text) : OpArgs(std::string(text)) {}                 // NOLINT
  OpArgs(std::int64_t value) : kind_(Kind::Integer), integer_(value) {}    // NOLINT
  OpArgs(int value) : OpArgs(static_cast<std::int64_t>(value)) {}         // NOLINT
  OpArgs(double value) : kind_(Kind::Number), number_(value) {}           // NOLINT
  OpArgs(float value) : OpArgs(static_cast<double>(value)) {}            // NOLINT
  OpArgs(Ref<GameObject> object) : kind_(Kind::Object), object_(object) {}  // NOLINT

  Kind kind() const { return kind_; }
  /// The text argument; empty unless the argument is a text.
  const std::string& text() const { return text_; }
  /// The integer argument; a number argument truncated toward zero; 0 otherwise.
  std::int64_t integer() const;
  /// The number argument; an integer argument as a number; 0 otherwise.
  double number() const;
  /// The object argument; empty otherwise (and once the object is destroyed).
  GameObject* object() const { return object_.Get(); }
  /// A readable form for logs and debug views.
  std::string ToString() const;

 private:
  Kind kind_ = Kind::None;
  std::string text_;
  std::int64_t integer_ = 0;
  double number_ = 0;
  Ref<GameObject> object_;
};

/// A named operation bound to its owner (it usually captures `this`).
using OpFn = std::function<void(const OpArgs&)>;

// ---------------------------------------------------------------------------------------
// [SECTION] Field descriptions and accessors
// ---------------------------------------------------------------------------------------

/// What a visitor learns about one field besides its value.
struct FieldInfo {
  /// The field's name as templates and record JSON spell it; for a list element, the list's name.
  std::string_view name;
  /// Position in its list for a list element; -1 for a named field.
  int index = -1;
  /// True for a resource path (below the asset root, without extension) that loaders follow.
  bool asset = false;
  /// The kind of asset the path names ("Template", "Sprite", ...); empty when not said.
  std::string_view assetKind;

  bool IsElement() const { return index >= 0; }
};

/// An enum field, seen as its integer value.
class EnumField {
 public:
  virtual std::int64_t Get() const = 0;
  /// Stores `value`; false (and nothing stored) when it does not fit the enum's integer type.
  virtual bool Set(std::int64_t value) = 0;

 protected:
  ~EnumField() = default;
};

/// A Ref<T> field to a component type T, with T erased. Set checks the target's type.
class ComponentRefField {
 public:
  /// The referenced type T.
  virtual const TypeInfo& type() const = 0;
  /// The target, or null when empty or destroyed.
  virtual Component* Get() const = 0;
  /// True when `c` is a T.
  virtual bool Accepts(const Component& c) const = 0;
  /// Points the field at `c` (null empties it). False, and the field unchanged, when `c` is
  /// not a T.
  virtual bool Set(Component* c) = 0;

 protected:
  ~ComponentRefField() = default;
};

/// A field that is itself a record with a Reflect member; visitors descend with Reflect.
class RecordField {
 public:
  /// Lists the record's fields to `r`.
  virtual void Reflect(Reflector& r) = 0;
  /// The record type's simple name, or "Record" for a type without declared names.
  virtual std::string_view typeName() const = 0;

 protected:
  ~RecordField() = default;
};

/// A std::vector field; each element is visited as a field of its own (FieldInfo::index set).
class ListField {
 public:
  virtual std::size_t size() const = 0;
  /// Grows (with default elements) or shrinks the list to `count` elements.
  virtual void Resize(std::size_t count) = 0;
  /// Passes element `i` (below size()) to `r.Visit`.
  virtual void VisitElement(std::size_t i, Reflector& r) = 0;

 protected:
  ~ListField() = default;
};

/// One field's value: a pointer to the member itself for plain values, an accessor for the
/// rest. Never holds a null pointer.
using FieldValue = std::variant<bool*, std::int32_t*, std::int64_t*, float*, double*, std::string*, Vector2*,
                                Vector3*, Color*, EnumField*, Ref<GameObject>*, ComponentRefField*, RecordField*,
                                ListField*>;

/// The name of the kind of value a FieldValue holds ("Int32", "Vector3", "Enum", "GameObject",
/// the referenced component type, the record type, "List").
std::string FieldTypeName(const FieldValue& value);

namespace detail {

template <class T> struct IsRefType : std::false_type {};
template <class T> struct IsRefType<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsVectorType : std::false_type {};
template <class T, class A> struct IsVectorType<std::vector<T, A>> : std::true_type { using Element = T; };

/// A record: any non-engine type with a `Reflect(Reflector&)` member.
template <class T>
concept ReflectedRecord = !std::is_base_of_v<Object, T> && requires(T& t, Reflector& r) { t.Reflect(r); };

/// Passes `value` to `r.Visit` in the form the visitor sees it.
template <class T>
void VisitValue(Reflector& r, const FieldInfo& info, T& value);

template <class E>
class EnumFieldOf final : public EnumField {
 public:
  explicit EnumFieldOf(E& value) : value_(value) {}
  std::int64_t Get() const override { return static_cast<std::int64_t>(static_cast<Underlying>(value_)); }
  bool Set(std::int64_t v) override {
    if constexpr (std::is_signed_v<Underlying>) {
      if (v < static_cast<std::int64_t>(std::numeric_limits<Underlying>::min()) ||
          v > static_cast<std::int64_t>(std::numeric_limits<Underlying>::max()))
        return false;
    } else {
      if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<Underlying>::max()))
        return false;
    }
    value_ = static_cast<E>(static_cast<Underlying>(v));
    return true;
  }

 private:
  using Underlying = std::underlying_type_t<E>;
  E& value_;
};

template <class T>
class ComponentRefFieldOf final : public ComponentRefField {
 public:
  explicit ComponentRefFieldOf(Ref<T>& ref) : ref_(ref) {}
  const TypeInfo& type() const override { return T::StaticType(); }
  Component* Get() const override { return ref_.Get(); }
  bool Accepts(const Component& c) const override {
    if constexpr (std::is_same_v<T, Component>) return true;
    else return dynamic_cast<const T*>(&c) != nullptr;
  }
  bool Set(Component* c) override {
    if (!c) {
      ref_ = nullptr;
      return true;
    }
    T* t = dynamic_cast<T*>(c);
    if (!t) return false;
    ref_ = Ref<T>(t);
    return true;
  }

 private:
  Ref<T>& ref_;
};

template <class R>
class RecordFieldOf final : public RecordField {
 public:
  explicit RecordFieldOf(R& record) : record_(record) {}
  void Reflect(Reflector& r) override { record_.Reflect(r); }
  std::string_view typeName() const override {
    if constexpr (HasStaticType<R>) return R::StaticType().simpleName;
    else return "Record";
  }

 private:
  R& record_;
};

template <class E, class A>
class ListFieldOf final : public ListField {
 public:
  ListFieldOf(std::vector<E, A>& list, const FieldInfo& info) : list_(list), info_(info) {}
  std::size_t size() const override { return list_.size(); }
  void Resize(std::size_t count) override { list_.resize(count); }
  void VisitElement(std::size_t i, Reflector& r) override {
    FieldInfo element = info_;
    element.index = static_cast<int>(i);
    if constexpr (std::is_same_v<E, bool>) {
      bool value = list_[i];  // std::vector<bool> hands out proxies, not bool&
      VisitValue(r, element, value);
      list_[i] = value;
    } else {
      VisitValue(r, element, list_[i]);
    }
  }

 private:
  std::vector<E, A>& list_;
  FieldInfo info_;
};

template <class> inline constexpr bool kUnsupportedField = false;

}  // namespace detail

// ---------------------------------------------------------------------------------------
// [SECTION] Reflector
// ---------------------------------------------------------------------------------------

/// The visitor that Reflect members list their fields and operations to. Subclasses receive
/// each field through Visit and each operation through Operation.
class Reflector {
 public:
  virtual ~Reflector() = default;

  /// Lists a field. `name` is how templates and record JSON spell it.
  template <class T>
  void Field(std::string_view name, T& value) {
    detail::VisitValue(*this, FieldInfo{name}, value);
  }
  /// Lists a resource path (a std::string, or a std::vector of them) as an asset reference
  /// of the kind `kind` ("Sprite", "AudioClip"; empty when any kind).
  template <class T>
    requires std::same_as<T, std::string> || std::same_as<T, std::vector<std::string>>
  void Asset(std::string_view name, T& path, std::string_view kind = {}) {
    FieldInfo info{name};
    info.asset = true;
    info.assetKind = kind;
    detail::VisitValue(*this, info, path);
  }
  /// Lists a named operation. `fn` takes `const OpArgs&` or nothing. Visitors that do not
  /// look for operations never see it (nothing is built for them).
  template <class F>
  void Op(std::string_view name, F&& fn) {
    if (!visitsOperations_) return;
    if constexpr (std::is_invocable_v<F&, const OpArgs&>) {
      Operation(name, OpFn(std::forward<F>(fn)));
    } else {
      static_assert(std::is_invocable_v<F&>, "Reflector::Op: the operation takes const OpArgs& or nothing");
      Operation(name, OpFn([f = std::forward<F>(fn)](const OpArgs&) mutable { f(); }));
    }
  }

  /// Receives one field. `value` is valid only during this call.
  virtual void Visit(const FieldInfo& info, FieldValue value) = 0;
  /// Receives one named operation; only called on visitors made with `visitsOperations`.
  virtual void Operation(std::string_view /*name*/, const OpFn& /*fn*/) {}

 protected:
  explicit Reflector(bool visitsOperations = false) : visitsOperations_(visitsOperations) {}

 private:
  bool visitsOperations_;
};

template <class T>
void detail::VisitValue(Reflector& r, const FieldInfo& info, T& value) {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, bool> || std::is_same_v<U, std::int32_t> || std::is_same_v<U, std::int64_t> ||
                std::is_same_v<U, float> || std::is_same_v<U, double> || std::is_same_v<U, std::string> ||
                std::is_same_v<U, Vector2> || std::is_same_v<U, Vector3> || std::is_same_v<U, Color> ||
                std::is_same_v<U, Ref<GameObject>>) {
    r.Visit(info, FieldValue(&value));
  } else if constexpr (std::is_enum_v<U>) {
    EnumFieldOf<U> access(value);
    r.Visit(info, FieldValue(static_cast<EnumField*>(&access)));
  } else if constexpr (IsRefType<U>::value) {
    using Target = typename IsRefType<U>::Target;
    static_assert(std::is_base_of_v<Component, Target> && HasStaticType<Target>,
                  "Reflector::Field: a Ref field points at a GameObject or a component type with SKEWERS_TYPE");
    ComponentRefFieldOf<Target> access(value);
    r.Visit(info, FieldValue(static_cast<ComponentRefField*>(&access)));
  } else if constexpr (IsVectorType<U>::value) {
    ListFieldOf<typename IsVectorType<U>::Element, typename U::allocator_type> access(value, info);
    r.Visit(info, FieldValue(static_cast<ListField*>(&access)));
  } else if constexpr (ReflectedRecord<U>) {
    RecordFieldOf<U> access(value);
    r.Visit(info, FieldValue(static_cast<RecordField*>(&access)));
  } else {
    static_assert(kUnsupportedField<U>, "Reflector::Field: unsupported field type");
  }
}

// ---------------------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------------------

/// Calls the operation `name` on every component of `go` that lists it, in component order
/// (disabled components included, as animation events do). Operations found are called after
/// the search, and a component destroyed by an earlier call is skipped. True when at least one
/// component had the operation.
bool InvokeOperation(GameObject& go, std::string_view name, const OpArgs& args = {});
/// Calls the operation `name` of `component`; false when it lists none of that name.
bool InvokeOperation(Component& component, std::string_view name, const OpArgs& args = {});

/// One row of a debug view: a field (nested fields as "record.field", elements as "list[2]"),
/// or an operation (type "Operation", empty value).
struct FieldView {
  std::string name;
  std::string type;
  std::string value;
};

namespace detail {
std::vector<FieldView> ListFields(RecordField& target);
}  // namespace detail

/// The fields and operations of a component or record, in listing order, with their values
/// as text, for debug views and logs.
template <class T>
  requires requires(T& t, Reflector& r) { t.Reflect(r); }
std::vector<FieldView> ListFields(T& target) {
  detail::RecordFieldOf<T> access(target);
  return detail::ListFields(access);
}

}  // namespace skewers

// Type names of the engine's and the game's classes.
//
// Every component and record type carries its simple name ("DelegateMgr") and its qualified
// name ("Pellow.Common.PlayerData"); the game keys things by them (registry, event keys, save
// keys). Fundamental payload types use the names the game expects ("Int32", "String").
//
// Supports: names, the base type chain, a factory for component types registered with
// SKEWERS_REGISTER_COMPONENT, lookup of a registered type by simple or qualified name.
// Does not support: templates' generic arguments in names (a generic type names itself).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace skewers {

class Component;
class GameObject;

/// What the engine knows of a type. Lives for the whole program.
struct TypeInfo {
  std::string_view simpleName;
  std::string_view fullName;
  const TypeInfo* base = nullptr;

  /// True when this type is `other` or derives from it.
  bool IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
      if (t == &other) return true;
    return false;
  }
};

/// The types registered for creation by name (templates name component types).
class TypeRegistry {
 public:
  using AddFn = Component* (*)(GameObject&);
  struct Entry {
    const TypeInfo* type;
    AddFn addTo;  ///< adds a new instance of the type to an object
  };

  static void Register(const TypeInfo& type, AddFn addTo);
  /// Finds a registered type by simple or qualified name; null when there is none.
  static const Entry* Find(std::string_view name);
  static const Entry* Find(const TypeInfo& type);
  static const std::vector<Entry>& All();
};

namespace detail {
template <class T>
concept HasStaticType = requires { { T::StaticType() } -> std::same_as<const TypeInfo&>; };

/// True when T itself declares its type names (SKEWERS_TYPE in its own body), so that
/// T::StaticType() is T's and not inherited from a base.
template <class T>
concept DeclaresType = requires { typename T::TypeSelf; } && std::is_same_v<typename T::TypeSelf, T>;

/// T is a final class that declares its own names: an object is a T exactly when its declared
/// type is T's, so one pointer comparison tells it.
template <class T>
concept ExactlyTyped = std::is_final_v<T> && DeclaresType<T> && HasStaticType<T>;

template <class T>
const TypeInfo* BaseTypeOf() {
  if constexpr (requires { typename T::TypeBase; }) {
    if constexpr (HasStaticType<typename T::TypeBase>) return &T::TypeBase::StaticType();
  }
  return nullptr;
}
}  // namespace detail

/// Declares the type names of a class. Put it first in the class body; `Base` is the base
/// class that carries names too, or `void` for a root.
#define SKEWERS_TYPE(Type, Base, FullName)                                                  \
 public:                                                                                    \
  using TypeBase = Base;                                                                    \
  using TypeSelf = Type;                                                                    \
  static const ::skewers::TypeInfo& StaticType() {                                          \
    static const ::skewers::TypeInfo info{#Type, FullName,                                  \
                                          ::skewers::detail::BaseTypeOf<Type>()};           \
    return info;                                                                            \
  }                                                                                         \
  virtual const ::skewers::TypeInfo& GetType() const { return StaticType(); }               \
                                                                                            \
 private:

/// Simple name of T as the game spells it: the declared name of a class with SKEWERS_TYPE,
/// the runtime name of a fundamental type, or for a handle (Ref<X>) the name of X.
template <class T>
std::string_view TypeName() {
  using U = std::remove_cvref_t<T>;
  if constexpr (detail::HasStaticType<U>) return U::StaticType().simpleName;
  else if constexpr (std::is_same_v<U, bool>) return "Boolean";
  else if constexpr (std::is_same_v<U, std::int32_t>) return "Int32";
  else if constexpr (std::is_same_v<U, std::int64_t>) return "Int64";
  else if constexpr (std::is_same_v<U, std::uint32_t>) return "UInt32";
  else if constexpr (std::is_same_v<U, float>) return "Single";
  else if constexpr (std::is_same_v<U, double>) return "Double";
  else if constexpr (std::is_same_v<U, std::string>) return "String";
  // A handle to an engine object goes by its target's name: a Ref<GameObject> payload is "GameObject".
  else if constexpr (requires { typename U::RefTarget; }) return TypeName<typename U::RefTarget>();
  else static_assert(sizeof(U) == 0, "TypeName: declare the type's names with SKEWERS_TYPE");
}

/// Qualified name of T ("System.Int32" for fundamental types).
template <class T>
std::string TypeFullName() {
  using U = std::remove_cvref_t<T>;
  if constexpr (detail::HasStaticType<U>) return std::string(U::StaticType().fullName);
  else if constexpr (requires { typename U::RefTarget; }) return TypeFullName<typename U::RefTarget>();
  else return "System." + std::string(TypeName<U>());
}

}  // namespace skewers

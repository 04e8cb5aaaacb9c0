// The root of everything the engine owns and hands out by handle: game objects and components.
//
// Handles, not raw pointers. Anything that refers to an object it does not own holds a
// Ref<T>: a weak, generation-checked handle that reads as empty once the target is destroyed.
// Each live Object has a slot in one table; destroying it bumps the slot's generation, so
// every old handle to it fails its check from then on, and the slot may be reused safely.
//
// Supports: Ref<T> to any Object-derived type, conversion to a base handle, checked casts,
// deferred and immediate destruction. Does not support: use from threads other than the
// main thread (objects are created, read and destroyed on the main thread only).
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/base/TypeInfo.h"

namespace skewers {

/// Identifies one Object for its whole life; never reused for another object.
struct ObjectId {
  std::uint32_t index = 0;       ///< slot in the object table; 0 means none
  std::uint32_t generation = 0;  ///< the slot's generation when the object was made
  constexpr bool operator==(const ObjectId&) const = default;
  constexpr explicit operator bool() const { return index != 0; }
};

class Object;

/// Editor hints an object carries (a bit set, in the values editors use). The engine has no
/// editor: the flags are kept, copied with the object's owner code, and read by tools.
enum class HideFlags : std::int32_t {
  None = 0,
  HideInHierarchy = 1,
  HideInInspector = 2,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 52,
  HideAndDontSave = 61,
};

namespace detail {
/// The object table. Index 0 is never used, so an empty handle never matches a slot.
struct ObjectSlot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
/// The table itself; a plain variable so that checking a handle costs no call.
inline std::vector<ObjectSlot> gObjectSlots = std::vector<ObjectSlot>(1);  // slot 0 is never handed out
inline std::vector<ObjectSlot>& ObjectSlots() { return gObjectSlots; }
inline Object* LookUp(ObjectId id) {
  auto& slots = ObjectSlots();
  if (id.index == 0 || id.index >= slots.size()) return nullptr;
  const ObjectSlot& s = slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}
}  // namespace detail

class Object {
  SKEWERS_TYPE(Object, void, "Skewers.Object")

 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectId GetInstanceID() const { return id_; }

  HideFlags hideFlags() const { return hideFlags_; }
  void SetHideFlags(HideFlags flags) { hideFlags_ = flags; }

  /// True once Destroy was called, until the object is gone.
  bool IsDestroyPending() const { return destroyPending_; }

  /// Destroys the object at the end of the current frame (a game object with its children
  /// and components). Calling it again, or on an object already gone, does nothing.
  static void Destroy(Object* object);
  /// Destroys the object now, calling its destruction hooks. For the few places that must
  /// not wait for the end of the frame; never call it on the object whose hook is running.
  static void DestroyImmediate(Object* object);

 protected:
  Object();

 private:
  friend class Engine;
  friend struct ComponentAccess;
  ObjectId id_;
  HideFlags hideFlags_ = HideFlags::None;
  bool destroyPending_ = false;
};

/// A weak handle to an Object of type T. Reads as empty (null) once the target is destroyed.
/// Cheap to copy; comparing two handles compares their targets' identities.
template <class T>
class Ref {
 public:
  /// The type the handle points at; a handle goes by its target's type name (TypeName).
  using RefTarget = T;

  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: a null handle reads naturally as nullptr
  Ref(T* target) {        // NOLINT: handles are made from raw pointers everywhere
    if (target) {
      ptr_ = target;
      id_ = static_cast<const Object*>(target)->GetInstanceID();
    }
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT

  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : ptr_(other.Get()), id_(ptr_ ? other.Id() : ObjectId{}) {}  // NOLINT

  /// The target, or null once it is destroyed.
  T* Get() const { return detail::LookUp(id_) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  /// The identity of the target this handle was made for, alive or not.
  ObjectId Id() const { return id_; }
  void Reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  ObjectId id_;
};

/// A handle to the same target as `ref` if that target is a T, else an empty handle.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
  return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace skewers

template <class T>
struct std::hash<skewers::Ref<T>> {
  size_t operator()(const skewers::Ref<T>& r) const noexcept {
    return (static_cast<size_t>(r.Id().index) << 32) ^ r.Id().generation;
  }
};

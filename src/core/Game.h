// Game: the manager registry and the game's main loop hooks.
//
// Every long-lived service is a manager, reached through this registry by the simple name of
// its type ("DelegateMgr"), so any code can fetch one without holding a reference:
//
//   DelegateMgr* bus = Game::GetMgr<DelegateMgr>();   // null, with an error log, if missing
//
// A component manager (MonoSingleton<T>) lives on its own scene object under the registry's
// object; a plain manager (QuilManager) is constructed and owned by the registry component and
// freed with it, at the end of the run. A name is registered once; the first registration
// stays until Close.
//
// The registry component also runs two callback lists for plain managers, which receive no
// engine callbacks: onUpdate once per frame and onFixedUpdate once per physics step.
//
// Shared state (the instance in use, applicationIsQuitting, isInited, the two lists) starts
// afresh with each engine run. Destroying the registry's component ends its run: from then on
// Instance, AddMgr and GetMgr yield nothing and log nothing. Main thread, except the two
// lists, which any thread may change.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "core/FrameCallbackList.h"
#include "core/ISingleton.h"
#include "core/QuilMono.h"
#include "platform/base/TypeInfo.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace skewers {

/// Thrown when a manager's name is registered with an object of another type.
class MgrTypeError : public std::bad_cast {
 public:
  explicit MgrTypeError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

class Game final : public QuilMono, public ISingleton {
  SKEWERS_TYPE(Game, QuilMono, "Quil.Game")

 public:
  /// The registry component: the recorded one; else the first Game found in the loaded
  /// scenes (active objects), recorded; else a new Game on a new object named
  /// "(singleton) Quil.Game" that survives scene loads. Null once the registry's component
  /// was destroyed in this run, or when no engine runs. Only the creation takes the lock.
  static Game* Instance();

  /// Registers a component manager: a new object under the registry's object with a new T
  /// (T's creation step runs before the registration exists), renamed "{n}:{name}" with n
  /// its registration number. When T's name is registered, logs "mgr exist : {0}" and
  /// yields the registered manager. Null after shutdown. Throws MgrTypeError when the name
  /// is registered with an object that is not a T.
  template <class T> static T* AddMgr();
  /// Registers a plain manager: constructs T (its constructor runs before the registration
  /// exists); the registry owns it. `isUpdate` has no effect. Otherwise as AddMgr<T>().
  template <class T> static T* AddMgr(bool isUpdate);
  /// Registers an existing object unchanged; the caller keeps ownership (an engine object
  /// is owned by its scene). Otherwise as AddMgr<T>().
  template <class T> static T* AddMgr(T* obj);
  /// Registers `obj` under the simple name of `t` (used for managers found in the scene).
  /// When the name is registered, logs "mgr exist : {0}" and changes nothing.
  static void AddMgr(const TypeInfo& t, ISingleton* obj);

  /// The manager registered under T's simple name. Not registered: error log
  /// "mgr not exist : {0}" and null. A registered manager that was destroyed, or a null
  /// registration: null, no log. After shutdown: null, no log. Throws MgrTypeError when the
  /// name is registered with an object that is not a T. No allocation on success.
  template <class T> static T* GetMgr();
  /// The same; sets `value` (null on failure) and returns whether a manager was found.
  template <class T> static bool GetMgr(T*& value) {
    value = GetMgr<T>();
    return value != nullptr;
  }

  /// Run once per frame by the registry component, at its update priority (-35).
  static FrameCallbackList& onUpdate();
  /// Run once per physics step by the registry component.
  static FrameCallbackList& onFixedUpdate();

  /// Disposes of the scene object of `component`: the instance releaser (set by the asset
  /// loader) is asked first and releases the object when the addressable system made it;
  /// otherwise, or with no releaser, the object is destroyed (at the end of the frame).
  static void DestroySceneObject(Component& component);
  /// Sets who DestroySceneObject asks first, for the rest of this engine run: it answers true
  /// when it released (and so disposed of) the object. An empty function removes it.
  static void SetInstanceReleaser(std::function<bool(GameObject&)> releaser);

  /// Forgets every registration and the recorded instance. The managers are neither
  /// destroyed nor disposed (plain managers stay owned by the component until it goes).
  static void Close();

  /// True once start-up has registered every manager; the event bus delivers only then.
  static bool isInited() { return isInitedRun_ == Engine::RunId() && isInited_; }
  static void SetIsInited(bool value) {
    isInited_ = value;
    isInitedRun_ = Engine::RunId();
  }
  /// True once the registry's component was destroyed in this run.
  static bool applicationIsQuitting();

  /// Registered names in registration order; a manager's registration number is its place
  /// in this list, counting from 1.
  const std::vector<std::string>& mgrNameList() const { return mgrNameList_; }

  /// Frees the plain managers it owns, the last registered first.
  ~Game() override;

  int UpdatePriority() const override { return -35; }
  /// Runs onUpdate.
  void Update() override;
  /// Runs onFixedUpdate.
  void FixedUpdate() override;
  /// Destruction of the registry's component (the one in use) sets applicationIsQuitting.
  /// Destroying another Game component changes nothing.
  void OnDestroy() override;

 private:
  struct MgrEntry {
    ISingleton* mgr = nullptr;
    Ref<Object> object;  // the manager's engine identity when it is an engine object
    bool isObject = false;
    // The last type the manager was fetched as, and the manager as that type: repeated
    // lookups skip the checked cast.
    mutable const void* castType = nullptr;
    mutable void* castPtr = nullptr;
    /// The manager, or null when it is an engine object that was destroyed.
    ISingleton* Live() const { return isObject && !object ? nullptr : mgr; }
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
  };

  template <class T> static const void* CastType() {
    static constexpr char tag = 0;
    return &tag;
  }
  template <class T> static T* Cast(const MgrEntry& entry) {
    ISingleton* live = entry.Live();
    if (!live) return nullptr;
    if (entry.castType == CastType<T>()) return static_cast<T*>(entry.castPtr);
    if (T* t = dynamic_cast<T*>(live)) {
      entry.castType = CastType<T>();
      entry.castPtr = t;
      return t;
    }
    throw MgrTypeError("Game: the manager registered as " + std::string(TypeName<T>()) + " is not a " +
                       TypeFullName<T>());
  }
  const MgrEntry* Find(std::string_view name) const {
    auto it = mgrDict_.find(name);
    return it == mgrDict_.end() ? nullptr : &it->second;
  }
  /// The common steps of the generic AddMgr forms: after shutdown nothing; a registered name
  /// logs "mgr exist : {0}" and yields the registered manager; otherwise logs "add mgr : {0}"
  /// and lets the form go on to make and register its manager.
  template <class T> struct Adding {
    Game* registry = nullptr;
    T* existing = nullptr;
    bool proceed = false;
  };
  template <class T> static Adding<T> BeginAdd();
  void Register(std::string_view name, ISingleton* mgr);
  GameObject& CreateMgrObject();
  static void LogExist(std::string_view fullName);
  static void LogAdd(std::string_view fullName);
  static void LogMissing(std::string_view fullName);

  // isInited is read on every event the bus delivers: a flag stamped with its engine run, so a
  // new run reads false without a reset and the read costs no call.
  inline static bool isInited_ = false;
  inline static std::uint64_t isInitedRun_ = 0;

  std::unordered_map<std::string, MgrEntry, NameHash, std::equal_to<>> mgrDict_;
  std::vector<std::string> mgrNameList_;
  std::vector<std::unique_ptr<ISingleton>> ownedMgrs_;  // plain managers, freed last-first
};

// ---------------------------------------------------------------------------------------
// [SECTION] Registration and lookup
// ---------------------------------------------------------------------------------------

template <class T> Game::Adding<T> Game::BeginAdd() {
  Adding<T> a;
  a.registry = Instance();
  if (!a.registry) return a;
  if (const MgrEntry* entry = a.registry->Find(TypeName<T>())) {
    LogExist(TypeFullName<T>());
    a.existing = Cast<T>(*entry);
    return a;
  }
  LogAdd(TypeFullName<T>());
  a.proceed = true;
  return a;
}

template <class T> T* Game::AddMgr() {
  static_assert(std::is_base_of_v<Component, T> && std::is_base_of_v<ISingleton, T>,
                "AddMgr<T>() registers a component manager; plain managers use AddMgr<T>(false)");
  Adding<T> a = BeginAdd<T>();
  if (!a.proceed) return a.existing;
  GameObject& go = a.registry->CreateMgrObject();
  T& mgr = go.AddComponent<T>();
  a.registry->Register(TypeName<T>(), &mgr);
  go.SetName(std::to_string(a.registry->mgrNameList_.size()) + ":" + std::string(TypeName<T>()));
  return &mgr;
}

template <class T> T* Game::AddMgr(bool /*isUpdate*/) {
  static_assert(!std::is_base_of_v<Object, T> && std::is_base_of_v<ISingleton, T>,
                "AddMgr<T>(isUpdate) constructs a plain manager; component managers use AddMgr<T>()");
  Adding<T> a = BeginAdd<T>();
  if (!a.proceed) return a.existing;
  auto owned = std::make_unique<T>();
  T* mgr = owned.get();
  a.registry->ownedMgrs_.push_back(std::move(owned));
  a.registry->Register(TypeName<T>(), mgr);
  return mgr;
}

template <class T> T* Game::AddMgr(T* obj) {
  Adding<T> a = BeginAdd<T>();
  if (!a.proceed) return a.existing;
  a.registry->Register(TypeName<T>(), obj);
  return obj;
}

template <class T> T* Game::GetMgr() {
  Game* registry = Instance();
  if (!registry) return nullptr;
  if (const MgrEntry* entry = registry->Find(TypeName<T>())) return Cast<T>(*entry);
  LogMissing(TypeFullName<T>());
  return nullptr;
}

}  // namespace skewers

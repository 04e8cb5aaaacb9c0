// GameEntry: the start-up component of the start scene.
//
// At its creation it runs one routine (bound to it) that builds the registry:
//   1. target frame rate 60;
//   2. the managers in their fixed order, one row each (kStartUpRows in GameEntry.cpp);
//   3. every component manager found in the loaded scenes, in the order the engine lists
//      them (hierarchy order; active objects only, since an inactive manager has not run its
//      creation step), each under its runtime type; those already registered only log
//      "mgr exist : {0}";
//   4. the rows that must come after the scene's managers (kLastRows: the game-flow
//      conductor);
//   5. Game::isInited becomes true;
//   6. one frame's wait, so that the before-the-first-frame hooks of the managers above run
//      and subscribe first;
//   7. "Evt-游戏启动" is fired with no target, when the event bus is registered.
// A row that cannot register its manager logs an error and ends start-up there: the later
// rows, isInited and "Evt-游戏启动" do not happen.
//
// A manager may fetch, in its creation step, only managers of earlier rows.
#pragma once

#include <string_view>

#include "core/ExecutionOrder.h"
#include "core/Game.h"
#include "core/QuilMono.h"
#include "platform/scene/Engine.h"
#include "platform/tasks/Task.h"

namespace skewers {

/// How a start-up row obtains its manager: C, P or S in the start-up table.
enum class MgrKind {
  Component,  ///< C: a new component manager, Game::AddMgr<T>()
  Plain,      ///< P: a new plain manager, Game::AddMgr<T>(false)
  Scene,      ///< S: the one T of the start scene, Game::AddMgr(its type, it)
};

/// One manager of the fixed start-up order.
struct StartUpRow {
  int number;             ///< place in the game's full start-up order (1 = LoaderMgr)
  std::string_view name;  ///< the manager's type name, for messages
  MgrKind kind;
  bool (*add)();          ///< registers the manager; false when it cannot
};

/// Logs that a Scene row found no manager (used by AddStartUpMgr).
void LogMissingSceneMgr(std::string_view fullTypeName);

/// Registers a manager of type T as `Kind` prescribes. A Scene manager missing from the
/// loaded scenes logs "GameEntry: the start scene holds no {T's full name}; start-up stops here" and
/// yields false.
template <MgrKind Kind, class T>
bool AddStartUpMgr() {
  if constexpr (Kind == MgrKind::Component) {
    Game::AddMgr<T>();
  } else if constexpr (Kind == MgrKind::Plain) {
    Game::AddMgr<T>(false);
  } else {
    T* found = Engine::Get().FindObjectOfType<T>();
    if (!found) {
      LogMissingSceneMgr(T::StaticType().fullName);
      return false;
    }
    Game::AddMgr(found->GetType(), found);
  }
  return true;
}

/// A start-up row for manager T.
template <MgrKind Kind, class T>
constexpr StartUpRow MakeStartUpRow(int number, std::string_view name) {
  return {number, name, Kind, &AddStartUpMgr<Kind, T>};
}

class GameEntry : public QuilMono {
  SKEWERS_TYPE(GameEntry, QuilMono, "Quil.GameEntry")

 public:
  /// Before ordinary components, so it is created before the scene's ordinary managers.
  int UpdatePriority() const override { return ExecutionOrder::Init; }

  /// Starts the start-up routine (see above); it runs to its one-frame wait inside this call.
  void Awake() override;

  /// A button callback: logs "我跳过了游戏哦！" at test level. `button` is the pressed button
  /// (any component until the UI toolkit's Button exists); it is not used.
  void TestFunc(Component* button);

  void Reflect(Reflector& r) override;

 private:
  Task<> StartUp();
};

}  // namespace skewers

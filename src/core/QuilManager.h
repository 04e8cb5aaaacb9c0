// QuilManager: the base of every plain manager (a manager that is not a component).
//
// A plain manager is constructed by the registry (Game::AddMgr<T>(false)), which owns it and
// frees it with the registry component at the end of the run. It receives no engine
// callbacks; per-frame work goes through Game::onUpdate and Game::onFixedUpdate. It may
// subscribe to the event bus (it is an IDelegate).
#pragma once

#include "core/IDelegate.h"
#include "core/ISingleton.h"
#include "platform/base/TypeInfo.h"

namespace skewers {

class QuilManager : public ISingleton, public IDelegate {
  SKEWERS_TYPE(QuilManager, void, "Quil.QuilManager")

 public:
  QuilManager() = default;
  QuilManager(const QuilManager&) = delete;
  QuilManager& operator=(const QuilManager&) = delete;
  ~QuilManager() override = default;

  /// Fetches the event bus from the registry and, when it is registered, drops all of this
  /// manager's subscriptions. Managers that replace it call it too. Nothing in the game
  /// disposes a manager; destruction does not dispose.
  virtual void Dispose();
};

}  // namespace skewers

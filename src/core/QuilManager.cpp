/*
 * Ends a plain manager's bus subscriptions on request.
 */
#include "core/QuilManager.h"

#include "core/DelegateMgr.h"
#include "core/Game.h"

namespace skewers {

void QuilManager::Dispose() {
  DelegateMgr* bus = nullptr;
  // False without a log after shutdown; an unregistered bus logs an error.
  if (Game::GetMgr(bus)) bus->UnSubAll(this);
}

}  // namespace skewers

/*
 * Looks up the event bus at destruction, so QuilMono itself stores no pointer to it.
 */
#include "core/QuilMono.h"

#include "core/DelegateMgr.h"
#include "core/Game.h"

namespace skewers {

void QuilMono::OnDestroy() {
  DelegateMgr* bus = nullptr;
  if (Game::GetMgr(bus)) bus->UnSubAll(this);
}

}  // namespace skewers

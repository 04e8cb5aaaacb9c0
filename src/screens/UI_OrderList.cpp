/*
 * Mirrors the running level's shown orders into a fixed set of rows. The bus events drive Refresh
 * and NewGame, which both write the rows through SetRows, while Update sets only the countdowns.
 * All of them read the level through CurLevel, so without a running level they leave foods, marks
 * and countdowns alone.
 */
#include "screens/UI_OrderList.h"

#include <string>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/Log.h"
#include "gameplay/Level.h"
#include "gameplay/LevelMgr.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "screens/UiOrderSlot.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_OrderList);

void UI_OrderList::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("slotList", slotList);
}

void UI_OrderList::Awake() {
  UISub::Awake();
  DelegateMgr* bus = nullptr;
  if (!Game::GetMgr(bus)) return;
  bus->SubAcion(this, [this] { Refresh(); }, AllEvent::UpdateOrder);
  bus->SubAcion(this, [this] { NewGame(); }, AllEvent::Start);
}

void UI_OrderList::Start() {
  if (!levelMgr) levelMgr = Game::GetMgr<LevelMgr>();
  if (CurLevel()) Refresh();
}

Level* UI_OrderList::CurLevel() {
  LevelMgr* loader = levelMgr.Get();
  return loader ? loader->curLevel.Get() : nullptr;
}

// The shown list holds order indices: with {0, 2}, row 1 gets order 2. An index outside the order
// table is skipped and its row is not written.
void UI_OrderList::SetRows(bool activate) {
  Level* level = CurLevel();
  if (!level) return;
  for (std::size_t p = 0; p < level->curOrderCfgArr.size(); ++p) {
    // The cast turns a negative index into a huge one, so the single upper bound check below
    // rejects it too.
    const auto k = static_cast<std::size_t>(level->curOrderCfgArr[p]);
    if (k >= level->orderCfgArr.size()) continue;
    UiOrderSlot* row = p < slotList.size() ? slotList[p].Get() : nullptr;
    if (!row) {
      // The flag is never cleared, so a missing row is logged once per component and not on every
      // refresh.
      if (!reported_) {
        reported_ = true;
        Log::Error("UI_OrderList on '" + gameObject().name() + "': no row " + std::to_string(p) +
                   " for a shown order (the window has " + std::to_string(slotList.size()) + " rows); it is not shown");
      }
      continue;
    }
    if (activate) row->gameObject().SetActive(true);
    const OrderCfg order = level->orderCfgArr[k];
    row->SetOrder(order);
  }
}

void UI_OrderList::Refresh() {
  // Hiding every row first removes those left over when fewer orders are shown than before.
  for (const Ref<UiOrderSlot>& row : slotList)
    if (row) row->gameObject().SetActive(false);
  SetRows(true);
}

Task<> UI_OrderList::NewGame() {
  co_await NextFrame();
  SetRows(false);
}

void UI_OrderList::Update() {
  Level* level = CurLevel();
  if (!level) return;
  for (std::size_t p = 0; p < level->curOrderCfgArr.size() && p < slotList.size(); ++p) {
    const auto k = static_cast<std::size_t>(level->curOrderCfgArr[p]);
    if (k >= level->orderCfgArr.size() || k >= level->orderTimerArr.size()) continue;
    if (UiOrderSlot* row = slotList[p].Get()) row->SetTime(level->orderTimerArr[k], level->orderCfgArr[k].timeNeed);
  }
}

}  // namespace skewers

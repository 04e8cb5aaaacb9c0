/*
 * Drives the order rows from two sides. Bus events start short routines that show, complete or
 * time out a row after a wait, while Refresh and Update copy foods and countdowns from the running
 * level. An order's state is read from the sign of its scoreSupply: negative is completed, zero is
 * timed out, positive is still open. heard_ links the event side to Start, which catches up only
 * with orders whose arrival event this list did not hear.
 */
#include "screens/UI_OrderList2.h"

#include <cmath>
#include <string>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/Log.h"
#include "gameplay/Level.h"
#include "gameplay/LevelMgr.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/scene/Reflect.h"
#include "screens/UiOrderSlot2.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_OrderList2);

void UI_OrderList2::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("slotList", slotList);
}

void UI_OrderList2::Awake() {
  UISub::Awake();
  DelegateMgr* bus = nullptr;
  if (!Game::GetMgr(bus)) return;
  bus->SubAcion(this, [this] { Refresh(); }, AllEvent::UpdateOrder);
  bus->SubAcion(this, [this] { Reset(); }, AllEvent::BeforeStart);
  // Forgetting the heard orders here keeps indices of the previous level from hiding the new
  // level's orders from the catch-up in Start.
  bus->SubAcion(this, [this] { heard_.clear(); Reset(); }, AllEvent::BeforeBeforeStart);
  // The order is recorded at once, before NewOrder's long wait, so that Start can tell that its
  // row is already on the way.
  bus->Sub<std::int32_t>(this, [this](std::int32_t k) { heard_.insert(k); NewOrder(k); }, AllEvent::NewOrder);
  bus->Sub<std::int32_t>(this, [this](std::int32_t k) { CompleteOrder(k); }, AllEvent::CompleteOneOrder);
  bus->Sub<std::int32_t>(this, [this](std::int32_t k) { TimeoutOrder(k); }, AllEvent::TimeoutOrder);
}

void UI_OrderList2::Start() {
  if (!levelMgr) levelMgr = Game::GetMgr<LevelMgr>();
  Level* level = CurLevel();
  if (!level) return;
  // The window opened while a level was running: show what that level has shown so far.
  Refresh();
  // With shown orders {0, 1} and only 1 heard, row 0 appears now and row 1 is left to its pending
  // NewOrder, which keeps its delay and plays its animation once.
  for (const std::int32_t k : level->curOrderCfgArr) {
    if (heard_.contains(k) || k < 0 || static_cast<std::size_t>(k) >= level->orderCfgArr.size()) continue;
    UiOrderSlot2* row = Row(static_cast<std::size_t>(k), "shown order");
    if (!row) continue;
    row->gameObject().SetActive(true);
    row->Show();
    // An order that ended before this list started gets its mark right after Show; an open one,
    // with a positive value, gets none.
    const std::int32_t state = level->orderCfgArr[static_cast<std::size_t>(k)].scoreSupply;
    if (state < 0) row->Completed();
    else if (state == 0) row->TimeOut();
  }
}

Level* UI_OrderList2::CurLevel() {
  LevelMgr* loader = levelMgr.Get();
  return loader ? loader->curLevel.Get() : nullptr;
}

// All callers share one flag, so only the first missing row is logged, whatever `what` says. That
// keeps Update, which asks every frame, from flooding the log.
UiOrderSlot2* UI_OrderList2::Row(std::size_t i, const char* what) {
  if (i < slotList.size() && slotList[i]) return slotList[i].Get();
  if (!reported_) {
    reported_ = true;
    Log::Error("UI_OrderList2 on '" + gameObject().name() + "': no row " + std::to_string(i) + " for a " + what +
               " (the window has " + std::to_string(slotList.size()) + " rows); it is not shown");
  }
  return nullptr;
}

void UI_OrderList2::Update() {
  Level* level = CurLevel();
  if (!level) return;
  for (std::size_t p = 0; p < level->curOrderCfgArr.size(); ++p) {
    const auto k = static_cast<std::size_t>(level->curOrderCfgArr[p]);
    // The timers and the order table are separate arrays, so the index is checked against both
    // before either is read.
    if (k >= level->orderCfgArr.size() || k >= level->orderTimerArr.size()) continue;
    UiOrderSlot2* row = Row(p, "shown order");
    if (!row) continue;
    row->SetTime(level->orderTimerArr[k], level->orderCfgArr[k].timeNeed);
  }
}

void UI_OrderList2::Refresh() {
  Level* level = CurLevel();
  if (!level) return;
  for (std::size_t p = 0; p < level->curOrderCfgArr.size(); ++p) {
    const auto k = static_cast<std::size_t>(level->curOrderCfgArr[p]);
    if (k >= level->orderCfgArr.size()) continue;
    UiOrderSlot2* row = Row(p, "shown order");
    if (!row) continue;
    // The order is copied, so the row and the check below work on the same values even if the
    // table changes meanwhile.
    const OrderCfg order = level->orderCfgArr[k];
    row->SetOrder(order);
    // A revive reopens a failed order: its row comes back without the failed mark.
    if (order.scoreSupply > 0 && row->gameObject().activeSelf() && row->failImg &&
        row->failImg->gameObject().activeSelf())
      row->Show();
  }
}

// The rows are hidden before the wait, so hiding does not lag a frame behind the event.
Task<> UI_OrderList2::Reset() {
  for (const Ref<UiOrderSlot2>& row : slotList)
    if (row) row->gameObject().SetActive(false);
  co_await NextFrame();
}

Task<> UI_OrderList2::NewOrder(std::int32_t k) {
  co_await Delay(kShowDelayMs);
  // The range check also guards against a negative k, which would otherwise become a huge index in
  // the cast.
  if (k < 0 || static_cast<std::size_t>(k) >= slotList.size()) co_return;
  Log::Test("新的订单 " + std::to_string(k));
  if (UiOrderSlot2* row = slotList[static_cast<std::size_t>(k)].Get()) {
    row->gameObject().SetActive(true);
    row->Show();
    // An order completed or failed while its row waited shows its mark as it appears.
    if (Level* level = CurLevel(); level && static_cast<std::size_t>(k) < level->orderCfgArr.size()) {
      // The state is read after the wait, not when the event came: an order completed 2 s after
      // its arrival has no visible row then, so CompleteOrder skips it and the mark is set here at
      // 3.5 s.
      const std::int32_t state = level->orderCfgArr[static_cast<std::size_t>(k)].scoreSupply;
      if (state < 0) row->Completed();
      else if (state == 0) row->TimeOut();
    }
  }
}

Task<> UI_OrderList2::CompleteOrder(std::int32_t k) {
  co_await NextFrame();
  if (k < 0 || static_cast<std::size_t>(k) >= slotList.size()) co_return;
  Log::Test("订单完成 " + std::to_string(k));
  // A row still waiting to appear shows the mark when it does.
  if (UiOrderSlot2* row = slotList[static_cast<std::size_t>(k)].Get(); row && row->gameObject().activeSelf())
    row->Completed();
}

// Like CompleteOrder, this plays only on a row that is already switched on; for a hidden one
// NewOrder sets the mark later.
Task<> UI_OrderList2::TimeoutOrder(std::int32_t k) {
  co_await NextFrame();
  if (k < 0 || static_cast<std::size_t>(k) >= slotList.size()) co_return;
  Log::Test("订单超时 " + std::to_string(k));
  if (UiOrderSlot2* row = slotList[static_cast<std::size_t>(k)].Get(); row && row->gameObject().activeSelf())
    row->TimeOut();
}

}  // namespace skewers

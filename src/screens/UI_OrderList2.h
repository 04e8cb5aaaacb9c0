// UI_OrderList2: the screen of the order list window ("订单") — one row (UiOrderSlot2) per order
// the running level has shown, with its foods, countdown and marks, and short animations when
// an order arrives, is completed or times out.
//
// It reads the running level (LevelMgr::curLevel) and reacts to the level's events:
//   "更新订单"                 the rows' foods from the shown list, row p for position p
//   "游戏开始前", "游戏开始前前"  every row hidden
//   "新的订单" (order k)        3.5 s later row k is switched on and plays "Show" (then
//                              "Completed" or "Timeout" when the order ended meanwhile)
//   "完成一个订单" (order k)    next frame row k plays "Completed" (once it is shown)
//   "订单超时" (order k)        next frame row k plays "Timeout" (once it is shown)
// A refresh that finds an open order on a row marked failed (a revive reopened it) plays
// "Show" on that row, taking the mark off.
// and each frame sets row p's countdown from the timer of the order at position p. The
// routines address rows by order index, the refresh and the countdowns by position in the
// shown list; the game shows orders in index order and never drops one, so the two agree.
//
// It subscribes when it is created, so a list placed in the start scene hears every level from
// the first. A list that first starts while a level is running (its window loaded at the
// level's start) catches up: the orders the level has shown already appear at once, with their
// marks. Order events for rows the window does not have are ignored; more shown orders, or
// foods, than the window has rows, or pictures, are reported and left out.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "platform/tasks/Task.h"
#include "ui/UISub.h"

namespace skewers {

class Level;
class LevelMgr;
class UiOrderSlot2;

class UI_OrderList2 : public UISub {
  SKEWERS_TYPE(UI_OrderList2, UISub, "Quil.UI_OrderList2")

 public:
  /// Wait between an order's "新的订单" and its row showing (ms, engine frame clock).
  static constexpr std::int64_t kShowDelayMs = 3500;

  /// The rows, first row first (designer-set; the game needs at least three).
  std::vector<Ref<UiOrderSlot2>> slotList;
  /// The level loader; fetched before the first frame.
  Ref<LevelMgr> levelMgr;

  /// Registers with the window and subscribes to the level's events.
  void Awake() override;
  /// Fetches the level loader and catches up with a level already running.
  void Start() override;
  /// The countdowns of the shown orders.
  void Update() override;
  void Reflect(Reflector& r) override;

  /// "更新订单": the foods of every shown order in its row.
  void Refresh();
  /// "游戏开始前", "游戏开始前前": every row hidden, then one frame.
  Task<> Reset();
  /// "新的订单": row k shows 3.5 s later.
  Task<> NewOrder(std::int32_t k);
  /// "完成一个订单": row k plays its completion next frame.
  Task<> CompleteOrder(std::int32_t k);
  /// "订单超时": row k plays its time-out next frame.
  Task<> TimeoutOrder(std::int32_t k);

 private:
  Level* CurLevel();
  /// The row at `i`, or null (reported once per handler kind) when the window has no such row.
  UiOrderSlot2* Row(std::size_t i, const char* what);

  /// Orders whose "新的订单" this list heard since the last load began.
  std::set<std::int32_t> heard_;
  bool reported_ = false;
};

}  // namespace skewers

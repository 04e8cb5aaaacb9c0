// UI_OrderList: the older, plainer screen of the order list window ("订单"), without
// animations. Its rows (UiOrderSlot) show the foods of the running level's shown orders, each
// with its completed or failed mark, and their countdowns.
//
//   "更新订单"  every row hidden, then row p switched on with the order at position p
//   "游戏开始"  one frame later every shown row's foods and mark again
// and each frame row p's countdown from the timer of the order at position p.
//
// Like UI_OrderList2 it subscribes when it is created and, when it first starts while a level
// is running, shows that level's orders at once. More shown orders than rows are reported and
// left out.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/tasks/Task.h"
#include "ui/UISub.h"

namespace skewers {

class Level;
class LevelMgr;
class UiOrderSlot;

class UI_OrderList : public UISub {
  SKEWERS_TYPE(UI_OrderList, UISub, "Quil.UI_OrderList")

 public:
  /// The rows, first row first (designer-set; the game needs at least three).
  std::vector<Ref<UiOrderSlot>> slotList;
  /// The level loader; fetched before the first frame.
  Ref<LevelMgr> levelMgr;

  /// Registers with the window and subscribes to the level's events.
  void Awake() override;
  /// Fetches the level loader and shows a level already running.
  void Start() override;
  /// The countdowns of the shown orders.
  void Update() override;
  void Reflect(Reflector& r) override;

  /// "更新订单": every row hidden, then one row per shown order with its foods and mark.
  void Refresh();
  /// "游戏开始": one frame later, the foods and mark of every shown order in its row.
  Task<> NewGame();

 private:
  Level* CurLevel();
  /// Sets row p from the order at position p of the shown list, switching it on when `activate`.
  void SetRows(bool activate);

  bool reported_ = false;
};

}  // namespace skewers

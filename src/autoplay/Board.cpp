/*
 * Copies the level's ropes, skewers and orders into a new snapshot in one pass. The rope flags and
 * the skewers keep one entry per level slot, even for a missing object, so an index means the same
 * in both. Hanging foods and orders are filtered and carry their own index instead.
 */
#include "autoplay/Board.h"

#include <algorithm>

#include "gameplay/Food.h"
#include "gameplay/FoodJoint.h"
#include "gameplay/Level.h"
#include "gameplay/Spike.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/GameObject.h"
#include "platform/tasks/Time.h"

namespace skewers {

Board Board::Read(const Level& level) {
  Board b;
  b.now = static_cast<double>(Time::timeNs()) / 1e9;
  for (std::size_t i = 0; i < level.foodJointList.size(); ++i) {
    const FoodJoint* anchor = level.foodJointList[i].Get();
    const DistanceJoint2D* rope = anchor ? anchor->fJoint.Get() : nullptr;
    const Rigidbody2D* held = rope ? rope->connectedBody() : nullptr;
    Food* food = held ? held->gameObject().GetComponent<Food>() : nullptr;
    // Pushed before the food is checked, to keep positions in step with the joint list. A missing
    // anchor or joint also counts as empty; a rope holding a dead food is neither empty nor listed
    // as hanging.
    b.emptyRopes.push_back(held == nullptr);
    if (food && food->gameObject().activeInHierarchy() && !food->isDied)
      b.hanging.push_back({Ref<Food>(*food), static_cast<int>(i)});
  }
  for (const Ref<Spike>& s : level.spikeList) {
    Skewer& k = b.skewers.emplace_back();
    const Spike* spike = s.Get();
    if (!spike) {
      // With unlockIn left at 0, the planner scores this slot as locked whatever the arrival time.
      k.locked = true;
      continue;
    }
    k.locked = spike->onClearLock || spike->onCompLock;
    for (const Ref<Food>& f : spike->foodsInSpike)
      if (const Food* food = f.Get()) k.types.push_back(food->orderType);
  }
  for (std::int32_t index : level.curOrderCfgArr) {
    if (index < 0 || static_cast<std::size_t>(index) >= level.orderCfgArr.size()) continue;
    const OrderCfg& o = level.orderCfgArr[static_cast<std::size_t>(index)];
    if (o.scoreSupply < 1) continue;
    Order& order = b.orders.emplace_back();
    order.index = index;
    order.types = o.typeArr;
    const bool timed = o.timeNeed > 0;
    order.timeNeed = timed ? static_cast<float>(o.timeNeed) : -1;
    // A timed order without a timer entry gets -1, which the planner's urgency treats as no
    // pressure.
    order.timeLeft = timed && static_cast<std::size_t>(index) < level.orderTimerArr.size()
                         ? level.orderTimerArr[static_cast<std::size_t>(index)]
                         : -1;
  }
  // The empty check matters because all_of is true for an empty list.
  b.allCompleted = !level.orderCfgArr.empty() &&
                   std::all_of(level.orderCfgArr.begin(), level.orderCfgArr.end(),
                               [](const OrderCfg& o) { return o.scoreSupply == -1; });
  b.failed = level.notCompleted > 0;
  return b;
}

}  // namespace skewers

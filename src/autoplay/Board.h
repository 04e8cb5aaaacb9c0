// Board: the running level as a player sees it — the foods hanging on the ropes, what each skewer
// holds and whether it takes foods now, and the open orders with the time they have left.
//
// It is read from the level each frame and never written back: the autoplay player decides from
// it and acts through taps alone.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Object.h"

namespace skewers {

class Food;
class FoodJoint;
class Level;

struct Board {
  struct Hanging {
    Ref<Food> food;
    /// The rope's place in Level::foodJointList.
    int rope = -1;
  };
  struct Skewer {
    /// Food types on it, in landing order.
    std::vector<std::int32_t> types;
    /// Showing a completed order or clearing a full load: its tip takes nothing meanwhile.
    bool locked = false;
    /// Seconds until a locked skewer takes foods again, as far as the player can tell (filled in
    /// by whoever watched the lock begin; 0 when unknown).
    float unlockIn = 0;
  };
  struct Order {
    /// The order's place in Level::orderCfgArr.
    int index = -1;
    std::vector<std::int32_t> types;
    /// Seconds left; negative for an untimed order.
    float timeLeft = -1;
    /// The order's whole time (seconds); negative for an untimed order.
    float timeNeed = -1;
  };

  /// Game seconds (Time) when it was read.
  double now = 0;
  std::vector<Hanging> hanging;
  std::vector<Skewer> skewers;
  /// The orders shown and still open, oldest first.
  std::vector<Order> orders;
  /// Per rope of Level::foodJointList: it holds no food now.
  std::vector<bool> emptyRopes;
  /// Every order of the level is completed.
  bool allCompleted = false;
  /// A shown order has run out of time since the level started or was revived.
  bool failed = false;

  /// What `level` shows now.
  static Board Read(const Level& level);
};

}  // namespace skewers

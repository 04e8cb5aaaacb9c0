// Level: the component on a level's root object — its skewers, rope anchors, customer orders,
// the win and loss decisions and the play statistics.
//
// At creation the level lists its active skewers and rope anchors in hierarchy order; the
// skewer order is the order the matching tries skewers in. Init (called by the level loader
// right after creation) copies the level's orders, sorted by time limit (untimed first), and
// shows the first. Further orders come every `orderInterval` seconds of game time while at
// most two are shown, and at once when every shown order is completed; at most three are ever
// shown. Shown timed orders count down in game time; one that runs out fails and the level is
// lost in that frame (and stays lost, whatever lands afterwards, until a revive reopens it). Every landing on a skewer runs the matching pass: the oldest open shown
// order that one skewer holds completely is completed with that skewer. When the last order is
// completed the level is won 2000 ms plus one frame later (engine frame clock: also while the
// game is paused), with the stars the extra foods and failed orders leave.
//
// Order states live in the level's copies of the order records: `scoreSupply` above 0 open,
// -1 completed, 0 failed; `isStarted` once shown.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/QuilMono.h"
#include "data/LevelCfg.h"
#include "data/OrderCfg.h"
#include "platform/tasks/Task.h"
#include "services/AnalyserMgr.h"

namespace skewers {

class CommonMgr;
class DataMgr;
class FoodJoint;
class Spike;

/// The statistics fields (ana_…) are the level-end report's counters and keep their names:
/// they are reported as "fb_level_" followed by the field name.
class Level : public QuilMono, public AnalyserMgr::LevelCounters {
  SKEWERS_TYPE(Level, QuilMono, "Pellow.Gameplay.Level")

 public:
  /// At most this many orders are shown at once (and, since shown orders stay, in a level).
  static constexpr std::size_t kMaxShown = 3;
  /// Wait between the last completion and the win (ms, engine frame clock), after one frame.
  static constexpr std::int64_t kWinDelayMs = 2000;
  /// Time a revive gives every shown timed order (seconds).
  static constexpr float kReviveSeconds = 45;
  /// A completed order leaves the shown list this long after CompOrder (ms).
  static constexpr std::int64_t kRemoveDelayMs = 4000;

  // --- the level tree, fixed at creation ---------------------------------------------------
  /// Every active skewer below the root, in hierarchy order.
  std::vector<Ref<Spike>> spikeList;
  /// Every active rope anchor below the root, in hierarchy order.
  std::vector<Ref<FoodJoint>> foodJointList;
  /// The anchors of foodJointList that are start points, same order.
  std::vector<Ref<FoodJoint>> startList;
  /// Position of the current anchor in startList.
  std::int32_t foodJointIndex = 0;

  // --- orders ------------------------------------------------------------------------------
  /// The level's record (shared with the level table).
  std::shared_ptr<LevelCfg> cfg;
  /// The level's orders (copies), sorted by timeNeed, stable. Its index is the order index.
  std::vector<OrderCfg> orderCfgArr;
  /// Remaining seconds per order; starts at timeNeed (-1 for untimed orders).
  std::vector<float> orderTimerArr;
  /// Order indices shown so far, in showing order; completed and failed orders stay.
  std::vector<std::int32_t> curOrderCfgArr;
  /// Orders shown so far: the order index of the next order to show.
  std::int32_t curShowedOrderIndex = 0;
  /// Game seconds since the last order was shown.
  float addTimer = 0;
  /// Orders completed in this level.
  std::int32_t completed = 0;
  /// Orders failed since the level started or since the last revive.
  std::int32_t notCompleted = 0;
  /// Completions whose skewer held 0, exactly 1, or 2 or more foods beyond the order.
  std::int32_t notPairZero = 0;
  std::int32_t notPairOne = 0;
  std::int32_t notPairTwo = 0;
  /// Food types still wanted, each once more than the open orders ask for it in total.
  std::vector<std::int32_t> allShowedOrderList;
  /// A shuffled copy of allShowedOrderList; the food supply takes from its end.
  std::vector<std::int32_t> rndList;
  /// Index of the level record in DataMgr::levelCfgArr.
  std::int32_t levelIndex = 0;
  Ref<DataMgr> dataMgr;
  Ref<CommonMgr> commonMgr;

  // --- runtime -----------------------------------------------------------------------------
  /// The current start anchor (foodJointIndex clamped into startList and stored back); none,
  /// with an error, for a level without start anchors.
  FoodJoint* curFoodJoint();
  /// Makes the next start anchor current and advances its spawn point.
  void NextJointIndex();
  /// Per-frame statistics step (engine frame time × engine time scale: runs while paused).
  void Ana();
  /// Landing statistics step.
  void Ana_Spike();
  /// The game's time factor (CommonMgr::timeScale).
  static float timeScale();
  /// Per skewer of spikeList: the food types on it in landing order. Built on every read.
  std::vector<std::vector<std::int32_t>> spikeOrdersArr() const;
  /// The level-end counters as the analytics report takes them.
  const AnalyserMgr::LevelCounters& counters() const { return *this; }

  // --- orders ------------------------------------------------------------------------------
  /// Sets the level up from level record `levelIndex` and shows the first order.
  void Init(std::int32_t levelIndex);
  /// Shows the next order (one frame later "更新订单" and "新的订单" are fired).
  Task<> AddNew();
  /// Rebuilds allShowedOrderList from the open shown orders, then SetRndList.
  void SetAllShowedOrderType();
  /// Reshuffles rndList from allShowedOrderList.
  void SetRndList();
  /// One flag per entry of `order`: whether `list` holds a food for it. Every food serves one
  /// entry: a used one is overwritten with -1 in `list`.
  static std::vector<bool> CompareTwo(const std::vector<std::int32_t>& order, std::vector<std::int32_t>& list);
  /// The matching pass run on every landing ("串食物").
  Task<> CompareOrders();
  /// Reopens failed shown orders and gives every shown timed order 45 s more.
  void OnRevive();
  /// Completes the shown order at position `ii` of curOrderCfgArr (test controls).
  Task<> CompOrder(std::int32_t ii);
  /// Fails the shown order at position `ii` of curOrderCfgArr (test controls).
  void FailOrder(std::int32_t ii);
  /// Drops the completed order `index` from the shown list after 4 s.
  Task<> RemoveOrderAsync(std::int32_t index);
  /// The level record's order list and score figure (no rule of the game reads them).
  const std::vector<std::int32_t>& orderArr() const;
  std::int32_t scoreNeed() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void Reflect(Reflector& r) override;

 private:
  /// Fires the two completion events around "更新订单".
  void FireCompletion(std::int32_t index);
  /// Order `index` was completed (and counted) while others remain: shows the next order when
  /// every shown one is completed, rebuilds the wanted types and fires the completion events.
  void CompletedWithOthersOpen(std::int32_t index);
  /// Every order of orderCfgArr is completed.
  bool AllOrdersCompleted() const;
  /// Sets CommonMgr::starCount from the extra foods and failed orders.
  void SetStars();
  void OrderStep();
};

}  // namespace skewers

/*
 * Runs one level's orders from showing to completion or failure and turns the outcome into a win
 * or loss. Init fills the order list, its parallel timers and the list of shown orders; these are
 * joined by order index, so they must change together. After that OrderStep drives time each
 * frame, while the landing event drives CompareOrders. Both report through the event bus, and
 * whenever the set of open orders changes in play they rebuild the wanted food types that the food
 * supply draws from. State is changed before events are fired, so handlers that read the level see
 * the new situation.
 */
#include "gameplay/Level.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "data/DataMgr.h"
#include "data/Log.h"
#include "data/RandomHelper.h"
#include "gameplay/Food.h"
#include "gameplay/FoodJoint.h"
#include "gameplay/Spike.h"
#include "platform/physics/Physics2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/tasks/Time.h"
#include "services/AudioMgr.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Level);

namespace {

/// The sound of a completed order.
constexpr std::string_view kCompleteSound = "12签子正确完成";

DelegateMgr* Bus() {
  DelegateMgr* bus = nullptr;
  Game::GetMgr(bus);
  return bus;
}

// With no event manager the event is dropped silently and the level's own state still advances.
void FireAction(std::string_view key) {
  if (DelegateMgr* bus = Bus()) bus->FireAction(key);
}

void FireIndex(std::string_view key, std::int32_t index) {
  if (DelegateMgr* bus = Bus()) bus->Fire<std::int32_t>(index, key);
}

void PlayCompleteSound() {
  if (AudioMgr* audio = Game::GetMgr<AudioMgr>()) audio->TryPlay(kCompleteSound, true, 1, 1, false);
}

/// True when `go` and every object between it and `root` are switched on. (While the level tree
/// is being switched on, the root's creation step runs before its children count as active in
/// the hierarchy, so their own flags are what tells.)
bool ActiveUpTo(const GameObject& go, const GameObject& root) {
  // The root's own flag is not looked at, so the result is the same before and after the root is
  // switched on.
  for (const GameObject* at = &go; at && at != &root; at = at->parent())
    if (!at->activeSelf()) return false;
  return true;
}

/// Every T on an active object below `root`, in hierarchy order, that `keep` accepts.
template <class T>
std::vector<Ref<T>> ActiveBelow(GameObject& root, bool (*keep)(const T&) = nullptr) {
  std::vector<Ref<T>> out;
  for (T* c : root.GetComponentsInChildren<T>(true))
    if (ActiveUpTo(c->gameObject(), root) && (!keep || keep(*c))) out.emplace_back(*c);
  return out;
}

}  // namespace

// ---- the level tree and statistics -----------------------------------------------------------

void Level::Awake() {
  spikeList = ActiveBelow<Spike>(gameObject());
  foodJointList = ActiveBelow<FoodJoint>(gameObject());
  startList = ActiveBelow<FoodJoint>(gameObject(), [](const FoodJoint& j) { return j.isStartPoint; });
}

void Level::Start() {
  // Init can run before this and has then already fetched the manager.
  if (!dataMgr) dataMgr = Game::GetMgr<DataMgr>();
  commonMgr = Game::GetMgr<CommonMgr>();
  DelegateMgr* bus = Bus();
  if (!bus) return;
  bus->SubAcion(this, [this] { CompareOrders(); }, AllEvent::SpikeFood);
  bus->SubAcion(this, [this] { OnRevive(); }, AllEvent::Evt_Revive);
  bus->SubAcion(this, [this] { ++ana_spikeFullCount; }, AllEvent::FullSpike);
}

void Level::Update() {
  // The statistics come first, so a frame in which OrderStep shows a new order still counts
  // towards the previous order's time.
  Ana();
  OrderStep();
}

float Level::timeScale() { return CommonMgr::timeScale; }

FoodJoint* Level::curFoodJoint() {
  if (startList.empty()) {
    Log::Error(gameObject().name() + ": the level has no start anchor");
    return nullptr;
  }
  // The index is also a reflected field, so it can arrive out of range: with 3 start anchors, 5
  // becomes 2 and -1 becomes 0.
  foodJointIndex = std::clamp(foodJointIndex, 0, static_cast<std::int32_t>(startList.size()) - 1);
  return startList[static_cast<std::size_t>(foodJointIndex)].Get();
}

void Level::NextJointIndex() {
  // Wraps to the first anchor after the last. With no start anchors the index stays 0 and
  // curFoodJoint returns none.
  if (++foodJointIndex >= static_cast<std::int32_t>(startList.size())) foodJointIndex = 0;
  if (FoodJoint* joint = curFoodJoint()) joint->NextPosIndex();
}

void Level::Ana() {
  // This is the number of orders shown, not the index of the newest: 1 means only the first order
  // is out. The level time therefore stops growing once the third order is shown.
  const std::int32_t k = curShowedOrderIndex;
  // Time::deltaTime is the frame time times the engine's time scale, not the game's: these
  // clocks run on while the game is paused.
  const float t = Time::deltaTime();
  if (k <= 2) ana_levelTime += t;
  if (k == 0 || k == 1) ana_oneTime += t;
  else if (k == 2) ana_twotime += t;
  else if (k == 3) ana_threeTime += t;
}

void Level::Ana_Spike() {
  const std::int32_t k = curShowedOrderIndex;
  if (k == 0 || k == 1) ++ana_oneSpikeCount;
  else if (k == 2) ++ana_twoSpikeCount;
  else if (k == 3) ++ana_threeSpikeCount;
}

std::vector<std::vector<std::int32_t>> Level::spikeOrdersArr() const {
  std::vector<std::vector<std::int32_t>> out;
  out.reserve(spikeList.size());
  for (const Ref<Spike>& spike : spikeList) {
    // The entry is added before the skewer is checked, so a skewer that is gone leaves an empty
    // list and positions still match spikeList, which CompareOrders relies on.
    std::vector<std::int32_t>& types = out.emplace_back();
    if (const Spike* s = spike.Get())
      for (const Ref<Food>& food : s->foodsInSpike)
        if (const Food* f = food.Get()) types.push_back(f->orderType);
  }
  return out;
}

// ---- orders ---------------------------------------------------------------------------------

void Level::Init(std::int32_t index) {
  if (!dataMgr) dataMgr = Game::GetMgr<DataMgr>();
  DataMgr* data = dataMgr.Get();
  if (!data) return;
  // Checked before anything is changed, so a bad index leaves the level as it was.
  if (index < 0 || static_cast<std::size_t>(index) >= data->levelCfgArr.size() || !data->levelCfgArr[index]) {
    Log::Error("Level: no level record at index " + std::to_string(index) + " (the level table holds " +
               std::to_string(data->levelCfgArr.size()) + ")");
    return;
  }
  levelIndex = index;
  cfg = data->levelCfgArr[static_cast<std::size_t>(index)];
  Physics2D::SetGravity({0, cfg->gravityValue});

  curOrderCfgArr.clear();
  curShowedOrderIndex = 0;
  addTimer = 0;
  orderCfgArr.clear();
  for (std::int32_t k : cfg->orderArr) {
    // A bad order number costs only that order; the level is set up with the remaining ones.
    if (k < 0 || static_cast<std::size_t>(k) >= data->orderCfgArr.size()) {
      Log::Error("Level: level record " + std::to_string(cfg->Id()) + " names order " + std::to_string(k) +
                 ", which is not in the order table (" + std::to_string(data->orderCfgArr.size()) + " orders)");
      continue;
    }
    orderCfgArr.push_back(data->orderCfgArr[static_cast<std::size_t>(k)]);
  }
  // Untimed orders (-1) first, then the shortest time limit; equal limits keep their order.
  std::stable_sort(orderCfgArr.begin(), orderCfgArr.end(),
                   [](const OrderCfg& a, const OrderCfg& b) { return a.timeNeed < b.timeNeed; });
  // Built after the sort so that timer j belongs to order j. Limits 60, -1, 30 give orders and
  // timers in the sequence -1, 30, 60.
  orderTimerArr.clear();
  for (const OrderCfg& order : orderCfgArr) orderTimerArr.push_back(static_cast<float>(order.timeNeed));

  // Not awaited: SetAllShowedOrderType needs only the order index that AddNew enters before its
  // first wait.
  AddNew();
  SetAllShowedOrderType();
  FireAction(AllEvent::UpdateOrder);
}

Task<> Level::AddNew() {
  // Completed and failed orders still in the shown list count towards this limit too.
  if (curOrderCfgArr.size() >= kMaxShown) {
    Log::Error("超过数量");
    co_return;
  }
  if (curShowedOrderIndex >= static_cast<std::int32_t>(orderCfgArr.size())) co_return;
  // All bookkeeping is done before the wait, because the callers go straight on and read the shown
  // list. Only the events come a frame later.
  orderCfgArr[static_cast<std::size_t>(curShowedOrderIndex)].isStarted = true;
  curOrderCfgArr.push_back(curShowedOrderIndex);
  ++curShowedOrderIndex;
  ++ana_CompOrder;
  co_await NextFrame();
  FireAction(AllEvent::UpdateOrder);
  FireIndex(AllEvent::NewOrder, curShowedOrderIndex - 1);
}

void Level::OrderStep() {
  // A time factor of 0 stops both the interval and the order countdowns.
  const float dt = Time::deltaTime() * timeScale();
  addTimer += dt;
  if (cfg && addTimer > static_cast<float>(cfg->orderInterval) && curOrderCfgArr.size() <= 2) {
    addTimer = 0;
    AddNew();
    SetAllShowedOrderType();
  }
  std::int32_t n = 0;
  for (std::size_t j = 0; j < orderCfgArr.size(); ++j) {
    OrderCfg& order = orderCfgArr[j];
    float& timer = orderTimerArr[j];
    // A timer above 0 leaves out untimed orders (-1) and those already run out (0). The other
    // tests leave out orders not yet shown and completed ones (-1).
    if (!(timer > 0 && order.isStarted && order.scoreSupply >= 0)) continue;
    timer -= dt;
    if (timer > 0) continue;
    // Closing the order and zeroing its timer keeps it from being counted as failed again in the
    // next frame.
    order.scoreSupply = 0;
    timer = 0;
    FireAction(AllEvent::UpdateOrder);
    FireIndex(AllEvent::TimeoutOrder, static_cast<std::int32_t>(j));
    ++n;
  }
  // Several orders can run out in one frame; each is counted and gets its own timeout event, but
  // the loss is fired once.
  notCompleted += n;
  if (n >= 1) {
    SetAllShowedOrderType();
    if (notCompleted >= 1) FireAction(AllEvent::Lose);
  }
}

// Two passes: the first adds each distinct type once, the second every entry of every open order.
// Open orders 1,1,2 and 2,3 give 1,2,3 and then 1,1,2,2,3, so eight entries. With no open order
// both lists end up empty.
void Level::SetAllShowedOrderType() {
  allShowedOrderList.clear();
  auto open = [this](std::int32_t index) { return orderCfgArr[static_cast<std::size_t>(index)].scoreSupply >= 1; };
  for (std::int32_t index : curOrderCfgArr) {
    if (!open(index)) continue;
    for (std::int32_t type : orderCfgArr[static_cast<std::size_t>(index)].typeArr)
      if (std::find(allShowedOrderList.begin(), allShowedOrderList.end(), type) == allShowedOrderList.end())
        allShowedOrderList.push_back(type);
  }
  for (std::int32_t index : curOrderCfgArr) {
    if (!open(index)) continue;
    const auto& types = orderCfgArr[static_cast<std::size_t>(index)].typeArr;
    allShowedOrderList.insert(allShowedOrderList.end(), types.begin(), types.end());
  }
  SetRndList();
}

void Level::SetRndList() {
  // Shuffles by sorting on random keys; entries with equal keys keep their relative order. The
  // source list is left untouched.
  std::vector<std::pair<int, std::int32_t>> keyed;
  keyed.reserve(allShowedOrderList.size());
  for (std::int32_t type : allShowedOrderList) keyed.emplace_back(RandomHelper::Range(0, 99), type);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  rndList.clear();
  for (const auto& [k, type] : keyed) rndList.push_back(type);
}

// Position on the skewer does not matter, only how many of each type there are. Order 1,1,2
// against list 2,1,3 gives true, false, true and leaves -1,-1,3: the single 1 cannot serve both
// entries.
std::vector<bool> Level::CompareTwo(const std::vector<std::int32_t>& order, std::vector<std::int32_t>& list) {
  std::vector<bool> result(order.size(), false);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto at = std::find(list.begin(), list.end(), order[i]);
    if (at == list.end()) continue;
    result[i] = true;
    *at = -1;  // that food is used up
  }
  return result;
}

// Orders not yet shown are tested as well, so completing everything on display does not win while
// more are to come.
bool Level::AllOrdersCompleted() const {
  // Completed, not merely closed: a failed order has lost the level, and a food that lands after
  // the loss (the world still moves behind the result window) must not win it as well. A revive
  // reopens every failed order, so a revived level is still won by completing them.
  return std::all_of(orderCfgArr.begin(), orderCfgArr.end(), [](const OrderCfg& o) { return o.scoreSupply == -1; });
}

void Level::FireCompletion(std::int32_t index) {
  FireAction(AllEvent::CompleteOneOrder);
  FireAction(AllEvent::UpdateOrder);
  FireIndex(AllEvent::CompleteOneOrder, index);
}

// The caller must already have raised `completed`, since it is compared with the shown count: 2
// completed of 2 shown brings the next order now, 1 of 2 leaves it to the interval.
void Level::CompletedWithOthersOpen(std::int32_t index) {
  // Every shown order done before the interval has passed: the next comes at once.
  if (completed == static_cast<std::int32_t>(curOrderCfgArr.size())) {
    addTimer = 0;
    AddNew();
  }
  // Must precede the completion events, whose handler in the food supply draws the upcoming type
  // from the rebuilt list.
  SetAllShowedOrderType();
  FireCompletion(index);
}

Task<> Level::CompareOrders() {
  Ana_Spike();
  for (std::size_t i = 0; i < curOrderCfgArr.size(); ++i) {
    const std::int32_t b = curOrderCfgArr[i];
    if (orderCfgArr[static_cast<std::size_t>(b)].scoreSupply < 1) continue;
    // Read afresh for each order, because completing an earlier one may have changed what the
    // skewers hold.
    const std::vector<std::vector<std::int32_t>> skewers = spikeOrdersArr();
    for (std::size_t s = 0; s < skewers.size(); ++s) {
      // A working copy, as CompareTwo overwrites the foods it uses; the untouched list still gives
      // the full count below.
      std::vector<std::int32_t> onSkewer = skewers[s];
      const std::vector<bool> r = CompareTwo(orderCfgArr[static_cast<std::size_t>(b)].typeArr, onSkewer);
      const auto c = static_cast<std::int32_t>(skewers[s].size());
      const auto m = static_cast<std::int32_t>(std::count(r.begin(), r.end(), true));
      // Every entry of the order must be matched; surplus foods do not prevent completion.
      if (m != static_cast<std::int32_t>(r.size())) continue;

      Log::Test("匹配到了 ： " + std::to_string(m) + " :" + std::to_string(b) + " - " + std::to_string(s));
      orderCfgArr[static_cast<std::size_t>(b)].scoreSupply = -1;
      if (Spike* spike = spikeList[s].Get()) spike->OnCompleteOrder();
      const bool last = AllOrdersCompleted();
      // Never negative, since each matched entry uses up one food. A skewer of 5 for an order of 3
      // gives 2 and counts under notPairTwo.
      const std::int32_t extra = c - m;
      if (extra == 1) ++notPairOne;
      else if (extra == 0) ++notPairZero;
      else ++notPairTwo;
      Log::Test("rate : " + std::to_string(c) + " : " + std::to_string(m));

      ++completed;
      if (last) {
        FireCompletion(b);
        PlayCompleteSound();
        co_await NextFrame();
        co_await Delay(kWinDelayMs);
        // Set before the win is fired, so that its handlers find the final star count.
        SetStars();
        FireAction(AllEvent::Win);
        co_return;
      }
      CompletedWithOthersOpen(b);
      PlayCompleteSound();
      co_await NextFrame();
      // The outer loop goes on, so one landing can complete further orders, each after a frame's
      // wait.
      break;  // the remaining skewers are not tried for this order
    }
  }
}

void Level::SetStars() {
  // One completion with a single extra food gives 1 and two stars; adding one with two extras
  // gives 3 and no stars. A failed order alone costs all stars, unless a revive has cleared the
  // count.
  const std::int32_t penalty = notPairOne + 2 * notPairTwo + 10 * notCompleted;
  if (!commonMgr) commonMgr = Game::GetMgr<CommonMgr>();
  CommonMgr* common = commonMgr.Get();
  if (!common) return;
  common->starCount = penalty <= 0 ? 3 : penalty == 1 ? 2 : penalty == 2 ? 1 : 0;
}

void Level::OnRevive() {
  for (std::int32_t index : curOrderCfgArr) {
    OrderCfg& order = orderCfgArr[static_cast<std::size_t>(index)];
    if (!order.isStarted) continue;
    if (order.scoreSupply == 0) order.scoreSupply = 1;  // open again; the configured amount is not restored
    // A failed order restarts from 0 with 45 seconds, while one with 12 left gets 57. Untimed
    // orders must stay at -1 so that they never start counting down.
    if (order.timeNeed != -1) orderTimerArr[static_cast<std::size_t>(index)] += kReviveSeconds;
  }
  notCompleted = 0;
  SetAllShowedOrderType();
  FireAction(AllEvent::UpdateOrder);
}

// Does the order bookkeeping of CompareOrders without a skewer, so the extra-food counters and the
// skewers stay as they are.
Task<> Level::CompOrder(std::int32_t ii) {
  if (ii < 0 || ii >= static_cast<std::int32_t>(curOrderCfgArr.size())) co_return;
  const std::int32_t index = curOrderCfgArr[static_cast<std::size_t>(ii)];
  OrderCfg& order = orderCfgArr[static_cast<std::size_t>(index)];
  if (order.scoreSupply == -1) co_return;
  order.scoreSupply = -1;
  const bool last = AllOrdersCompleted();
  ++completed;
  if (last) {
    FireCompletion(index);
    co_await NextFrame();
    co_await Delay(kWinDelayMs);
    FireAction(AllEvent::Win);
    co_return;
  }
  CompletedWithOthersOpen(index);
  co_await NextFrame();
  // Passes the order index rather than `ii`, because positions in the shown list can shift during
  // the delay.
  RemoveOrderAsync(index);
}

Task<> Level::RemoveOrderAsync(std::int32_t index) {
  co_await Delay(kRemoveDelayMs);
  if (cfg) {
    // For an interval of 20 the cap is 17, leaving about 3 seconds; a timer already below the cap
    // is not moved.
    const float cap = std::floor(static_cast<float>(cfg->orderInterval) * 0.85f);
    if (addTimer > cap) addTimer = cap;  // the next order then comes within 15 % of the interval
  }
  const auto at = std::find(curOrderCfgArr.begin(), curOrderCfgArr.end(), index);
  if (at != curOrderCfgArr.end()) curOrderCfgArr.erase(at);
  Log::Debug("移除" + std::to_string(index));
  FireAction(AllEvent::UpdateOrder);
}

void Level::FailOrder(std::int32_t ii) {
  if (ii < 0 || ii >= static_cast<std::int32_t>(curOrderCfgArr.size())) return;
  const std::int32_t a = curOrderCfgArr[static_cast<std::size_t>(ii)];
  OrderCfg& order = orderCfgArr[static_cast<std::size_t>(a)];
  if (order.scoreSupply == 0) return;
  order.scoreSupply = 0;
  // A zero timer keeps OrderStep from timing the order out a second time.
  orderTimerArr[static_cast<std::size_t>(a)] = 0;
  ++notCompleted;
  FireAction(AllEvent::UpdateOrder);
  FireIndex(AllEvent::TimeoutOrder, a);
}

const std::vector<std::int32_t>& Level::orderArr() const {
  // A lasting empty list, so the returned reference is valid even before Init has set a record.
  static const std::vector<std::int32_t> kNone;
  return cfg ? cfg->orderArr : kNone;
}

std::int32_t Level::scoreNeed() const { return cfg ? cfg->scoreNeed : 0; }

void Level::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("foodJointIndex", foodJointIndex);
}

}  // namespace skewers

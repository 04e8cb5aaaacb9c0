/*
 * Stages a customer's visit for an announced order. Start and the BeforeBeforeStart event fill
 * rnds with look indices drawn from a seeded generator. OnNewOrder later uses rnds to dress the
 * figure, takes the level's orders from ShownOrders, and lets SetOrder fill the board before the
 * entrance plays. isShowing is held across both waits, so overlapping announcements are turned
 * away.
 */
#include "presentation/GameScenePeople.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/Log.h"
#include "gameplay/FoodMgr.h"
#include "gameplay/Level.h"
#include "gameplay/LevelMgr.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(GameScenePeople);

void GameScenePeople::Start() {
  if (DelegateMgr* bus = Game::GetMgr<DelegateMgr>()) {
    bus->Sub<std::int32_t>(this, [this](std::int32_t k) { OnNewOrder(k); }, AllEvent::NewOrder);
    bus->SubAcion(this, [this] { NewRnds(); }, AllEvent::BeforeBeforeStart);
  }
  mgr = Game::GetMgr<FoodMgr>();
  levelMgr = Game::GetMgr<LevelMgr>();

  const std::string where = "GameScenePeople on '" + gameObject().name() + "': ";
  if (spriteMeshes.size() < static_cast<std::size_t>(kLooks))
    Log::Error(where + std::to_string(spriteMeshes.size()) + " looks are set and " + std::to_string(kLooks) +
               " are needed; " + (spriteMeshes.empty() ? "the figure keeps its own look" : "looks repeat"));
  if (foods.size() != kFoodSlots)
    Log::Error(where + std::to_string(foods.size()) + " food pictures are set and the board has " +
               std::to_string(kFoodSlots) + "; orders show on those there are");

  // rnds is a reflected field and may already hold entries. Left in place, they would count as
  // taken looks and push the new draws past positions 0 to 2.
  rnds.clear();
  for (std::int32_t i = 0; i < kLooks; ++i) RndCore();
}

std::int32_t GameScenePeople::MaxLevel() const {
  const LevelMgr* levels = levelMgr.Get();
  return levels ? levels->maxLevel() : 0;
}

void GameScenePeople::RndCore() {
  // The cast through 32 unsigned bits keeps a negative counter from filling the upper half of the
  // seed: -1 gives 4294967295.
  if (!rnder) rnder.emplace(static_cast<std::uint64_t>(static_cast<std::uint32_t>(MaxLevel())));
  const auto count = static_cast<std::int64_t>(spriteMeshes.size());
  // With rnds left empty, the size check in OnNewOrder skips the look change.
  if (count == 0) return;
  // Every look taken (fewer looks than a level needs): the draw may repeat one.
  const bool distinct = static_cast<std::int64_t>(rnds.size()) < count;
  // Redraws until an unused index comes up. This can end because distinct means rnds holds fewer
  // entries than there are looks: with 3 looks and rnds {2, 0}, only 1 is accepted.
  for (;;) {
    const auto pick = static_cast<std::int32_t>(rnder->Range(0, count - 1));
    if (!distinct || std::find(rnds.begin(), rnds.end(), pick) == rnds.end()) {
      rnds.push_back(pick);
      return;
    }
  }
}

void GameScenePeople::NewRnds() {
  // Seeding again restarts the sequence; carrying on with the old generator would make the looks
  // depend on how many draws came before.
  rnder.emplace(static_cast<std::uint64_t>(static_cast<std::uint32_t>(MaxLevel())));
  rnds.clear();
  for (std::int32_t i = 0; i < kLooks; ++i) RndCore();
}

std::vector<OrderCfg> GameScenePeople::ShownOrders() const {
  std::vector<OrderCfg> shown;
  const LevelMgr* levels = levelMgr.Get();
  const Level* level = levels ? levels->curLevel.Get() : nullptr;
  if (!level) return shown;
  // Indices outside orderCfgArr are dropped and later ones close up: {0, 9, 2} with three orders
  // yields orders 0 and 2, at positions 0 and 1.
  for (std::int32_t index : level->curOrderCfgArr)
    if (index >= 0 && static_cast<std::size_t>(index) < level->orderCfgArr.size())
      shown.push_back(level->orderCfgArr[static_cast<std::size_t>(index)]);
  return shown;
}

Task<> GameScenePeople::OnNewOrder(std::int32_t k) {
  if (isShowing) co_return;
  isShowing = true;
  // Only orders 0 to 2 have a look prepared.
  if (k < 0 || k >= kLooks) {
    isShowing = false;
    co_return;
  }
  bool shown = false;
  try {
    if (static_cast<std::size_t>(k) < rnds.size())
      if (SpriteMeshInstance* figure = spriteMeshInstance.Get())
        figure->SetMesh(spriteMeshes.at(static_cast<std::size_t>(rnds[static_cast<std::size_t>(k)])));
    co_await Delay(kEntranceDelayMs);
    // Read after the wait, so the board follows the orders shown at the entrance, not those at the
    // announcement.
    const std::vector<OrderCfg> orders = ShownOrders();
    if (!orders.empty()) {
      // The empty check above is needed because size() - 1 would wrap around. With k = 2 and two
      // shown orders, p becomes 1.
      const auto p = std::clamp<std::size_t>(static_cast<std::size_t>(k), 0, orders.size() - 1);
      if (SetOrder(orders[p])) {
        if (Animator* a = anim.Get()) a->Play(kEntranceState);
        shown = true;
      }
    }
  } catch (const std::exception&) {
    // The exception ends here so that control reaches the reset of isShowing; a flag left set
    // would block later visits.
    shown = false;
  }
  if (shown) co_await Delay(kStayMs);
  isShowing = false;
}

bool GameScenePeople::SetOrder(const OrderCfg& order) {
  const std::vector<std::int32_t>& types = order.typeArr;
  std::size_t first = 0;  // the picture that shows food 0
  switch (types.size()) {
    case 4: first = 0; break;
    case 3: first = 1; break;
    case 2: first = 1; break;
    default: return true;  // one food, or five and more: the board keeps its pictures
  }
  auto slot = [this](std::size_t i) -> SpriteRenderer* { return i < foods.size() ? foods[i].Get() : nullptr; };
  // Only the outer pictures depend on the count, and both are set each time to undo the previous
  // order: three foods turn 0 off and 3 on.
  if (SpriteRenderer* r = slot(0)) r->SetEnabled(types.size() == 4);
  if (SpriteRenderer* r = slot(3)) r->SetEnabled(types.size() != 2);

  // Without a food manager this is 0, so the first food fails the range check and mgr is not
  // dereferenced below.
  const std::size_t icons = mgr ? mgr->spriteList.size() : 0;
  for (std::size_t i = 0; i < types.size(); ++i) {
    const std::int32_t type = types[i];
    if (type < 0 || static_cast<std::size_t>(type) >= icons) {
      Log::Error("GameScenePeople on '" + gameObject().name() + "': the order asks for food type " +
                 std::to_string(type) + ", which has no picture (" + std::to_string(icons) +
                 " food types); the customer does not come");
      return false;
    }
    if (SpriteRenderer* r = slot(first + i)) {
      r->gameObject().SetActive(true);
      r->SetSprite(mgr->spriteList[static_cast<std::size_t>(type)]);
    }
  }
  return true;
}

void GameScenePeople::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("anim", anim);
  r.Field("spriteMeshInstance", spriteMeshInstance);
  r.Field("foods", foods);
  r.Field("spriteMeshes", spriteMeshes);
  r.Field("rnds", rnds);
  r.Field("isShowing", isShowing);
}

}  // namespace skewers

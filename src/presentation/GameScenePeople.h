// GameScenePeople: the customer standing in the play scene. When the level announces a new
// order ("新的订单", the order's index), a customer in one of the three looks drawn for the level
// walks in and holds the order's foods up on a board above its head; while one customer is on
// stage further announcements are dropped.
//
// Looks: before each level ("游戏开始前前", and once before the first frame) three distinct
// looks are drawn from `spriteMeshes` with a generator seeded by the player's highest level
// counter, so a level number always brings the same three looks in the same order. Order k
// (0, 1, 2) is brought by look rnds[k]; orders from 3 on get no customer. A look is a set of
// sprites swapped on the figure's parts (SpriteMeshInstance; docs/scene.md).
//
// A visit of order k: the figure changes to its look at once; 1500 ms later the board shows the
// foods of the shown order at position k (the last shown one when the shown list is shorter)
// and the entrance state "人物出场2" plays; 2800 ms after that the stage is free again. With no
// level, or no shown order, the visit ends at that point without the entrance. All waits run
// on the engine's frame clock.
//
// The board's four food pictures (`foods`, left to right) are centred by count: four foods use
// all four; three use 1 to 3 with 0 switched off; two use 1 and 2 with 0 and 3 switched off; any
// other count changes no picture (the customer holds up its previous order's foods).
//
// Template fields: "anim" (the figure's animator), "spriteMeshInstance" (the figure's parts),
// "foods" (exactly four sprite renderers on the board), "spriteMeshes" (at least three looks).
// Fewer looks are reported once at start; the draws then repeat looks (none: the figure keeps
// its own).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/QuilMono.h"
#include "data/OrderCfg.h"
#include "data/SeededRandom.h"
#include "platform/animation/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tasks/Task.h"
#include "presentation/SpriteMesh.h"
#include "presentation/SpriteMeshInstance.h"

namespace skewers {

class FoodMgr;
class LevelMgr;

class GameScenePeople : public QuilMono {
  SKEWERS_TYPE(GameScenePeople, QuilMono, "Pellow.Common.GameScenePeople")

 public:
  /// Looks drawn per level, and so the orders (0 … 2) that get a customer.
  static constexpr std::int32_t kLooks = 3;
  /// The board's food pictures.
  static constexpr std::size_t kFoodSlots = 4;
  /// From the announcement to the entrance, and from the entrance to a free stage (ms, frame
  /// clock).
  static constexpr std::int64_t kEntranceDelayMs = 1500;
  static constexpr std::int64_t kStayMs = 2800;
  /// The figure's entrance state.
  static constexpr std::string_view kEntranceState = "人物出场2";

  /// The figure's animator (designer-set).
  Ref<Animator> anim;
  /// The figure's parts, dressed in a look for each visit (designer-set).
  Ref<SpriteMeshInstance> spriteMeshInstance;
  /// The board's food pictures, left to right (designer-set, four).
  std::vector<Ref<SpriteRenderer>> foods;
  /// The looks to draw from (designer-set, at least three).
  std::vector<SpriteMesh> spriteMeshes;
  /// The looks of the current level: indices into spriteMeshes, for orders 0, 1 and 2.
  std::vector<std::int32_t> rnds;
  /// A customer is on stage.
  bool isShowing = false;

  /// Draws the looks of a new level: a generator seeded anew with the player's highest level
  /// counter, then three looks.
  void NewRnds();
  /// Draws one look not yet in rnds and appends it (the generator is made, seeded with the
  /// highest level counter, on the first draw). When every look is taken it appends a repeat;
  /// with no looks it appends nothing.
  void RndCore();
  /// The visit of order `k` (handler of "新的订单").
  Task<> OnNewOrder(std::int32_t k);
  /// Puts the foods of `order` on the board, centred by count. False, with an error log, when
  /// the order names a food type without a picture (the slots before it are already set).
  bool SetOrder(const OrderCfg& order);
  /// Copies of the running level's orders at the positions of its shown list, in the order
  /// shown; empty without a level.
  std::vector<OrderCfg> ShownOrders() const;

  /// Subscribes, fetches the food and level managers, draws the first three looks.
  void Start() override;
  void Reflect(Reflector& r) override;

 private:
  std::int32_t MaxLevel() const;

  Ref<LevelMgr> levelMgr;
  Ref<FoodMgr> mgr;
  std::optional<SeededRandom> rnder;
};

}  // namespace skewers

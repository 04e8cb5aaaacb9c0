// The customer figure of the real start scene: the three looks drawn per level (the same for
// the same highest level, across runs too), a visit per announced order with its look, its
// foods on the board and its walk-in at 1500 ms, the stage held for 2800 ms more, and the
// orders that get no customer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/flow/CommonMgr.h"
#include "gameplay/PlayFixture.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "presentation/GameScenePeople.h"
#include "presentation/SpriteMeshInstance.h"

namespace skewers::testing {
namespace {

/// The frame of every "新的订单" and its order index.
struct OrderWatch : IDelegate {
  std::vector<std::int64_t> frames;
  std::vector<std::int32_t> orders;
};

class CustomerTest : public PlayTest {
 protected:
  CustomerTest() {
    people = engine->FindObjectOfType<GameScenePeople>();
    if (!people) return;
    watch = std::make_shared<OrderWatch>();
    bus->Sub<std::int32_t>(watch.get(), [w = watch.get()](std::int32_t k) {
      w->frames.push_back(Time::frameCount());
      w->orders.push_back(k);
    }, AllEvent::NewOrder);
  }
  ~CustomerTest() override { CommonMgr::timeScale = 1; }

  /// Starts `index` and freezes the level's own order cadence (the game time scale; the
  /// figure's waits run on the frame clock), then waits until the first visit is over.
  Level& StartQuietLevel(std::int32_t index) {
    Level& level = StartLevel(index);
    CommonMgr::timeScale = 0;
    EXPECT_TRUE(RunUntil([&] { return !people->isShowing; }, 5000));
    return level;
  }
  void Announce(std::int32_t k) { bus->Fire<std::int32_t>(k, AllEvent::NewOrder); }

  Animator& anim() const { return *people->anim.Get(); }
  bool Entering() const { return anim().GetCurrentAnimatorStateInfo(0).IsName(GameScenePeople::kEntranceState); }
  /// The look the figure wears now, by name.
  std::string Look() const { return people->spriteMeshInstance->meshName(); }
  std::string LookOf(std::int32_t k) const {
    return people->spriteMeshes.at(static_cast<std::size_t>(people->rnds.at(static_cast<std::size_t>(k)))).name;
  }
  /// What the board shows, left to right: the picture of each drawn slot (null for a slot
  /// drawn without one); switched-off slots are left out.
  std::vector<const Sprite*> Board() const {
    std::vector<const Sprite*> out;
    for (const Ref<SpriteRenderer>& slot : people->foods)
      if (slot && slot->enabled() && slot->gameObject().activeInHierarchy()) out.push_back(slot->sprite().get());
    return out;
  }
  std::vector<const Sprite*> Pictures(const std::vector<std::int32_t>& types) const {
    std::vector<const Sprite*> out;
    for (std::int32_t t : types) out.push_back(foods->spriteList.at(static_cast<std::size_t>(t)).get());
    return out;
  }

  GameScenePeople* people = nullptr;
  std::shared_ptr<OrderWatch> watch;
};

TEST_F(CustomerTest, TheStartSceneDrawsThreeDistinctLooksThatRepeatForTheSameHighestLevel) {
  ASSERT_NE(people, nullptr);
  ASSERT_EQ(people->spriteMeshes.size(), 3u);
  ASSERT_EQ(people->rnds.size(), 3u);
  EXPECT_EQ(std::set<std::int32_t>(people->rnds.begin(), people->rnds.end()), (std::set<std::int32_t>{0, 1, 2}));
  const std::vector<std::int32_t> atStart = people->rnds;
  bus->FireAction(AllEvent::BeforeBeforeStart);
  EXPECT_EQ(people->rnds, atStart) << "the first draw and every level start use the same seed";

  // The order of the looks follows the highest level: the same for the same number.
  std::set<std::vector<std::int32_t>> orders;
  std::vector<std::int32_t> at7;
  for (std::int32_t maxLevel = 0; maxLevel < 12; ++maxLevel) {
    common->playerDt->maxLevel = maxLevel;
    bus->FireAction(AllEvent::BeforeBeforeStart);
    const std::vector<std::int32_t> first = people->rnds;
    bus->FireAction(AllEvent::BeforeBeforeStart);
    EXPECT_EQ(people->rnds, first) << maxLevel;
    EXPECT_EQ(std::set<std::int32_t>(first.begin(), first.end()).size(), 3u) << maxLevel;
    orders.insert(first);
    if (maxLevel == 7) at7 = first;
  }
  EXPECT_GT(orders.size(), 1u) << "other levels bring the looks in another order";

  // A later run whose player reached the same level draws the same looks at start-up.
  common->playerDt->maxLevel = 1;
  common->playerDt->currentLevel = 1;
  for (int i = 0; i < 6; ++i) common->LevelPass();  // saved: the highest level is now 7
  ASSERT_EQ(common->playerDt->maxLevel, 7);
  Reboot(11);
  people = engine->FindObjectOfType<GameScenePeople>();
  ASSERT_NE(people, nullptr);
  EXPECT_EQ(people->rnds, at7);
}

TEST_F(CustomerTest, AnOrderBringsACustomerInItsLookHoldingItsFoodsFrom1500MsFor2800Ms) {
  ASSERT_NE(people, nullptr);
  levels->Faxing_Load(1);
  bus->FireAction(AllEvent::Evt_Start);
  ASSERT_TRUE(RunUntil([&] { return !watch->orders.empty(); }, 3000));
  ASSERT_EQ(watch->orders[0], 0);
  // In the frame of the announcement: the look of order 0 at once, still off stage.
  EXPECT_TRUE(people->isShowing);
  EXPECT_EQ(Look(), LookOf(0));
  Level& level = *levels->curLevel.Get();
  ASSERT_EQ(level.curOrderCfgArr.size(), 1u);
  const std::vector<std::int32_t> types = level.orderCfgArr[0].typeArr;

  RunFrames(89);
  EXPECT_FALSE(Entering()) << "the customer waits 1500 ms";
  RunFrames(1);
  EXPECT_TRUE(Entering());
  EXPECT_EQ(Board(), Pictures(types)) << "the board shows the order's foods, left to right";
  EXPECT_EQ(Look(), LookOf(0));

  // The walk-in takes the figure on stage and the board up over its head.
  RunFor(1500);
  Transform& figure = people->spriteMeshInstance->transform();
  EXPECT_NEAR(figure.localPosition().x, 0, 1e-4f);
  EXPECT_GT(figure.Find("Order board")->localScale().x, 0.9f);

  RunFrames(167 - 90);
  EXPECT_TRUE(people->isShowing);
  RunFrames(1);
  EXPECT_FALSE(people->isShowing) << "2800 ms after the walk-in the stage is free";
  EXPECT_FALSE(log.Contains("GameScenePeople", LogLevel::Error));
  EXPECT_FALSE(log.Contains("SpriteMeshInstance", LogLevel::Warning));
}

TEST_F(CustomerTest, AnOrderAnnouncedWhileACustomerIsOnStageGetsNone) {
  ASSERT_NE(people, nullptr);
  Level& level = StartQuietLevel(1);
  level.curOrderCfgArr = {0, 1};
  ASSERT_NE(LookOf(0), LookOf(1));

  Announce(0);
  RunFor(1000);
  Announce(1);
  EXPECT_EQ(Look(), LookOf(0)) << "order 1 is dropped";
  RunFor(600);
  ASSERT_TRUE(Entering());
  EXPECT_EQ(Board(), Pictures(level.orderCfgArr[0].typeArr));
  ASSERT_TRUE(RunUntil([&] { return !people->isShowing; }, 3000));
  RunFor(2000);
  EXPECT_FALSE(Entering()) << "no second customer comes for the dropped order";
  EXPECT_EQ(Look(), LookOf(0));

  // Once the stage is free the next announcement is heard.
  Announce(1);
  EXPECT_EQ(Look(), LookOf(1));
  RunFor(1500);
  EXPECT_TRUE(Entering());
  EXPECT_EQ(Board(), Pictures(level.orderCfgArr[1].typeArr));
}

TEST_F(CustomerTest, OrdersFromTheThirdOnAndVisitsWithoutAShownOrderBringNoCustomer) {
  ASSERT_NE(people, nullptr);
  const std::string before = Look();
  for (std::int32_t k : {3, 7, -1}) {
    Announce(k);
    EXPECT_FALSE(people->isShowing) << k << ": only three looks are prepared";
    EXPECT_EQ(Look(), before) << k;
  }
  // Without a level the customer changes its look, and 1500 ms later, finding no shown order,
  // leaves the stage free without walking in.
  Announce(2);
  EXPECT_EQ(Look(), LookOf(2));
  RunFor(1500);
  EXPECT_FALSE(people->isShowing);
  EXPECT_FALSE(Entering());
}

TEST_F(CustomerTest, AShrunkShownListShowsTheLastShownOrder) {
  ASSERT_NE(people, nullptr);
  Level& level = StartQuietLevel(1);
  ASSERT_EQ(level.orderCfgArr.size(), 3u);
  level.curOrderCfgArr = {1, 2};  // as if order 0 had been dropped by the test controls
  Announce(2);
  RunFor(1500);
  ASSERT_TRUE(Entering());
  EXPECT_EQ(Look(), LookOf(2));
  EXPECT_EQ(Board(), Pictures(level.orderCfgArr[2].typeArr)) << "position 2 is clamped to the last shown order";
}

// ---- the board ------------------------------------------------------------------------------

struct BoardCase {
  const char* name;
  std::vector<std::int32_t> types;
  std::vector<bool> drawn;          // each slot's drawing after the order, left to right
  std::vector<std::int32_t> shows;  // the food type each drawn slot shows; -1 for the previous picture
};

class CustomerBoardTest : public CustomerTest, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(CustomerBoardTest, FoodsAreCentredOnTheBoardByCount) {
  ASSERT_NE(people, nullptr);
  ASSERT_EQ(people->foods.size(), 4u);
  // Before: four different foods, every slot's object switched off.
  OrderCfg previous;
  previous.typeArr = {4, 5, 6, 7};
  ASSERT_TRUE(people->SetOrder(previous));
  for (const Ref<SpriteRenderer>& slot : people->foods) slot->gameObject().SetActive(false);

  const BoardCase& c = GetParam();
  OrderCfg order;
  order.typeArr = c.types;
  EXPECT_TRUE(people->SetOrder(order));
  for (std::size_t i = 0; i < 4; ++i) {
    SpriteRenderer& slot = *people->foods[i].Get();
    EXPECT_EQ(slot.enabled(), c.drawn[i]) << "slot " << i;
    const std::int32_t type = c.shows[i] >= 0 ? c.shows[i] : previous.typeArr[i];
    EXPECT_EQ(slot.sprite().get(), foods->spriteList.at(static_cast<std::size_t>(type)).get()) << "slot " << i;
    EXPECT_EQ(slot.gameObject().activeSelf(), c.shows[i] >= 0) << "a slot that gets a food is switched on, slot " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CustomerBoardTest,
    ::testing::Values(BoardCase{"Four", {0, 1, 2, 3}, {true, true, true, true}, {0, 1, 2, 3}},
                      BoardCase{"Three", {0, 1, 2}, {false, true, true, true}, {-1, 0, 1, 2}},
                      BoardCase{"Two", {3, 3}, {false, true, true, false}, {-1, 3, 3, -1}},
                      BoardCase{"One", {2}, {true, true, true, true}, {-1, -1, -1, -1}},
                      BoardCase{"Five", {0, 1, 2, 3, 0}, {true, true, true, true}, {-1, -1, -1, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CustomerTest, AnOrderOfAFoodWithoutAPictureIsReportedAndBringsNoCustomer) {
  ASSERT_NE(people, nullptr);
  Level& level = StartQuietLevel(1);
  level.orderCfgArr[0].typeArr = {1, 99};
  Announce(0);
  RunFor(1500);
  EXPECT_FALSE(Entering());
  EXPECT_FALSE(people->isShowing);
  EXPECT_TRUE(log.Contains("asks for food type 99, which has no picture", LogLevel::Error));
}

// ---- too few looks --------------------------------------------------------------------------

TEST_F(CustomerTest, WithFewerThanThreeLooksTheDrawsRepeatAndTheSceneIsTold) {
  GameObject& go = GameObject::Create("Two looks");
  auto& two = go.AddComponent<GameScenePeople>();
  two.spriteMeshes.resize(2);
  two.spriteMeshes[0].name = "a";
  two.spriteMeshes[1].name = "b";
  GameObject& bare = GameObject::Create("No looks");
  auto& none = bare.AddComponent<GameScenePeople>();
  RunFrames(1);

  ASSERT_EQ(two.rnds.size(), 3u);
  EXPECT_NE(two.rnds[0], two.rnds[1]) << "distinct while there are looks left";
  for (std::int32_t r : two.rnds) EXPECT_TRUE(r == 0 || r == 1);
  EXPECT_TRUE(log.Contains("GameScenePeople on 'Two looks': 2 looks are set and 3 are needed; looks repeat",
                           LogLevel::Error));
  EXPECT_TRUE(none.rnds.empty());
  EXPECT_TRUE(log.Contains(
      "GameScenePeople on 'No looks': 0 looks are set and 3 are needed; the figure keeps its own look",
      LogLevel::Error));
  bus->FireAction(AllEvent::BeforeBeforeStart);
  EXPECT_EQ(two.rnds.size(), 3u);
  Announce(0);  // neither figure has parts; nothing breaks
  RunFor(1600);
  EXPECT_FALSE(none.isShowing);
}

}  // namespace
}  // namespace skewers::testing

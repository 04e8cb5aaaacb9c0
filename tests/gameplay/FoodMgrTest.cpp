// The food supply: the templates and icons it loads (a missing one keeps its place), the
// outline colliders, the spawn timing after a start, the throw cool-down, the nearest-food rule
// and the draw of the upcoming type.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PlayFixture.h"
#include "core/flow/CommonMgr.h"
#include "data/ConfigMgr.h"
#include "gameplay/OrderIntPair.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/Sprite.h"

namespace skewers::testing {
namespace {

// ---- the templates, on a table of three types whose second template is missing ---------------

class FoodTableTest : public EngineTest {
 protected:
  // The asset root is switched before any manager or FoodMgr is added, so whatever they load comes
  // from the fixture folder. The single frame at the end lets FoodMgr start up, which is why the
  // tests below find its tables already filled.
  FoodTableTest() {
    Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/foods");
    Game::AddMgr<DelegateMgr>(false);
    Game::AddMgr<ConfigMgr>();
    Game::SetIsInited(true);
    foods = &GameObject::Create("FoodMgr").AddComponent<FoodMgr>();
    RunFrames(1);
  }
  // The asset root is set through a static call and so outlives the fixture; it is replaced here
  // to keep this folder from reaching the next test.
  ~FoodTableTest() override { Resources::SetAssetRoot({}); }
  // Borrowed: the component lives on the GameObject made in the constructor, so nothing here
  // deletes it.
  FoodMgr* foods = nullptr;
};

// The table has a gap at position 1, between two good types. If the missing template were skipped
// instead of leaving an empty Ref, type 2 would slide to position 1 and spawns by number would
// give the wrong food.
TEST_F(FoodTableTest, AMissingTemplateKeepsItsPlaceSoEveryOtherTypeKeepsItsNumber) {
  ASSERT_EQ(foods->foodTemplates.size(), 3u);
  EXPECT_TRUE(foods->foodTemplates[0]);
  EXPECT_FALSE(foods->foodTemplates[1]) << "an empty place";
  // Fatal, unlike the check two lines up, because the number and name of this template are read
  // below.
  ASSERT_TRUE(foods->foodTemplates[2]);
  EXPECT_EQ(foods->foodTemplates[0]->orderType, 0) << "the number comes from the position, not the template";
  EXPECT_EQ(foods->foodTemplates[2]->orderType, 2);
  EXPECT_EQ(foods->foodTemplates[2]->gameObject().name(), "2-青椒");
  // Two entries against three places: the empty place is not counted here.
  EXPECT_EQ(foods->dict.size(), 2u);
  EXPECT_TRUE(log.Contains("foods/1-香肠: Resources: no Template at 'foods/1-香肠'", LogLevel::Error))
      << "the path is the error, with its reason";

  ASSERT_EQ(foods->spriteList.size(), 3u);
  // Templates and icons go missing independently: type 1 has an icon but no template, type 2 a
  // template but no icon.
  EXPECT_TRUE(foods->spriteList[0] && foods->spriteList[1]);
  EXPECT_EQ(foods->spriteList[2], nullptr) << "a missing icon leaves an empty entry";

  for (const Ref<Food>& t : foods->foodTemplates) {
    if (!t) continue;
    EXPECT_FALSE(t->gameObject().activeInHierarchy()) << "prototypes never wake";
    EXPECT_TRUE(t->gameObject().GetComponents<PolygonCollider2D>().empty()) << "the template's own outline is dropped";
  }
}

// Works out the bounding box of the single outline path and compares it with the sprite in world
// units: 40 pixels / 100 = 0.4 wide, so x runs from -0.2 to 0.2, and 20 / 100 = 0.2 high, so y
// runs from -0.1 to 0.1. The tolerance of 0.011 is just over one pixel (0.01).
TEST_F(FoodTableTest, TheColliderOutlineFollowsTheSpritesOpaquePixels) {
  // The fixture sprite is a 40 x 20 pixel rectangle at 100 pixels a unit, pivot in the middle.
  const auto& outline = foods->OutlineOf(0);
  ASSERT_EQ(outline.size(), 1u);
  // The limits start far outside the sprite, so the first point replaces all four.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (Vector2 p : outline[0]) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  EXPECT_NEAR(minX, -0.2f, 0.011f);
  EXPECT_NEAR(maxX, 0.2f, 0.011f);
  EXPECT_NEAR(minY, -0.1f, 0.011f);
  EXPECT_NEAR(maxY, 0.1f, 0.011f);
  // Type 1 lies in the table but has no template, and type 9 lies past its end; both must give an
  // empty outline that callers can still iterate.
  EXPECT_TRUE(foods->OutlineOf(1).empty());
  EXPECT_TRUE(foods->OutlineOf(9).empty());
}

TEST_F(FoodTableTest, ASpawnOfATypeWithoutTemplateLogsAndSpawnsNothing) {
  // Drops the messages from start-up, so the checks below can match only what the two spawns log.
  log.Clear();
  foods->NewFood(1);
  foods->NewFood(5);
  // Half a second gives a delayed spawn time to appear; checking right after the calls could miss
  // it.
  RunFor(500);
  EXPECT_TRUE(log.Contains("FoodMgr: no food template for type 1 (foods/1-香肠); no food is spawned", LogLevel::Error));
  EXPECT_TRUE(log.Contains("no food template for type 5", LogLevel::Error));
  // An empty search result passes; otherwise each food found is reported by name as its own
  // failure.
  for (Food* f : Engine::Get().FindObjectsOfType<Food>()) ADD_FAILURE() << "spawned " << f->gameObject().name();
}

// ---- the supply in play, with the game's own start scene and assets ----------------------------

class FoodSupplyTest : public PlayTest {};

TEST_F(FoodSupplyTest, EveryFoodTypeHasItsTemplateIconAndOutline) {
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
  const std::size_t types = OrderIntPair::keyValuePairs.size();
  ASSERT_EQ(types, 8u);
  // Fatal, because the loop below indexes the templates by type.
  ASSERT_EQ(foods->foodTemplates.size(), types);
  ASSERT_EQ(foods->foodColor.size(), types) << "one preview colour per type";
  for (std::size_t i = 0; i < types; ++i) {
    EXPECT_TRUE(foods->foodTemplates[i]) << i;
    EXPECT_TRUE(foods->spriteList[i]) << i;
    const auto& outline = foods->OutlineOf(static_cast<std::int32_t>(i));
    ASSERT_FALSE(outline.empty()) << i;
    const Vector2 size = foods->spriteList[i]->size();
    // The points are relative to the sprite's middle, so half its size bounds them on either side,
    // with 0.01 units of slack.
    for (Vector2 p : outline.front()) {
      EXPECT_LE(std::abs(p.x), size.x / 2 + 0.01f) << i;
      EXPECT_LE(std::abs(p.y), size.y / 2 + 0.01f) << i;
    }
  }
}

// Follows one spawn through its stages, measured from the Start event: follower at 700 ms, food at
// 900 ms, rope joined a frame later. Each stage also checks that the next has not happened yet or
// what the last one left behind, so a change to one delay shows up at its own step.
TEST_F(FoodSupplyTest, TheFirstFoodComes700MsAfterTheStartAndHangsOnItsRope) {
  levels->Faxing_Load(1);
  bus->FireAction(AllEvent::Evt_Start);
  ASSERT_TRUE(RunUntil([&] { return !At(AllEvent::Start).empty(); }, 3000));
  // The clock starts at the recorded Start event and not at the Evt_Start fired above, since Start
  // may follow it only after a while.
  const double start = At(AllEvent::Start)[0];
  Level& level = *levels->curLevel.Get();
  // Counts direct children of the level by name, and anew on each call, so it serves both for the
  // arrival and for the removal.
  auto followers = [&] {
    int n = 0;
    for (const auto& child : level.gameObject().children())
      if (child->name() == "FoodFollower") ++n;
    return n;
  };
  ASSERT_TRUE(RunUntil([&] { return followers() > 0; }, 2000));
  EXPECT_NEAR(NowMs() - start, 700, 17) << "the follower effect and the sounds first";
  EXPECT_EQ(Engine::Get().FindObjectsOfType<Food>().size(), 0u);
  ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(foods->curFood); }, 1000));
  EXPECT_NEAR(NowMs() - start, 900, 17) << "the food 200 ms later";
  Food* food = foods->curFood.Get();
  EXPECT_TRUE(food->isCentered);
  EXPECT_EQ(food->transform().parent(), &level.transform());
  EXPECT_NE(food->GetComponent<PolygonCollider2D>(), nullptr) << "its collider is made at the spawn";
  // The food exists before the rope holds it, so reading connectedBody without this frame would be
  // too early.
  RunFrames(1);
  FoodJoint* rope = level.startList.at(0).Get();
  ASSERT_TRUE(rope->fJoint->connectedBody());
  EXPECT_EQ(rope->fJoint->connectedBody()->GetComponent<Food>(), food) << "hung one frame later";
  ASSERT_EQ(foods->foodToNew.size(), 1u) << "the preview holds the following type";
  EXPECT_FALSE(At(AllEvent::NextFoods).empty());
  // The follower appeared at about 700 ms and the food at 900 ms, so 900 ms more makes the
  // follower about 1100 ms old, past its second.
  RunFor(900);
  EXPECT_EQ(followers(), 0) << "the follower goes after its second";
  EXPECT_TRUE(UnexpectedErrors().empty()) << UnexpectedErrors().front();
}

TEST_F(FoodSupplyTest, AThrowIsFollowedByA1000MsCoolDownAndTheNextFood) {
  Level& level = StartLevel(1);
  // Both conditions are needed: a food may already hang while throwing is still barred, and a tap
  // made then would be ignored.
  ASSERT_TRUE(RunUntil([&] { return HangingFood(level) && foods->canThrowNow(); }, 2000));
  Food* first = HangingFood(level);
  // Events pile up over the whole test, so the landing is proved by the difference from this
  // count.
  const int spikedBefore = static_cast<int>(At(AllEvent::SpikeFood).size());
  Tap(ScreenPointOf(first->transform().position()));
  const double thrownAt = NowMs();
  EXPECT_FALSE(first->isCentered) << "let go";
  EXPECT_FALSE(foods->curFood);
  // Halfway into the 1000 ms cool-down, so the tap that follows must do nothing.
  RunFor(500);
  Tap(ScreenPointOf({0, 0, 0}));  // ignored: still cooling down
  ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(foods->curFood); }, 2000));
  // 34 ms is about two frames at 60 a second, which allows for events being seen a frame late.
  EXPECT_NEAR(NowMs() - thrownAt, 1000, 34) << "the next food about a second after the throw";
  Food* second = foods->curFood.Get();
  RunFrames(1);
  EXPECT_TRUE(second->isCentered) << "the ignored tap released nothing";
  // Two taps were made, yet the count is 1.
  EXPECT_EQ(level.ana_foodCount, 1);
  // The food's arrival and the end of the cool-down are separate conditions, so this one gets its
  // own short wait and is measured from the same throw.
  ASSERT_TRUE(RunUntil([&] { return foods->canThrowNow(); }, 200));
  EXPECT_NEAR(NowMs() - thrownAt, 1000, 34);
  EXPECT_GE(static_cast<int>(At(AllEvent::SpikeFood).size()), spikedBefore + 1) << "the first food landed on the skewer";
}

// Fills three ropes, works out the nearest food on its own and then checks that the tap lets go of
// that one alone. The distant tap shows that no reach limit applies.
TEST_F(FoodSupplyTest, ATapReleasesTheNearestHangingFoodHoweverFarAway) {
  Level& level = StartLevel(14);  // three ropes
  ASSERT_TRUE(RunUntil([&] { return HangingFood(level) && foods->canThrowNow(); }, 2000));
  // Hang a second and a third food, as a catch would.
  foods->NewFood(0);
  RunFor(300);
  // Moves the level on to another start rope before the last spawn, so that the foods end up on
  // three different ropes.
  level.NextJointIndex();
  foods->NewFood(0);
  RunFor(300);
  std::vector<Food*> hanging;
  for (const Ref<FoodJoint>& j : level.startList)
    if (j->fJoint->connectedBody()) hanging.push_back(j->fJoint->connectedBody()->GetComponent<Food>());
  // Fatal, because min_element on an empty list would return the end iterator, which must not be
  // dereferenced.
  ASSERT_EQ(hanging.size(), 3u);
  const Vector3 tap{3.1f, -4.5f, 0};  // far below and to the right of every food
  const auto distance = [&](Food* f) { return Vector3::Distance(f->transform().position(), tap); };
  // Found before the tap, while the foods still hang where the tap will meet them.
  Food* nearest = *std::min_element(hanging.begin(), hanging.end(),
                                    [&](Food* a, Food* b) { return distance(a) < distance(b); });
  Tap(ScreenPointOf(tap));
  EXPECT_FALSE(nearest->isCentered);
  for (Food* f : hanging) {
    if (f != nearest) {
      EXPECT_TRUE(f->isCentered);
    }
  }
  // 1100 ms is past the 1000 ms cool-down, so a replacement would have come by now. Three foods
  // less the released one leaves two.
  RunFor(1100);
  int stillHanging = 0;
  for (const Ref<FoodJoint>& j : level.startList) stillHanging += j->fJoint->connectedBody() ? 1 : 0;
  EXPECT_EQ(stillHanging, 2) << "no new food while a start rope still holds one";
}

TEST_F(FoodSupplyTest, TheUpcomingTypeIsDrawnFromTheWantedTypesAndRedrawnOnACompletion) {
  Level& level = StartLevel(1);  // orders [0, 0], [1, 1], [0, 1]: only the first is shown
  ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(foods->curFood); }, 2000));
  // A copy, so the draws below are held against the types wanted at this moment even if the
  // level's list changes.
  const std::vector<std::int32_t> wanted = level.allShowedOrderList;
  ASSERT_FALSE(wanted.empty());
  // One draw could hit a wanted type by luck, so it is repeated. The size check in the loop also
  // shows that a new draw replaces the last one and does not add to it.
  for (int i = 0; i < 20; ++i) {
    foods->NewLevel();
    ASSERT_EQ(foods->foodToNew.size(), 1u);
    EXPECT_NE(std::find(wanted.begin(), wanted.end(), foods->foodToNew[0]), wanted.end());
  }
  const std::size_t previews = At(AllEvent::NextFoods).size();
  bus->FireAction(AllEvent::CompleteOneOrder);
  // No frame runs between the event and this check, so the redraw must happen inside FireAction.
  EXPECT_EQ(At(AllEvent::NextFoods).size(), previews + 1) << "re-drawn at once";
  // Closes the orders by hand. The list of wanted types is kept separately, so
  // SetAllShowedOrderType has to rebuild it before the next draw can see the change.
  for (OrderCfg& o : level.orderCfgArr) o.scoreSupply = -1;
  level.SetAllShowedOrderType();
  foods->NewLevel();
  EXPECT_EQ(foods->foodToNew, std::vector<std::int32_t>{0}) << "no open order: type 0";
}

}  // namespace
}  // namespace skewers::testing

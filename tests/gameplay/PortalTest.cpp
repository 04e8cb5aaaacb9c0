// Portals: the one-way portal and its 0.25 s marker, the paired portal's side test, its 400 ms
// hide with the speed kept, and the ways out of it.
#include <gtest/gtest.h>

#include "ElementFixture.h"
#include "gameplay/LevelEle_DoublePortal.h"
#include "gameplay/LevelEle_Portal.h"
#include "gameplay/LevelEle_PortalHelper.h"
#include "platform/render/ParticleSystem.h"

namespace skewers::testing {
namespace {

class PortalTest : public ElementTest {
 protected:
  /// A one-way portal at `at` that sends to a new exit at `to`.
  LevelEle_Portal& OneWay(Vector2 at, Vector2 to) {
    auto& portal = *Place("elements/Portal", at).GetComponent<LevelEle_Portal>();
    portal.targetPlace = &Place("elements/PortalExit", to).transform();
    return portal;
  }
  /// A pair: end A at `a` turned by `rotA`, end B at `b` turned by `rotB`.
  std::pair<LevelEle_DoublePortal*, LevelEle_DoublePortal*> Pair(Vector2 a, float rotA, Vector2 b, float rotB) {
    auto* pa = Place("elements/DoublePortal", a, rotA).GetComponent<LevelEle_DoublePortal>();
    auto* pb = Place("elements/DoublePortal", b, rotB).GetComponent<LevelEle_DoublePortal>();
    pa->targetPlace = pb;
    pb->targetPlace = pa;
    return {pa, pb};
  }
};

TEST_F(PortalTest, AOneWayPortalSendsAFoodOnOnceWithinItsMarkersLife) {
  OneWay({0, 0}, {3, 2});
  OneWay({3, 2}, {-3, 2});   // the exit lies inside a second portal ...
  OneWay({3, -1}, {-3, 4});  // ... and a third waits further down
  Food& food = MakeFood({0, 0.9f}, {0, -3}, 0);

  ASSERT_TRUE(RunUntil([&] { return PositionOf(food).x > 2.5f; }, 1000)) << "left the first portal";
  EXPECT_NEAR(PositionOf(food).x, 3, 1e-4);
  EXPECT_NEAR(PositionOf(food).y, 2, 0.1);
  EXPECT_EQ(VelocityOf(food), (Vector2{0, -3})) << "the velocity is kept";
  EXPECT_TRUE(LevelEle_PortalHelper::Marks(food.gameObject()));

  // It leaves the second portal 0.2 s later, still marked: it goes on falling at x = 3.
  ASSERT_TRUE(RunUntil([&] { return PositionOf(food).y < 1.3f; }, 1000));
  RunFor(100);
  EXPECT_NEAR(PositionOf(food).x, 3, 1e-4);
  EXPECT_FALSE(LevelEle_PortalHelper::Marks(food.gameObject())) << "the marker is gone after 0.25 s";

  // The third portal, met long after, sends it on again.
  ASSERT_TRUE(RunUntil([&] { return PositionOf(food).x < -2.5f; }, 1500));
  EXPECT_NEAR(PositionOf(food).y, 4, 0.1);
}

TEST_F(PortalTest, TheMarkerLastsAQuarterSecondOfGameTime) {
  struct Case {
    float timeScale;
    double gone;  // ms of frames after which it has gone; 0: never
  };
  for (const Case c : {Case{1, 270}, Case{0.5f, 520}, Case{0, 0}}) {
    SCOPED_TRACE(c.timeScale);
    CommonMgr::timeScale = c.timeScale;
    GameObject& go = GameObject::Create("Marked");
    go.AddComponent<LevelEle_PortalHelper>();
    RunFor(c.gone ? c.gone - 40 : 2000);
    EXPECT_TRUE(LevelEle_PortalHelper::Marks(go));
    if (c.gone) {
      RunFor(40);
      EXPECT_FALSE(LevelEle_PortalHelper::Marks(go));
      EXPECT_EQ(go.GetComponent<LevelEle_PortalHelper>(), nullptr);
    }
    // An inactive object's marker stands still.
    CommonMgr::timeScale = 1;
    auto& held = go.AddComponent<LevelEle_PortalHelper>();
    go.SetActive(false);
    RunFor(500);
    EXPECT_EQ(held.timer(), 0);
    Object::Destroy(&go);
    RunFrames(1);
  }
}

TEST_F(PortalTest, AOneWayPortalMarksButDoesNotMoveAFoodThatIsNotFree) {
  OneWay({0, 0}, {3, 2});
  Food& hanging = MakeFood({0, 0.3f}, {0, -3}, 0);
  hanging.isCentered = true;
  ASSERT_TRUE(RunUntil([&] { return LevelEle_PortalHelper::Marks(hanging.gameObject()); }, 1000)) << "it left the trigger";
  RunFor(300);
  EXPECT_NEAR(PositionOf(hanging).x, 0, 1e-4) << "not moved";
  EXPECT_FALSE(LevelEle_PortalHelper::Marks(hanging.gameObject()));
  hanging.isCentered = false;
  hanging.transform().SetPosition({0, 0.9f, 0});  // through again, now free
  ASSERT_TRUE(RunUntil([&] { return PositionOf(hanging).x > 2.5f; }, 1000));
}

TEST_F(PortalTest, APairedPortalTakesFoodsFromOneSideOnlyAndKeepsTheirSpeed) {
  struct Case {
    const char* what;
    float rotB;        // the far end's rotation; 180 turns its direction to the left
    Vector2 from, v;   // where the food starts beside end A (direction to the right) and its velocity
    bool taken;
    Vector2 out;       // its velocity when it comes out of end B
    const char* cross; // the side test's value in the test log
  };
  const Case cases[] = {
      {"falling in comes out falling", 180, {0, 0.9f}, {0, -4}, true, {0, -4}, "-4"},
      {"falling in an upright far end comes out rising", 0, {0, 0.9f}, {0, -4}, true, {0, 4}, "-4"},
      {"rising in is the wrong side: it passes", 180, {0, -0.9f}, {0, 4}, false, {0, 4}, "4"},
      {"moving along the direction comes out at rest", 180, {-0.9f, 0}, {4, 0}, true, {0, 0}, "0"},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    auto [a, b] = Pair({x, 0}, 0, {x + 4, 3}, c.rotB);
    Food& food = MakeFood({x + c.from.x, c.from.y}, c.v, 0);
    GameObject& go = food.gameObject();
    ASSERT_TRUE(RunUntil([&] { return LevelEle_PortalHelper::Marks(go, a); }, 500)) << "it entered";
    EXPECT_TRUE(log.Contains("[Test]</color>" + std::string(c.cross)));
    if (!c.taken) {
      EXPECT_TRUE(go.activeSelf());
      RunFor(300);
      EXPECT_EQ(VelocityOf(food), c.v);
      EXPECT_NEAR(PositionOf(food).x, x, 1e-4);
      EXPECT_LT(PositionOf(food).y, 2) << "it never reached the far end";
      x += 20;
      continue;
    }
    EXPECT_FALSE(go.activeSelf()) << "hidden at once";
    EXPECT_TRUE(a->par->isPlaying());
    RunFor(370);
    EXPECT_FALSE(go.activeSelf()) << "still hidden at 370 ms";
    ASSERT_TRUE(RunUntil([&] { return go.activeSelf(); }, 60)) << "out by 430 ms";
    EXPECT_NEAR(PositionOf(food).x, x + 4, 1e-4);
    EXPECT_NEAR(PositionOf(food).y, 3, 1e-4);
    EXPECT_NEAR(VelocityOf(food).x, c.out.x, 1e-4);
    EXPECT_NEAR(VelocityOf(food).y, c.out.y, 1e-4);
    EXPECT_TRUE(b->par->isPlaying());
    EXPECT_TRUE(LevelEle_PortalHelper::Marks(go, b)) << "marked with the pair when it comes out";
    // Coming out inside the far end's trigger does not send it back.
    RunFor(300);
    EXPECT_TRUE(go.activeSelf());
    EXPECT_GT(PositionOf(food).x, x + 3);
    x += 20;
  }
}

TEST_F(PortalTest, APairedPortalWithoutItsDirectionSaysSoAndLetsTheFoodPass) {
  Pair({0, 0}, 0, {4, 3}, 180).first->direction = nullptr;
  Food& food = MakeFood({0, 0.9f}, {0, -4}, 0);
  RunFor(300);
  EXPECT_TRUE(log.Contains("方向为空", LogLevel::Error));
  EXPECT_TRUE(food.gameObject().activeSelf());
  EXPECT_LT(PositionOf(food).y, -0.2f);
  EXPECT_NEAR(PositionOf(food).x, 0, 1e-4);
}

TEST_F(PortalTest, APairedPortalLeavesFoodsThatAreNotFree) {
  Pair({0, 0}, 0, {4, 3}, 180);
  Food& pierced = MakeFood({0, 0.9f}, {0, -4}, 0);
  pierced.isSpiked = true;
  RunFor(300);
  EXPECT_TRUE(pierced.gameObject().activeSelf());
  EXPECT_NEAR(PositionOf(pierced).x, 0, 1e-4);
}

}  // namespace
}  // namespace skewers::testing

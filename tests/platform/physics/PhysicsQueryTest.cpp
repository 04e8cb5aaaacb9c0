// Ray casts and point and circle overlaps: what they find, what their layer masks and the
// trigger setting leave out, and that each world answers only for its own colliders.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/RaycastHit2D.h"
#include "platform/scene/Engine.h"

namespace skewers::testing {
namespace {

class PhysicsQueryTest : public PhysicsTest {
 protected:
  PhysicsQueryTest() {
    // With automatic simulation off, the world moves only when a test calls Simulate itself.
    Physics2D::SetAutoSimulation(false);
    // Two static shelves above each other: "High" on layer 3 at y = 2, "Low" on layer 5 at y = 0.
    Box("High", {0, 2}, {2, 0.5f}, false).SetLayer(3);
    Box("Low", {0, 0}, {2, 0.5f}, false).SetLayer(5);
  }
  // A null collider becomes "none", so the case tables can state a miss in the same column as a
  // name. No test object may therefore be called "none".
  static std::string NameOf(const Collider2D* c) { return c ? c->gameObject().name() : "none"; }
};

TEST_F(PhysicsQueryTest, RayCastFindsTheNearestColliderItsMaskAccepts) {
  struct Case {
    const char* what;
    Vector2 origin, direction;
    float distance;
    LayerMask mask;
    const char* hit;
    // Counted in units from the origin, whatever the direction's length. Rows that expect "none"
    // hold 0 here, and it is not compared.
    float hitDistance;
  };
  // From y = 4 down to High's top at 2.25 is 1.75, and to Low's top at 0.25 is 3.75. The ray that
  // starts inside High at y = 2 reaches Low after 2 - 0.25 = 1.75, the same number for a different
  // shelf, so the name has to be checked too.
  const Case cases[] = {
      {"down from above meets the high shelf's top", {0, 4}, {0, -1}, 100, kAllLayers, "High", 1.75f},
      {"a long direction is only a direction", {0, 4}, {0, -7}, 100, kAllLayers, "High", 1.75f},
      {"a mask without layer 3 passes through it", {0, 4}, {0, -1}, 100, ~LayerBit(3), "Low", 3.75f},
      {"a mask of neither layer meets nothing", {0, 4}, {0, -1}, 100, LayerBit(7), "none", 0},
      {"a ray too short stops above the shelf", {0, 4}, {0, -1}, 1.7f, kAllLayers, "none", 0},
      {"up from below meets the low shelf's underside", {0, -3}, {0, 1}, 100, kAllLayers, "Low", 2.75f},
      {"a ray that starts inside a shelf does not meet it", {0, 2}, {0, -1}, 100, kAllLayers, "Low", 1.75f},
      {"sideways at the low shelf's height", {-5, 0}, {1, 0}, 100, kAllLayers, "Low", 4},
      {"a zero direction meets nothing", {0, 4}, {0, 0}, 100, kAllLayers, "none", 0},
      {"a distance that is not positive meets nothing", {0, 4}, {0, -1}, 0, kAllLayers, "none", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RaycastHit2D hit = Physics2D::Raycast(c.origin, c.direction, c.distance, c.mask);
    EXPECT_EQ(NameOf(hit.collider.Get()), c.hit);
    EXPECT_EQ(static_cast<bool>(hit), std::string(c.hit) != "none");
    // Misses end here. The zero direction and the zero distance would otherwise be divided by
    // below.
    if (!hit) continue;
    EXPECT_NEAR(hit.distance, c.hitDistance, 1e-4);
    // The fraction is taken of the distance asked for, not of the direction vector: 1.75 of 100
    // gives 0.0175, also for the direction of length 7.
    EXPECT_NEAR(hit.fraction, c.hitDistance / c.distance, 1e-5);
    // The normal points out of the surface, back towards the origin.
    const Vector2 unit = c.direction / c.direction.Length();
    // A dot product of -1 holds for head-on hits only, so a slanted ray added to the table would
    // need another expectation.
    EXPECT_NEAR(Vector2::Dot(hit.normal, unit), -1, 1e-5);
    EXPECT_NEAR(hit.point.x, c.origin.x + unit.x * c.hitDistance, 1e-4);
    EXPECT_NEAR(hit.point.y, c.origin.y + unit.y * c.hitDistance, 1e-4);
    EXPECT_EQ(hit.rigidbody(), nullptr);  // shelves are static
  }
}

TEST_F(PhysicsQueryTest, OverlapsFindShapesNotTheirBoundingBoxes) {
  // A disc of radius 0.5 at (3, 0) on layer 5: its bounding box corner (3.45, 0.45) is outside it.
  GameObject& disc = Ball("Disc", {3, 0}, 0.5f);
  disc.SetLayer(5);
  struct Case {
    const char* what;
    Vector2 center;
    float radius;  // 0: a point test
    LayerMask mask;
    const char* found;
  };
  // The circle cases beside High have their centre 0.3 from its edge at x = 1, so radius 0.35
  // reaches it and 0.25 does not. For the circle at (3.6, 0.6) the bounding boxes meet at the
  // corner (3.5, 0.5), but the centres are about 0.85 apart, more than the radii's sum of 0.6.
  const Case cases[] = {
      {"a point inside the high shelf", {0.9f, 2.2f}, 0, kAllLayers, "High"},
      {"a point just beside the high shelf", {1.05f, 2}, 0, kAllLayers, "none"},
      {"a point in the high shelf, its layer masked out", {0, 2}, 0, LayerBit(5), "none"},
      {"a point in the disc's box corner, outside the disc", {3.45f, 0.45f}, 0, kAllLayers, "none"},
      {"a point inside the disc", {3.2f, 0.2f}, 0, kAllLayers, "Disc"},
      {"a circle reaching the high shelf's edge", {1.3f, 2}, 0.35f, kAllLayers, "High"},
      {"a circle stopping short of it", {1.3f, 2}, 0.25f, kAllLayers, "none"},
      {"a circle between the shelves", {0, 1}, 0.5f, kAllLayers, "none"},
      {"a circle touching the disc, not its box corner", {3.6f, 0.6f}, 0.1f, kAllLayers, "none"},
      {"a circle of radius 0", {0, 2}, -1, kAllLayers, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The radius also picks the call: 0 asks for a point and a negative value stands for a circle
    // of radius exactly 0. The negative number itself is never passed on.
    const Collider2D* found = c.radius == 0   ? Physics2D::OverlapPoint(c.center, c.mask)
                              : c.radius < 0 ? Physics2D::OverlapCircle(c.center, 0, c.mask)
                                             : Physics2D::OverlapCircle(c.center, c.radius, c.mask);
    EXPECT_EQ(NameOf(found), c.found);
  }
}

TEST_F(PhysicsQueryTest, OverlapCircleAllListsEachColliderOnceAndHonoursTheTriggerSetting) {
  // A capsule is built from three pieces; the circle covers all of them.
  GameObject& capsule = GameObject::Create("Capsule");
  capsule.transform().SetPosition({0, 1});
  capsule.AddComponent<CapsuleCollider2D>().SetSize({0.4f, 1.2f});
  GameObject& zone = Box("Zone", {0, 1}, {4, 0.2f}, false);
  zone.GetComponent<BoxCollider2D>()->SetIsTrigger(true);

  std::vector<Collider2D*> found;
  // The circle reaches from y = -0.2 to 2.2 and so into both shelves, whose near edges are 0.75
  // from its centre. A count above 4 would mean that the capsule was listed once per piece.
  EXPECT_EQ(Physics2D::OverlapCircleAll({0, 1}, 1.2f, found), 4);
  std::vector<std::string> names;
  for (Collider2D* c : found) names.push_back(NameOf(c));
  // Sorting keeps the test independent of the order in which the colliders are reported.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Capsule", "High", "Low", "Zone"}));

  Physics2D::SetQueriesHitTriggers(false);
  EXPECT_EQ(Physics2D::OverlapCircleAll({0, 1}, 1.2f, found), 3);
  // Zone is 4 wide and reaches x = 2, while the shelves end at x = 1. At x = 1.8 the ray from y =
  // 3 down to 0.5 can therefore meet nothing but Zone.
  EXPECT_EQ(Physics2D::OverlapPoint({1.8f, 1}), nullptr);  // only the trigger is there
  EXPECT_FALSE(Physics2D::Raycast({1.8f, 3}, {0, -1}, 2.5f));
  // Repeating the same point and ray with the setting on shows that the misses above came from the
  // setting and not from the positions.
  Physics2D::SetQueriesHitTriggers(true);
  EXPECT_EQ(NameOf(Physics2D::OverlapPoint({1.8f, 1})), "Zone");
  EXPECT_EQ(NameOf(Physics2D::Raycast({1.8f, 3}, {0, -1}, 2.5f).collider.Get()), "Zone");
}

TEST_F(PhysicsQueryTest, QueriesSeeTeleportsAtOnceAndSkipCollidersBeingDestroyed) {
  GameObject& ball = Ball("Ball", {5, 5}, 0.25f);
  // No step runs between this move and the two queries, so both the new place and the vacated one
  // must be right straight away.
  ball.GetComponent<Rigidbody2D>()->SetPosition({-4, 0});
  EXPECT_EQ(NameOf(Physics2D::OverlapPoint({-4, 0})), "Ball");
  EXPECT_EQ(Physics2D::OverlapPoint({5, 5}), nullptr);

  // A body that falls is found where the last step left it.
  Physics2D::SetGravity({0, -10});
  // Ten steps of 0.02 are 0.2 seconds, in which free fall at 10 covers about 0.2 units. The bound
  // of 0.05 below leaves room for the way the steps are summed.
  for (int i = 0; i < 10; ++i) Physics2D::Simulate(0.02f);
  const Vector2 at = ball.GetComponent<Rigidbody2D>()->position();
  EXPECT_LT(at.y, -0.05f);
  EXPECT_EQ(NameOf(Physics2D::OverlapCircle(at, 0.01f)), "Ball");

  Object::Destroy(&ball);  // waits for the end of the frame, but queries skip it already
  EXPECT_EQ(Physics2D::OverlapCircle(at, 0.01f), nullptr);
  // The ray passes the ball's place at x = -4 before it reaches Low at x = -1, so a ball that
  // still counted would be the answer. The height still meets Low because the ball fell less than
  // 0.25.
  EXPECT_EQ(NameOf(Physics2D::Raycast({-5, at.y}, {1, 0}).collider.Get()), "Low");
}

TEST_F(PhysicsQueryTest, EachWorldAnswersForItsOwnCollidersOnly) {
  Scene& preview = engine->CreateScene("physicsScene");
  PhysicsScene2D& local = Physics2D::CreateLocalPhysics(preview);
  // The scene given here decides which world the box joins.
  Box("Ghost", {0, 4}, {1, 1}, false, &preview);

  EXPECT_EQ(NameOf(local.OverlapPoint({0, 4})), "Ghost");
  EXPECT_EQ(local.OverlapPoint({0, 2}), nullptr);  // the shelves are in the default world
  EXPECT_EQ(Physics2D::OverlapPoint({0, 4}), nullptr);
  EXPECT_EQ(NameOf(local.Raycast({0, 10}, {0, -1}).collider.Get()), "Ghost");
  // This ray starts below Ghost, whose underside is at y = 3.5, and points straight at High, so it
  // would hit if the local world saw the shelves.
  EXPECT_FALSE(local.Raycast({0, 3}, {0, -1}));
  EXPECT_EQ(NameOf(Physics2D::Raycast({0, 10}, {0, -1}).collider.Get()), "High");
  std::vector<Collider2D*> found;
  // The circle reaches down to y = 1 and would also cover High, yet only Ghost counts.
  EXPECT_EQ(local.OverlapCircleAll({0, 3}, 2, found), 1);
  EXPECT_EQ(local.OverlapCircleAll({0, 3}, 2, found, LayerBit(4)), 0);
}

}  // namespace
}  // namespace skewers::testing

namespace skewers::testing {
namespace {

TEST_F(PhysicsQueryTest, QueriesWithValuesThatAreNotFiniteFindNothing) {
  const float nan = std::nanf(""), inf = INFINITY;
  EXPECT_FALSE(Physics2D::Raycast({nan, 4}, {0, -1}));
  EXPECT_FALSE(Physics2D::Raycast({0, 4}, {0, inf}));
  EXPECT_FALSE(Physics2D::Raycast({0, 4}, {nan, -1}));
  EXPECT_FALSE(Physics2D::Raycast({0, 4}, {0, -1}, nan));
  // Unlike the other arguments, the distance may be infinite; only NaN is refused there.
  EXPECT_EQ(NameOf(Physics2D::Raycast({0, 4}, {0, -1}, inf).collider.Get()), "High") << "an endless ray is cut, not refused";
  EXPECT_EQ(Physics2D::OverlapPoint({inf, 2}), nullptr);
  // (0, 2) lies inside High, so a valid positive radius would find it; the null result comes from
  // the radius alone.
  EXPECT_EQ(Physics2D::OverlapCircle({0, 2}, nan), nullptr);
  EXPECT_EQ(Physics2D::OverlapCircle({0, 2}, inf), nullptr);
}

}  // namespace
}  // namespace skewers::testing

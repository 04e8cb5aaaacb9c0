// A free flight followed without stepping the world ends exactly (to the bit) where the world's
// own steps put the body, for a body of many pieces whose centre of mass is off its origin,
// thrown, spinning, with drag; it stops short of anything it could touch, and the world goes on
// from the handed-over motion as it would have.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PhysicsTestSupport.h"
#include "platform/physics/FreeFlight2D.h"
#include "platform/physics/PolygonCollider2D.h"

namespace skewers::testing {
namespace {

/// The same float, bit for bit.
bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Throw {
  Vector2 velocity;
  float spin;  // degrees/s
  float drag, angularDrag;
  bool lands;  // comes down onto the floor
};

class FreeFlight2DTest : public PhysicsTest, public ::testing::WithParamInterface<Throw> {
 protected:
  /// A body of several convex pieces (an L of boxes and a triangle, its centre of mass far from
  /// its origin) in a world of its own with a floor, let go at `at`.
  Rigidbody2D& Piece(const std::string& name, Vector2 at, const Throw& t) {
    Scene& scene = engine->CreateScene(name);
    Physics2D::CreateLocalPhysics(scene);
    Box("floor", {0, -6}, {20, 1}, false, &scene);
    Box("post", {4, 0}, {0.5f, 3}, false, &scene).GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    GameObject& go = GameObject::Create("food", &scene);
    go.transform().SetPosition(at);
    go.transform().SetRotation(17);
    auto& rb = go.AddComponent<Rigidbody2D>();
    rb.SetUseAutoMass(true);
    auto& shape = go.AddComponent<PolygonCollider2D>();
    shape.SetPaths({{{0.3f, 0.1f}, {1.1f, 0.1f}, {1.1f, 0.3f}, {0.5f, 0.3f}, {0.5f, 0.9f}, {0.3f, 0.9f}},
                    {{0.6f, 0.5f}, {0.9f, 0.5f}, {0.75f, 0.8f}}});
    rb.SetVelocity(t.velocity);
    rb.SetAngularVelocity(t.spin);
    rb.SetDrag(t.drag);
    rb.SetAngularDrag(t.angularDrag);
    return rb;
  }
};

TEST_P(FreeFlight2DTest, AFreeFlightEndsWhereTheWorldsStepsPutTheBodyAndTheWorldGoesOnFromThere) {
  Physics2D::SetAutoSimulation(false);
  const Throw t = GetParam();
  Rigidbody2D& stepped = Piece("stepped", {-1, 2}, t);
  Rigidbody2D& followed = Piece("followed", {-1, 2}, t);
  auto& touched = stepped.gameObject().AddComponent<ContactLog>();
  PhysicsScene2D& world = *stepped.physicsScene();
  PhysicsScene2D& other = *followed.physicsScene();
  const float h = 0.02f;
  auto same = [&] {
    const Vector2 p = stepped.position(), v = stepped.velocity();
    const Vector2 q = followed.position(), u = followed.velocity();
    return Same(p.x, q.x) && Same(p.y, q.y) && Same(v.x, u.x) && Same(v.y, u.y) &&
           Same(stepped.rotation(), followed.rotation()) && Same(stepped.angularVelocity(), followed.angularVelocity());
  };

  FreeFlight2D flight;
  ASSERT_TRUE(flight.Begin(followed));
  int free = 0;
  bool handed = false;
  for (int k = 0; k < 300; ++k) {
    const bool on = flight.active() && flight.Step(h);
    ASSERT_TRUE(world.Simulate(h));
    if (on) {
      ++free;
      const Vector2 p = stepped.position(), v = stepped.velocity();
      ASSERT_TRUE(Same(flight.position().x, p.x) && Same(flight.position().y, p.y)) << "step " << k;
      ASSERT_TRUE(Same(flight.velocity().x, v.x) && Same(flight.velocity().y, v.y)) << "step " << k;
      ASSERT_TRUE(Same(flight.angularVelocity(), stepped.angularVelocity())) << "step " << k;
      ASSERT_TRUE(touched.entries.empty()) << "the flight went on while the body touched something, step " << k;
      continue;
    }
    if (flight.active()) {
      // Short of the post and the floor: the body gets the motion of a step it can take exactly,
      // takes again the steps followed after that one, then this step.
      const int behind = flight.End();
      ASSERT_FALSE(flight.active());
      ASSERT_GE(behind, 0);
      ASSERT_LE(behind, free);
      for (int i = 0; i < behind; ++i) ASSERT_TRUE(other.Simulate(h));
      handed = true;
    }
    ASSERT_TRUE(other.Simulate(h));
    // Until the body first touches something, the two worlds hold it in the same place to the bit;
    // after, the order in which Box2D meets its contacts may differ by a rounding.
    if (touched.entries.empty()) {
      ASSERT_TRUE(same()) << "step " << k;
    }
  }
  EXPECT_GT(free, 5) << "the body flew freely for a while";
  if (!t.lands) return;
  EXPECT_TRUE(handed);
  EXPECT_FALSE(touched.entries.empty()) << "the stepped body met the post or the floor";
  EXPECT_LT(stepped.position().y, -4) << "and came to the floor";
  EXPECT_NEAR(followed.position().x, stepped.position().x, 1e-3) << "both came to rest at the same place";
  EXPECT_NEAR(followed.position().y, stepped.position().y, 1e-3);
}

// At rest, thrown and spinning, with drag, spinning faster than Box2D lets a body turn in a step,
// and thrown out of the world's reach.
INSTANTIATE_TEST_SUITE_P(Throws, FreeFlight2DTest,
                         ::testing::Values(Throw{{0.5f, 0}, 0, 0, 0.05f, true}, Throw{{2.5f, 6}, 540, 0, 0.05f, true},
                                           Throw{{-3, -1}, -200, 0.4f, 1.5f, true}, Throw{{1, 4}, 6000, 0, 0, true},
                                           Throw{{-110, 40}, 300, 0, 0, false}));

TEST_F(PhysicsTest, AFreeFlightDoesNotBeginForABodyThatIsNotFree) {
  Physics2D::SetAutoSimulation(false);
  GameObject& a = Box("a", {0, 0}, {1, 1});
  GameObject& b = Box("b", {5, 0}, {1, 1});
  FreeFlight2D flight;
  EXPECT_FALSE(flight.Begin(*a.GetComponent<Rigidbody2D>())) << "another body moves in its world";
  b.GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
  a.GetComponent<Rigidbody2D>()->SetVelocity({0, 1});
  EXPECT_TRUE(flight.Begin(*a.GetComponent<Rigidbody2D>()));
  // At rest without gravity it may be counting towards sleep: no step of it can be followed
  // until one is fast enough to reset the clock.
  Physics2D::SetGravity({0, 0});
  a.GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
  ASSERT_TRUE(flight.Begin(*a.GetComponent<Rigidbody2D>()));
  EXPECT_FALSE(flight.Step(0.02f));
  Physics2D::SetGravity({0, -10});
  ASSERT_TRUE(flight.Begin(*a.GetComponent<Rigidbody2D>()));
  EXPECT_TRUE(flight.Step(0.02f)) << "falling, it is fast from the first step";
  flight.Abandon();
  EXPECT_EQ(a.GetComponent<Rigidbody2D>()->velocity().y, 0) << "an abandoned flight leaves the body as it was";
  a.GetComponent<Rigidbody2D>()->SetVelocity({1, 0});
  a.transform().SetPosition({0, 1});
  EXPECT_FALSE(flight.Begin(*a.GetComponent<Rigidbody2D>())) << "moved by code: the next step teleports it";
}

}  // namespace
}  // namespace skewers::testing

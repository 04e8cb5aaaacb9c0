// Area effectors: the force, its angle in world or local space, drag, the layer mask, and the
// bodies outside the trigger that it must leave alone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "PhysicsTestSupport.h"
#include "platform/physics/AreaEffector2D.h"

namespace skewers::testing {
namespace {

constexpr float kStep = 0.02f;

class AreaEffectorTest : public PhysicsTest {
 protected:
  AreaEffectorTest() {
    Physics2D::SetAutoSimulation(false);
    Physics2D::SetGravity({0, 0});
  }
  /// A 2 × 2 trigger at `pos` turned by `rotation` degrees, with an effector.
  AreaEffector2D& Field(Vector2 pos, float rotation = 0) {
    GameObject& go = Box("Field", pos, {2, 2}, false);
    go.transform().SetRotation(rotation);
    go.GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    return go.AddComponent<AreaEffector2D>();
  }
  static Vector2 VelocityOf(GameObject& go) { return go.GetComponent<Rigidbody2D>()->velocity(); }
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) Physics2D::Simulate(kStep);
  }
};

TEST_F(AreaEffectorTest, PushesABodyInsideItAndNotOneOutside) {
  AreaEffector2D& field = Field({0, 0});
  field.forceMagnitude = 5;
  field.forceAngle = 90;
  field.useGlobalAngle = true;
  GameObject& inside = Ball("Inside", {0, 0}, 0.2f);
  GameObject& outside = Ball("Outside", {3, 0}, 0.2f);

  // The contact is reported by the first step; the push starts with the second.
  Steps(11);
  EXPECT_NEAR(VelocityOf(inside).y, 5 * kStep * 10, 1e-4);  // 1 kg: 5 units/s each second
  EXPECT_NEAR(VelocityOf(inside).x, 0, 1e-5);
  EXPECT_EQ(VelocityOf(outside).Length(), 0);
  EXPECT_EQ(outside.transform().position().x, 3);

  // Once pushed out of the field the body keeps its speed and gains no more.
  Steps(200);
  EXPECT_GT(inside.transform().position().y, 1.2f);
  const float left = VelocityOf(inside).y;
  Steps(20);
  EXPECT_EQ(VelocityOf(inside).y, left);
}

TEST_F(AreaEffectorTest, TheAngleTurnsWithTheFieldUnlessItIsGlobal) {
  struct Case {
    const char* what;
    float fieldRotation, forceAngle;
    bool global;
    Vector2 expected;  // unit direction of the gained velocity
  };
  const Case cases[] = {
      {"local angle 0 on a field turned 90", 90, 0, false, {0, 1}},
      {"local angle 90 on a field turned 90", 90, 90, false, {-1, 0}},
      {"global angle 0 on a field turned 90", 90, 0, true, {1, 0}},
      {"global angle 225 on an upright field", 0, 225, true, {-std::sqrt(0.5f), -std::sqrt(0.5f)}},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AreaEffector2D& field = Field({x, 0}, c.fieldRotation);
    field.forceMagnitude = 4;
    field.forceAngle = c.forceAngle;
    field.useGlobalAngle = c.global;
    GameObject& ball = Ball("Ball", {x, 0}, 0.2f);
    Steps(6);
    const Vector2 v = VelocityOf(ball);
    EXPECT_NEAR(v.Length(), 4 * kStep * 5, 1e-4);
    EXPECT_NEAR(v.x / v.Length(), c.expected.x, 1e-4);
    EXPECT_NEAR(v.y / v.Length(), c.expected.y, 1e-4);
    x += 10;  // each case in its own place
  }
}

TEST_F(AreaEffectorTest, DragSlowsBodiesInsideWhateverTheirMass) {
  AreaEffector2D& field = Field({0, 0});
  field.drag = 2;
  field.angularDrag = 3;
  GameObject& light = Ball("Light", {0, 0.5f}, 0.1f);
  GameObject& heavy = Ball("Heavy", {0, -0.5f}, 0.1f);
  heavy.GetComponent<Rigidbody2D>()->SetMass(8);
  for (GameObject* go : {&light, &heavy}) {
    go->GetComponent<Rigidbody2D>()->SetVelocity({0.5f, 0});
    go->GetComponent<Rigidbody2D>()->SetAngularVelocity(90);
    go->GetComponent<Rigidbody2D>()->SetAngularDrag(0);
  }
  Steps(11);
  // Ten pushed steps of v -= 2 · v · dt: v · 0.96^10; Box2D's own drag is off.
  const float expected = 0.5f * std::pow(1 - 2 * kStep, 10.0f);
  EXPECT_NEAR(VelocityOf(light).x, expected, 2e-3);
  EXPECT_NEAR(VelocityOf(heavy).x, VelocityOf(light).x, 1e-5);
  EXPECT_LT(light.GetComponent<Rigidbody2D>()->angularVelocity(), 90 * 0.6f);
  EXPECT_NEAR(heavy.GetComponent<Rigidbody2D>()->angularVelocity(),
              light.GetComponent<Rigidbody2D>()->angularVelocity(), 1e-3);
}

TEST_F(AreaEffectorTest, OnlyBodiesOnLayersOfItsMaskArePushedEachOnceAStep) {
  AreaEffector2D& field = Field({0, 0});
  field.forceMagnitude = 3;
  field.useGlobalAngle = true;
  field.colliderMask = static_cast<std::int32_t>(LayerBit(9));
  GameObject& passes = Ball("Passes", {0, 0.5f}, 0.1f);
  passes.SetLayer(9);
  // A second collider on a child of the same body: still one push per step.
  GameObject& extra = GameObject::Create("Extra");
  extra.transform().SetParent(&passes.transform(), false);
  extra.SetLayer(9);
  extra.AddComponent<CircleCollider2D>().SetRadius(0.1f);
  GameObject& ignored = Ball("Ignored", {0, -0.5f}, 0.1f);
  ignored.SetLayer(2);
  Steps(6);
  EXPECT_NEAR(VelocityOf(passes).x, 3 * kStep * 5, 1e-4);
  EXPECT_EQ(VelocityOf(ignored).x, 0);

  // A switched-off effector pushes nothing.
  field.SetEnabled(false);
  const float before = VelocityOf(passes).x;
  Steps(5);
  EXPECT_EQ(VelocityOf(passes).x, before);
}

}  // namespace
}  // namespace skewers::testing

namespace skewers::testing {
namespace {

TEST_F(AreaEffectorTest, SettingsBox2DCannotTakeAreRefusedNamingTheObject) {
  struct Case {
    const char* what;
    std::function<void(AreaEffector2D&)> spoil;
    const char* named;
  };
  const Case cases[] = {
      {"a force that is not finite", [](AreaEffector2D& e) { e.forceMagnitude = std::nanf(""); }, "force magnitude"},
      {"an absurd force", [](AreaEffector2D& e) { e.forceMagnitude = 1e30f; }, "force magnitude"},
      {"an angle that is not finite", [](AreaEffector2D& e) { e.forceAngle = INFINITY; }, "force angle"},
      {"a negative drag", [](AreaEffector2D& e) { e.drag = -1; }, "drag"},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    GameObject& go = Box("Field", {x, 0}, {2, 2}, false);
    go.GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    go.SetActive(false);
    auto& field = go.AddComponent<AreaEffector2D>();
    field.forceMagnitude = 2;
    c.spoil(field);
    go.SetActive(true);
    EXPECT_TRUE(log.Contains(c.named, LogLevel::Error));
    EXPECT_TRUE(log.Contains("Field", LogLevel::Error));
    GameObject& ball = Ball("Ball", {x, 0}, 0.2f);
    Steps(6);
    const Vector2 v = VelocityOf(ball);
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    EXPECT_LE(v.Length(), 2 * kStep * 5 + 1e-4f);
    x += 10;
  }
  // Spoiled from code while it runs, the effector stops instead of poisoning the bodies.
  AreaEffector2D& field = Field({50, 0});
  field.forceMagnitude = 2;
  GameObject& ball = Ball("Ball", {50, 0}, 0.2f);
  Steps(3);
  field.forceMagnitude = std::nanf("");
  const Vector2 before = VelocityOf(ball);
  Steps(3);
  EXPECT_EQ(VelocityOf(ball), before);
}

}  // namespace
}  // namespace skewers::testing

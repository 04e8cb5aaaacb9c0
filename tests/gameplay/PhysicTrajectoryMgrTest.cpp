// The trajectory preview: its dots trace the path the target would take, the copy stays
// invisible in its own world, and the game's world moves exactly as it would without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ElementFixture.h"
#include "gameplay/PhysicTrajectoryMgr.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsScene2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/tasks/Time.h"

namespace skewers::testing {
namespace {

/// Steps the default world itself each physics step by the fixed step times `scale`, as the
/// game's conductor does with its physics factor.
class Stepper : public Component {
  SKEWERS_TYPE(Stepper, Component, "Tests.Stepper")

 public:
  float scale = 1;
  void FixedUpdate() override { Physics2D::Simulate(Time::fixedDeltaTime() * scale); }
};

class PhysicTrajectoryMgrTest : public ElementTest {
 protected:
  PhysicTrajectoryMgr& AddPreview() {
    auto& mgr = GameObject::Create("PhysicTrajectoryMgr").AddComponent<PhysicTrajectoryMgr>();
    RunFrames(1);
    return mgr;
  }
  /// A food hanging at rest on a rope from an anchor 1 unit above `at`.
  Food& Hanging(Vector2 at) {
    GameObject& anchor = GameObject::Create("Anchor");
    anchor.transform().SetPosition({at.x, at.y + 1});
    anchor.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Kinematic);
    Food& food = MakeFood(at);
    food.isCentered = true;
    auto& rope = anchor.AddComponent<DistanceJoint2D>();
    rope.SetConnectedBody(food.gameObject().GetComponent<Rigidbody2D>());
    rope.SetDistance(1);
    return food;
  }
  static Vector2 DotAt(const PhysicTrajectoryMgr& mgr, int i) {
    const Vector3 p = mgr.markers[static_cast<std::size_t>(i)]->transform().position();
    return {p.x, p.y};
  }
};

TEST_F(PhysicTrajectoryMgrTest, TheDotsOfAFoodHangingAtRestTraceItsFreeFall) {
  PhysicTrajectoryMgr& mgr = AddPreview();
  Food& food = Hanging({1, 2});
  RunFor(500);
  mgr.ChangeTarget(food.gameObject());
  RunFrames(2);
  ASSERT_TRUE(mgr.isOk);
  const Vector2 start = food.gameObject().GetComponent<Rigidbody2D>()->position();
  EXPECT_NEAR(start.y, 2, 0.01) << "it hangs still";
  // Below a speed of 10 every dot is 5 fixed steps (0.1 s) after the one before, and the world
  // integrates velocity first: dot k is g · dt² · k (k + 1) / 2 below the start.
  const float dt = Time::fixedDeltaTime() * 5, g = 9.81f;
  for (int k = 1; k <= PhysicTrajectoryMgr::simulateCount; ++k) {
    SCOPED_TRACE(k);
    const Vector2 dot = DotAt(mgr, k - 1);
    EXPECT_NEAR(dot.x, start.x, 1e-3);
    EXPECT_NEAR(dot.y, start.y - g * dt * dt * static_cast<float>(k * (k + 1)) / 2, 2e-3);
  }
  EXPECT_NEAR(food.transform().position().y, 2, 0.01) << "the food itself stays on its rope";
}

// The copy is moved without stepping its world: the dots must be where the world's own steps
// put it, to the bit, for a food of several pieces whose centre of mass is off its origin, turned
// and spinning; and the copy is left as those steps leave it (its turn carries on to the next
// preview).
TEST_F(PhysicTrajectoryMgrTest, TheDotsAreWhereTheWorldsOwnStepsPutTheCopy) {
  PhysicTrajectoryMgr& mgr = AddPreview();
  Food& food = MakeFood({0.5f, 1}, {2, 3});
  food.gameObject().GetComponent<PolygonCollider2D>()->SetPaths(
      {{{0.3f, 0.1f}, {1.1f, 0.1f}, {1.1f, 0.3f}, {0.5f, 0.3f}, {0.5f, 0.9f}, {0.3f, 0.9f}},
       {{0.6f, 0.5f}, {0.9f, 0.5f}, {0.75f, 0.8f}}});
  food.transform().SetRotation(25);
  auto& rb = *food.gameObject().GetComponent<Rigidbody2D>();
  rb.SetUseAutoMass(true);
  rb.SetAngularVelocity(300);
  mgr.ChangeTarget(food.gameObject());
  ASSERT_TRUE(mgr.targetCopy);
  Rigidbody2D& copy = *mgr.targetCopy.Get();

  // The same copy in a world of its own, stepped by the world.
  Scene& before = engine->ActiveScene();
  Scene& scene = engine->CreateScene("stepped");
  PhysicsScene2D& world = Physics2D::CreateLocalPhysics(scene);
  engine->SetActiveScene(scene);
  GameObject* twinObject = Instantiate(copy.gameObject());
  engine->SetActiveScene(before);
  ASSERT_TRUE(twinObject);
  Rigidbody2D& twin = *twinObject->GetComponent<Rigidbody2D>();
  auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };

  const float reach = Time::fixedDeltaTime() * 50;
  for (int preview = 0; preview < 3; ++preview) {
    // As every physics step does: the copy (and its twin) put where the target is, at its speed.
    rb.SetPosition(rb.position() + Vector2{0.1f, -0.05f});
    mgr.ChangeTarget(food.gameObject());
    twin.SetPosition(rb.position());
    twin.SetVelocity(rb.velocity());
    twin.SetAngularVelocity(rb.angularVelocity());
    mgr.CreateMarkers();
    for (int i = 0; i < PhysicTrajectoryMgr::simulateCount; ++i) {
      ASSERT_TRUE(world.Simulate(reach / std::max(10.0f, twin.velocity().Length())));
      const Vector2 dot = DotAt(mgr, i), p = twin.position();
      EXPECT_TRUE(same(dot.x, p.x) && same(dot.y, p.y)) << "preview " << preview << ", dot " << i;
    }
    EXPECT_TRUE(same(copy.position().x, twin.position().x) && same(copy.position().y, twin.position().y));
    EXPECT_TRUE(same(copy.rotation(), twin.rotation()));
    EXPECT_TRUE(same(copy.velocity().x, twin.velocity().x) && same(copy.velocity().y, twin.velocity().y));
    EXPECT_TRUE(same(copy.angularVelocity(), twin.angularVelocity()));
  }
}

TEST_F(PhysicTrajectoryMgrTest, AboveASpeedOfTenTheDotsAreAboutOneFixedStepTimesFiftyApart) {
  PhysicTrajectoryMgr& mgr = AddPreview();
  Physics2D::SetGravity({0, 0});
  for (float speed : {12.0f, 30.0f}) {
    SCOPED_TRACE(speed);
    Food& food = MakeFood({0, 0}, {speed, 0}, 0);
    mgr.ChangeTarget(food.gameObject());
    RunFrames(1);
    const float apart = Time::fixedDeltaTime() * 50;
    for (int i = 1; i < PhysicTrajectoryMgr::simulateCount; ++i)
      EXPECT_NEAR(Vector2::Distance(DotAt(mgr, i), DotAt(mgr, i - 1)), apart, 1e-3);
    Object::Destroy(&food.gameObject());
  }
  // Below it the dots crowd together as the speed falls: 5 units/s gives 0.5 apart.
  Food& slow = MakeFood({0, 0}, {5, 0}, 0);
  mgr.ChangeTarget(slow.gameObject());
  RunFrames(1);
  EXPECT_NEAR(Vector2::Distance(DotAt(mgr, 1), DotAt(mgr, 0)), 0.5, 1e-3);
}

TEST_F(PhysicTrajectoryMgrTest, TheGameWorldFallsExactlyAsFarWithThePreviewAsWithout) {
  struct Case {
    const char* what;
    bool manual;  // the game steps the world itself, as the conductor does
    float scale;  // its physics factor (0.1 while paused)
  };
  for (const Case c : {Case{"the engine's own stepping", false, 1}, Case{"stepped by the game", true, 1},
                       Case{"stepped by the game while paused", true, 0.1f}}) {
    SCOPED_TRACE(c.what);
    Physics2D::SetAutoSimulation(!c.manual);
    GameObject& stepper = GameObject::Create("Stepper");
    if (c.manual) stepper.AddComponent<Stepper>().scale = c.scale;
    PhysicsScene2D& world = Physics2D::defaultPhysicsScene();

    auto fall = [&](float x) {
      Food& food = MakeFood({x, 0});
      const std::uint64_t steps = world.stepCount();
      RunFrames(60);  // one second
      return std::pair{food.transform().position().y, world.stepCount() - steps};
    };
    const auto [without, stepsWithout] = fall(0);
    PhysicTrajectoryMgr& mgr = AddPreview();
    Food& previewed = Hanging({20, 0});
    mgr.ChangeTarget(previewed.gameObject());
    const std::uint64_t previewSteps = mgr.stepsTaken();
    const auto [with, stepsWith] = fall(5);
    EXPECT_EQ(stepsWith, stepsWithout);
    EXPECT_EQ(with, without);
    EXPECT_EQ(mgr.stepsTaken(), previewSteps + 10 * stepsWith) << "the preview moved its own copy ten steps a step";
    EXPECT_LT(without, c.scale == 1 ? -4.5f : -0.04f);
    // Each case on a fresh engine, so its preview and world start anew.
    Restart(EngineSettings{});
    Resources::SetAssetRoot(SKEWERS_ASSET_DIR);
    bus = Game::AddMgr<DelegateMgr>(false);
    Game::SetIsInited(true);
  }
}

TEST_F(PhysicTrajectoryMgrTest, TheCopyIsInvisibleInItsOwnSceneAndServesEveryTarget) {
  PhysicTrajectoryMgr& mgr = AddPreview();
  ASSERT_NE(mgr.physicsScene(), nullptr);
  EXPECT_EQ(mgr.physicsScene()->name(), "physicsScene");
  EXPECT_EQ(mgr.mainScene(), &engine->ActiveScene()) << "the game's scene stays active";
  for (const Ref<GameObject>& dot : mgr.markers) {
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->scene(), mgr.physicsScene());
  }
  Food& first = Hanging({0, 0});
  first.gameObject().AddComponent<SpriteRenderer>().SetSpritePath("sprites/Red");
  mgr.ChangeTarget(first.gameObject());
  ASSERT_TRUE(mgr.targetCopy);
  GameObject& copy = mgr.targetCopy->gameObject();
  EXPECT_EQ(copy.name(), "targetCopy");
  EXPECT_EQ(copy.scene(), mgr.physicsScene());
  EXPECT_FALSE(copy.GetComponent<SpriteRenderer>()->enabled());
  EXPECT_FALSE(copy.GetComponent<Food>()->enabled());
  EXPECT_EQ(&Physics2D::WorldOf(copy), &Physics2D::GetPhysicsScene(*mgr.physicsScene()));
  RunFor(2000);
  EXPECT_TRUE(copy.activeSelf()) << "the copy never fades";

  Food& second = Hanging({3, 1});
  mgr.ChangeTarget(second.gameObject());
  RunFrames(1);
  EXPECT_EQ(&mgr.targetCopy->gameObject(), &copy) << "made once, reused";
  EXPECT_NEAR(DotAt(mgr, 0).x, 3, 1e-3);

  // Once the target is gone the dots stay where they were.
  const Vector2 last = DotAt(mgr, 9);
  Object::Destroy(&second.gameObject());
  RunFrames(3);
  EXPECT_FALSE(mgr.isOk);
  EXPECT_EQ(DotAt(mgr, 9), last);
  mgr.ClearMarkers();
  RunFrames(1);
  for (const Ref<GameObject>& dot : mgr.markers) EXPECT_FALSE(dot);
}

TEST_F(PhysicTrajectoryMgrTest, AMissingMarkerTemplateIsNamedAndThePreviewGoesOnWithoutDots) {
  auto& mgr = GameObject::Create("PhysicTrajectoryMgr").AddComponent<PhysicTrajectoryMgr>();
  mgr.marker = "trajectory/NoSuchMarker";
  RunFrames(1);
  EXPECT_TRUE(log.Contains("trajectory/NoSuchMarker", LogLevel::Error));
  Food& food = Hanging({0, 0});
  mgr.ChangeTarget(food.gameObject());
  RunFrames(2);
  EXPECT_TRUE(mgr.isOk);
}

}  // namespace
}  // namespace skewers::testing

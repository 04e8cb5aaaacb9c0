// Contacts of the 2D physics: enter/stay/exit with normals, triggers, the layer matrix, and
// hooks that destroy what they touch.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/scene/Resources.h"

namespace skewers::testing {
namespace {

// Follows one contact through its life: the crate lands, rests for 30 steps, is lifted away and
// stays away. Both objects carry a log, because each side must be told of the same contact in the
// same step, with the normal pointing towards itself.
TEST_F(PhysicsTest, FallingBoxEntersOnceStaysEveryStepAndExitsWithNormalsTowardsEachReceiver) {
  GameObject& ground = Box("Ground", {0, 0}, {10, 1}, false);
  GameObject& crate = Box("Crate", {0, 3}, {1, 1});
  auto& groundLog = ground.AddComponent<ContactLog>();
  auto& crateLog = crate.AddComponent<ContactLog>();

  ASSERT_TRUE(StepUntil([&] { return crateLog.Count("CollisionEnter") > 0; }));
  const ContactLog::Entry enter = *crateLog.First("CollisionEnter");
  EXPECT_EQ(enter.other, "Ground");
  EXPECT_GE(enter.contacts, 1);
  EXPECT_NEAR(enter.normal.x, 0, 1e-4);
  EXPECT_NEAR(enter.normal.y, 1, 1e-4);  // from the ground towards the crate
  ASSERT_NE(groundLog.First("CollisionEnter"), nullptr);
  // The same contact seen from the other side: the normal points from the crate down to the
  // ground, so its sign is flipped.
  EXPECT_NEAR(groundLog.First("CollisionEnter")->normal.y, -1, 1e-4);
  EXPECT_EQ(groundLog.First("CollisionEnter")->step, enter.step);

  Steps(30);
  EXPECT_EQ(crateLog.Count("CollisionEnter"), 1);
  // StepUntil stopped right after the step with the enter, so the 30 steps since then account for
  // exactly 30 stays.
  EXPECT_EQ(crateLog.Count("CollisionStay"), 30);  // one per later step, none in the enter step
  EXPECT_EQ(groundLog.Count("CollisionStay"), 30);
  for (const auto& e : crateLog.entries) {
    if (e.hook == "CollisionStay") {
      EXPECT_NEAR(e.normal.y, 1, 1e-3);
    }
  }
  EXPECT_NEAR(crate.transform().position().y, 1.0, 0.02);  // resting on the ground's top at 0.5

  // The crate's lower face goes to 3.5, well clear of the ground's top at 0.5, so the next step
  // must end the contact. The few steps after that are too short for it to fall back, and the
  // count of stays must stand still.
  crate.transform().SetPosition({0, 4});  // moving the transform moves the body
  Steps(1);
  EXPECT_EQ(crateLog.Count("CollisionExit"), 1);
  EXPECT_EQ(groundLog.Count("CollisionExit"), 1);
  const int stays = crateLog.Count("CollisionStay");
  Steps(5);
  EXPECT_EQ(crateLog.Count("CollisionStay"), stays);
}

// Without gravity the puck flies straight along x and meets the wall's left face at x = 2.5, which
// makes the normal purely horizontal: -1 for the puck, 1 for the wall.
TEST_F(PhysicsTest, SideHitNormalPointsFromTheWallTowardsTheMover) {
  Physics2D::SetGravity({0, 0});
  GameObject& wall = Box("Wall", {3, 0}, {1, 4}, false);
  GameObject& puck = Ball("Puck", {0, 0}, 0.5f);
  puck.GetComponent<Rigidbody2D>()->SetVelocity({4, 0});
  auto& puckLog = puck.AddComponent<ContactLog>();
  auto& wallLog = wall.AddComponent<ContactLog>();
  ASSERT_TRUE(StepUntil([&] { return puckLog.Count("CollisionEnter") > 0; }));
  EXPECT_NEAR(puckLog.First("CollisionEnter")->normal.x, -1, 1e-4);
  EXPECT_NEAR(wallLog.First("CollisionEnter")->normal.x, 1, 1e-4);
}

// Hooks count pairs of colliders, not pairs of pieces: however many parts of the capsule touch the
// ground, there is one enter and one stay per step. With its rotation frozen the pill lies flat,
// so its centre rests at 0.5 + 0.5 = 1.
TEST_F(PhysicsTest, CapsuleOfSeveralPiecesReportsOnePairWithTheGround) {
  Box("Ground", {0, 0}, {10, 1}, false);
  GameObject& pill = GameObject::Create("Pill");
  pill.transform().SetPosition({0, 2});
  pill.AddComponent<Rigidbody2D>().SetFreezeRotation(true);
  pill.AddComponent<CapsuleCollider2D>().SetSize({2, 1});
  pill.GetComponent<CapsuleCollider2D>()->SetDirection(CapsuleDirection2D::Horizontal);
  auto& log = pill.AddComponent<ContactLog>();
  ASSERT_TRUE(StepUntil([&] { return log.Count("CollisionEnter") > 0; }));
  Steps(20);
  EXPECT_EQ(log.Count("CollisionEnter"), 1);
  EXPECT_EQ(log.Count("CollisionStay"), 20);
  EXPECT_NEAR(pill.transform().position().y, 1.0, 0.03);
}

// The zone spans y from -0.5 to 0.5. By the time the ball's centre is below -2 all of it has left,
// so the exit must have been reported too. The zone has no Rigidbody2D of its own and still hears
// its hooks.
TEST_F(PhysicsTest, TriggerReportsEnterAndExitAndDoesNotSlowTheBody) {
  GameObject& zone = GameObject::Create("Zone");
  zone.transform().SetPosition({0, 0});
  zone.AddComponent<BoxCollider2D>().SetSize({4, 1});
  zone.GetComponent<BoxCollider2D>()->SetIsTrigger(true);
  auto& zoneLog = zone.AddComponent<ContactLog>();
  GameObject& ball = Ball("Ball", {0, 3}, 0.25f);
  auto& ballLog = ball.AddComponent<ContactLog>();
  Rigidbody2D& rb = *ball.GetComponent<Rigidbody2D>();

  ASSERT_TRUE(StepUntil([&] { return ball.transform().position().y < -2; }));
  EXPECT_EQ(zoneLog.Count("TriggerEnter"), 1);
  EXPECT_EQ(zoneLog.Count("TriggerExit"), 1);
  EXPECT_EQ(ballLog.Count("TriggerEnter"), 1);
  EXPECT_EQ(ballLog.Count("TriggerExit"), 1);
  EXPECT_GE(zoneLog.Count("TriggerStay"), 1);
  EXPECT_EQ(zoneLog.Count("CollisionEnter") + ballLog.Count("CollisionEnter"), 0);
  EXPECT_EQ(zoneLog.First("TriggerEnter")->other, "Ball");
  // Free fall from rest for t seconds: v = g t, untouched by the sensor.
  const double t = static_cast<double>(Physics2D::defaultPhysicsScene().stepCount()) * 0.02;
  // The fall of 5 units takes about one second, so the speed is near 9.9 and the tolerance near
  // 0.5; a zone that held the ball back would show as a lower speed.
  EXPECT_NEAR(rb.velocity().y, -9.81 * t, 0.05 * 9.81 * t);
}

TEST_F(PhysicsTest, LayersSwitchedOffInTheMatrixPassThroughEachOther) {
  struct Case {
    int crateLayer, groundLayer;
    bool ignore;
  };
  // The second case repeats the layers of the first without the switch, so it also shows that a
  // restart clears the matrix. The others cover a layer against itself and the two ends of the
  // range 0..31.
  for (const Case& c : {Case{8, 9, true}, Case{8, 9, false}, Case{5, 5, true}, Case{0, 31, true}}) {
    Restart({});
    if (c.ignore) Physics2D::IgnoreLayerCollision(c.crateLayer, c.groundLayer);
    GameObject& ground = Box("Ground", {0, 0}, {10, 1}, false);
    ground.SetLayer(c.groundLayer);
    GameObject& crate = Box("Crate", {0, 2}, {1, 1});
    crate.SetLayer(c.crateLayer);
    auto& log = crate.AddComponent<ContactLog>();
    Steps(100);
    SCOPED_TRACE(std::to_string(c.crateLayer) + " vs " + std::to_string(c.groundLayer));
    EXPECT_EQ(Physics2D::GetIgnoreLayerCollision(c.crateLayer, c.groundLayer), c.ignore);
    EXPECT_EQ(log.Count("CollisionEnter"), c.ignore ? 0 : 1);
    if (c.ignore) {
      // Falling freely for all the steps the crate ends far below the ground; a crate that had
      // been stopped would be at 1.
      EXPECT_LT(crate.transform().position().y, -5);
    } else {
      EXPECT_NEAR(crate.transform().position().y, 1.0, 0.02);
    }
  }
}

// The pair 12 and 0 is switched off before the crate is on layer 12, so it first lands as usual.
// Changing the layer must then end a contact that already exists, not just prevent new ones: the
// crate hears an exit and falls through the ground.
TEST_F(PhysicsTest, ChangingAnObjectsLayerWhileTouchingFiltersTheContactAgain) {
  Box("Ground", {0, 0}, {10, 1}, false);
  GameObject& crate = Box("Crate", {0, 1.2f}, {1, 1});
  auto& log = crate.AddComponent<ContactLog>();
  Physics2D::IgnoreLayerCollision(12, 0);
  Steps(40);
  ASSERT_EQ(log.Count("CollisionEnter"), 1);
  crate.SetLayer(12);  // as a pierced food is moved to its own layer
  Steps(40);
  EXPECT_EQ(log.Count("CollisionExit"), 1);
  EXPECT_LT(crate.transform().position().y, 0);
}

TEST_F(PhysicsTest, SettingsFileGivesTheMatrixAndGravityAndABrokenOneIsNamed) {
  {
    // Clears the asset root when the block closes, which has to happen before the restart below;
    // otherwise that restart would read the fixture's settings again.
    struct RootGuard {
      ~RootGuard() { Resources::SetAssetRoot({}); }
    } guard;
    Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/platform/physics");
    Restart({});
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(3, 4));
    // A pair is written once and holds in both directions. Ignoring 3 against 4 says nothing about
    // 3 against itself, whereas 12 is ignored against its own layer.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(4, 3));
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(12, 12));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(3, 3));
    EXPECT_EQ(Physics2D::gravity().y, -4);
  }
  Restart({});  // the project's own settings: everything collides, standard gravity
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(3, 4));
  EXPECT_FLOAT_EQ(Physics2D::gravity().y, -9.81f);

  PhysicsLayers layers;
  Vector2 gravity{0, -9.81f};
  // A bad entry costs only itself: [40, 1] and "x" are each reported by their index, the good pair
  // [1, 2] still applies, and the one-number gravity leaves the caller's value as it was.
  layers.Load(R"({"ignoredLayerPairs": [[1, 2], [40, 1], "x"], "gravity": [1]})", "settings/Physics2D.json", gravity);
  EXPECT_TRUE(log.Contains("settings/Physics2D.json: \"ignoredLayerPairs\"[1] is not two layers in 0..31", LogLevel::Error));
  EXPECT_TRUE(log.Contains("settings/Physics2D.json: \"ignoredLayerPairs\"[2]", LogLevel::Error));
  EXPECT_TRUE(log.Contains("\"gravity\" is not two numbers", LogLevel::Error));
  EXPECT_FALSE(layers.Collides(1, 2));
  EXPECT_TRUE(layers.Collides(1, 3));
  EXPECT_EQ(gravity.y, -9.81f);
  layers.Load("{not json", "settings/Physics2D.json", gravity);
  EXPECT_TRUE(log.Contains("settings/Physics2D.json: not valid JSON: syntax error", LogLevel::Error));
  layers.Load("[1]", "settings/Physics2D.json", gravity);
  EXPECT_TRUE(log.Contains("settings/Physics2D.json: not a JSON object", LogLevel::Error));
  // -1e39 is a valid JSON number and fits a double but not a float, so it is refused here instead
  // of becoming an infinite gravity.
  layers.Load(R"({"gravity": [0, -1e39]})", "settings/Physics2D.json", gravity);
  EXPECT_TRUE(log.Contains("\"gravity\" is not two numbers within", LogLevel::Error));
  EXPECT_EQ(gravity.y, -9.81f);
}

// Runs each way of removing an object from each of two hooks, in a fresh world every time. The
// second crate touches nothing but the ground and shows that the step carries on for the other
// bodies.
TEST_F(PhysicsTest, HookThatDestroysTheOtherObjectIsSafe) {
  enum class How { Destroy, DestroyImmediate, Deactivate };
  for (How how : {How::Destroy, How::DestroyImmediate, How::Deactivate}) {
    for (const std::string hook : {"CollisionEnter", "CollisionStay"}) {
      Restart({});
      GameObject& ground = Box("Ground", {0, 0}, {10, 1}, false);
      auto& groundLog = ground.AddComponent<ContactLog>();
      // A Ref turns false once its object is destroyed, so it can be tested afterwards where a
      // plain reference would dangle.
      Ref<GameObject> crate = &Box("Crate", {0, 1.5f}, {1, 1});
      Ref<GameObject> second = &Box("Second", {3, 1.5f}, {1, 1});
      crate->AddComponent<ContactLog>();
      groundLog.action = [&, how, hook](ContactLog&, const std::string& h, GameObject& other) {
        // Acts on the chosen hook and for this crate alone; without the name check the second
        // crate would be removed as well.
        if (h != hook || other.name() != "Crate") return;
        if (how == How::Destroy) Object::Destroy(&other);
        else if (how == How::DestroyImmediate) Object::DestroyImmediate(&other);
        else other.SetActive(false);
      };
      Steps(60);
      SCOPED_TRACE(hook + " " + std::to_string(static_cast<int>(how)));
      if (how == How::Deactivate) {
        EXPECT_FALSE(crate->activeSelf());
      } else {
        EXPECT_FALSE(crate);
      }
      // The ground hears an exit when the crate is destroyed the ordinary way or deactivated, but
      // none after DestroyImmediate, when there is no other object left to name.
      EXPECT_EQ(groundLog.Count("CollisionExit") >= 1, how != How::DestroyImmediate);
      ASSERT_TRUE(second);
      EXPECT_NEAR(second->transform().position().y, 1.0, 0.02);  // the rest of the world goes on
      // The pair left is the ground with the second crate; a higher count would mean that the
      // removed crate's contact was still held.
      EXPECT_EQ(Physics2D::defaultPhysicsScene().touchingPairCount(), 1u);
    }
  }
}

// The hook runs while a step is still in progress, so a nested step must return false and log an
// error instead of running. The loop ends as soon as a hook has seen the refusal.
TEST_F(PhysicsTest, SimulateFromAHookIsRefused) {
  Box("Ground", {0, 0}, {10, 1}, false);
  GameObject& crate = Box("Crate", {0, 1.5f}, {1, 1});
  bool refused = false;
  crate.AddComponent<ContactLog>().action = [&](ContactLog&, const std::string&, GameObject&) {
    refused = !Physics2D::Simulate(0.02f);
  };
  ASSERT_TRUE(StepUntil([&] { return refused; }, 60));
  EXPECT_TRUE(log.Contains("called from a contact hook", LogLevel::Error));
}

// Both logs sit on the same object and see the same landing. The enabled one proves that the
// contact took place, without which the empty log of the disabled one would mean nothing.
TEST_F(PhysicsTest, DisabledComponentsAndInactiveObjectsHearNothing) {
  Box("Ground", {0, 0}, {10, 1}, false);
  GameObject& crate = Box("Crate", {0, 1.5f}, {1, 1});
  auto& off = crate.AddComponent<ContactLog>();
  off.SetEnabled(false);
  auto& on = crate.AddComponent<ContactLog>();
  Steps(30);
  EXPECT_EQ(off.entries.size(), 0u);
  EXPECT_EQ(on.Count("CollisionEnter"), 1);
}

}  // namespace
}  // namespace skewers::testing

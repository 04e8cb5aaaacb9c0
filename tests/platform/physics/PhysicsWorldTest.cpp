// Worlds, stepping and the sync of bodies with transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Template.h"

namespace skewers::testing {
namespace {

// Each ball is switched off in turn, so each call to Simulate moves just one of them. At 3 units/s
// a step of 0.02 s covers 0.06 units and a step of 0.01 s covers 0.03. An engine that ignored the
// length passed in would move both the same way.
TEST_F(PhysicsTest, HalfTheStepTimeAdvancesHalfAsFarAtTheSameSpeed) {
  Physics2D::SetAutoSimulation(false);
  GameObject& a = Ball("A", {0, 0}, 0.25f);
  GameObject& b = Ball("B", {0, 5}, 0.25f);
  for (GameObject* go : {&a, &b}) {
    go->GetComponent<Rigidbody2D>()->SetGravityScale(0);
    go->GetComponent<Rigidbody2D>()->SetVelocity({3, 0});
  }
  RunFrames(10);  // automatic simulation is off: nothing moves by itself
  EXPECT_EQ(a.transform().position().x, 0);

  PhysicsScene2D& world = Physics2D::defaultPhysicsScene();
  // A body that is not simulated keeps its place and its velocity: B still moves at 3 units/s once
  // it is switched on again below.
  b.GetComponent<Rigidbody2D>()->SetSimulated(false);
  ASSERT_TRUE(world.Simulate(0.02f));
  EXPECT_NEAR(a.transform().position().x, 0.06, 1e-5);
  b.GetComponent<Rigidbody2D>()->SetSimulated(true);
  a.GetComponent<Rigidbody2D>()->SetSimulated(false);
  ASSERT_TRUE(world.Simulate(0.02f * 0.5f));
  EXPECT_NEAR(b.transform().position().x, 0.03, 1e-5);
  EXPECT_NEAR(b.GetComponent<Rigidbody2D>()->velocity().x, 3, 1e-5);
  // A step of zero or negative length is refused and reported by the return value.
  EXPECT_FALSE(world.Simulate(0));
  EXPECT_FALSE(world.Simulate(-1));

  // Gravity accelerates over simulated time, not over calls: 50 calls of 0.01 s are 0.5 s.
  Physics2D::SetGravity({0, -10});
  b.GetComponent<Rigidbody2D>()->SetGravityScale(1);
  // A is still not simulated here, so only B falls. It starts with no vertical speed, so 50 × 0.01
  // s × -10 gives -5.
  for (int i = 0; i < 50; ++i) Physics2D::Simulate(0.01f);
  EXPECT_NEAR(b.GetComponent<Rigidbody2D>()->velocity().y, -5, 1e-3);
}

TEST_F(PhysicsTest, AutomaticSimulationStepsTheDefaultWorldOncePerFixedStep) {
  Ball("Ball", {0, 0}, 0.25f);
  RunFor(1000);
  // 1000 ms of frames hold 50 fixed steps (one may still be in the accumulator).
  EXPECT_NEAR(static_cast<double>(Physics2D::defaultPhysicsScene().stepCount()), 50, 1);
}

// Both scenes hold a crate at the same place, but only the main one has ground. If the worlds were
// shared, the ghost would land on that ground or touch the other crate, and the contact logs would
// show it.
TEST_F(PhysicsTest, SecondSceneBodiesNeverTouchTheFirstScenesAndStepOnlyWhenAsked) {
  Scene& main = engine->ActiveScene();
  Box("Ground", {0, 0}, {10, 1}, false, &main);
  GameObject& mainCrate = Box("MainCrate", {0, 2}, {1, 1}, true, &main);
  Scene& preview = engine->CreateScene("physicsScene");
  PhysicsScene2D& previewWorld = Physics2D::CreateLocalPhysics(preview);
  // Asking again for a scene that has its own world returns that world; it does not replace it, so
  // references taken earlier stay good.
  EXPECT_EQ(&Physics2D::CreateLocalPhysics(preview), &previewWorld);
  EXPECT_NE(&previewWorld, &Physics2D::defaultPhysicsScene());
  GameObject& ghost = Box("Ghost", {0, 2}, {1, 1}, true, &preview);
  auto& ghostLog = ghost.AddComponent<ContactLog>();
  auto& mainLog = mainCrate.AddComponent<ContactLog>();
  EXPECT_EQ(&Physics2D::WorldOf(ghost), &previewWorld);

  // Steps counts the steps of the default world, so these 60 pass without the preview world moving
  // at all.
  Steps(60);
  EXPECT_EQ(ghost.transform().position().y, 2);  // a local world is not stepped automatically
  // The ground is 1 high and centred on 0, so its top is at 0.5. The crate's half height of 0.5
  // puts its centre at 1 when it rests.
  EXPECT_NEAR(mainCrate.transform().position().y, 1, 0.02);
  // Two seconds of simulated time, driven by hand because nothing else steps this world.
  for (int i = 0; i < 100; ++i) previewWorld.Simulate(0.02f);
  EXPECT_LT(ghost.transform().position().y, -5);  // fell through the other world's ground
  EXPECT_EQ(ghostLog.entries.size(), 0u);
  // Resting on the ground must not count as a new contact at each step: the log keeps Enter and
  // Stay apart, and Enter comes once.
  EXPECT_EQ(mainLog.Count("CollisionEnter"), 1);
  EXPECT_EQ(mainLog.First("CollisionEnter")->other, "Ground");

  // Unloading the scene frees its world with its bodies; the main world goes on.
  engine->UnloadScene(preview);
  // previewWorld, ghost and ghostLog belong to the unloaded scene and must not be used from here
  // on.
  Steps(5);
  EXPECT_NEAR(mainCrate.transform().position().y, 1, 0.02);
}

TEST_F(PhysicsTest, ObjectCopiedIntoTheActivePreviewSceneJoinsThePreviewWorld) {
  Scene& main = engine->ActiveScene();
  GameObject& food = Ball("Food", {1, 2}, 0.3f);
  Scene& preview = engine->CreateScene("physicsScene");
  PhysicsScene2D& previewWorld = Physics2D::CreateLocalPhysics(preview);
  // Instantiate is given no scene, so the copy goes to whichever scene is active at that moment.
  // The main scene is made active again right after, so that only the copy is affected.
  engine->SetActiveScene(preview);
  GameObject* copy = Instantiate(food);
  engine->SetActiveScene(main);
  ASSERT_NE(copy, nullptr);
  Rigidbody2D* rb = copy->GetComponent<Rigidbody2D>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->physicsScene(), &previewWorld);
  EXPECT_EQ(previewWorld.bodyCount(), 1u);
  EXPECT_EQ(copy->GetComponent<CircleCollider2D>()->radius(), 0.3f);
  // With the velocity at zero, any drop seen below comes from gravity in this one call.
  rb->SetVelocity({0, 0});
  previewWorld.Simulate(0.5f);
  EXPECT_LT(copy->transform().position().y, 2);
  // An exact comparison works here: no frame is run in this test, so the default world never steps
  // and the original cannot fall.
  EXPECT_EQ(food.transform().position().y, 2);
}

TEST_F(PhysicsTest, ObjectMovedToASceneOfAnotherWorldMovesItsBodyThere) {
  Box("Ground", {0, 0}, {10, 1}, false);
  Scene& preview = engine->CreateScene("physicsScene");
  PhysicsScene2D& previewWorld = Physics2D::CreateLocalPhysics(preview);
  GameObject& holder = GameObject::Create("Holder", &preview);
  // The crate's body is first made in the default world, and only the change of parent takes it to
  // the preview scene.
  GameObject& crate = Box("Crate", {0, 3}, {1, 1});
  crate.transform().SetParent(&holder.transform(), true);  // now in the preview scene
  // The body changes worlds during a step of the default world, not inside SetParent, so one step
  // must pass before the checks.
  Steps(1);
  EXPECT_EQ(crate.GetComponent<Rigidbody2D>()->physicsScene(), &previewWorld);
  // The move must keep the collider tied to its own body; a collider left behind or made static
  // would fail here.
  EXPECT_EQ(crate.GetComponent<BoxCollider2D>()->attachedRigidbody(), crate.GetComponent<Rigidbody2D>());
  EXPECT_EQ(previewWorld.colliderCount(), 1u);
  for (int i = 0; i < 100; ++i) previewWorld.Simulate(0.02f);
  EXPECT_LT(crate.transform().position().y, -5);  // the main world's ground is not in this world
}

TEST_F(PhysicsTest, BodiesOfASceneGivenItsOwnWorldLaterMoveIntoIt) {
  Scene& preview = engine->CreateScene("physicsScene");
  GameObject& crate = Box("Crate", {0, 3}, {1, 1}, true, &preview);
  // Until a scene is given its own world, its bodies live in the default one.
  EXPECT_EQ(crate.GetComponent<Rigidbody2D>()->physicsScene(), &Physics2D::defaultPhysicsScene());
  PhysicsScene2D& own = Physics2D::CreateLocalPhysics(preview);
  Steps(1);  // the default world's next step hands it over
  EXPECT_EQ(crate.GetComponent<Rigidbody2D>()->physicsScene(), &own);
  EXPECT_EQ(own.colliderCount(), 1u);
  // The body is handed over and not duplicated, so nothing may remain in the old world.
  EXPECT_EQ(Physics2D::defaultPhysicsScene().bodyCount(), 0u);
}

TEST_F(PhysicsTest, DistanceJointKeepsItsLengthWhileSwinging) {
  GameObject& anchor = GameObject::Create("Anchor");
  anchor.transform().SetPosition({0, 5});
  // The anchor has to be static: a dynamic one would fall with the ball and there would be no
  // fixed point to swing around.
  anchor.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Static);
  GameObject& food = Ball("Food", {3, 5}, 0.2f);
  auto& joint = anchor.AddComponent<DistanceJoint2D>();
  joint.SetConnectedBody(food.GetComponent<Rigidbody2D>());
  ASSERT_TRUE(joint.isConnected());
  EXPECT_NEAR(joint.distance(), 3, 1e-5);  // measured when made

  // Starts at the ball's own height. The bottom of the arc is 5 - 3 = 2, so a value under 2.1
  // shows a real swing, which the length check alone would not: a ball that never moved would pass
  // it.
  float lowest = 5;
  for (int i = 0; i < 200; ++i) {
    Steps(1);
    const float d = Vector2::Distance(food.transform().position().xy(), {0, 5});
    // The length is checked after every step and not only at the end, since stretching could show
    // up in mid swing, where the ball is fastest. The tolerance is 1% of the length.
    ASSERT_NEAR(d, 3, 0.03) << "step " << i;
    lowest = std::min(lowest, food.transform().position().y);
  }
  EXPECT_LT(lowest, 2.1f);  // it really swung down to the bottom of the arc

  // A new connected body at run time: the old one falls free, the new one hangs.
  GameObject& other = Ball("Other", {0, 3}, 0.2f);
  joint.SetConnectedBody(other.GetComponent<Rigidbody2D>());
  // The length is measured afresh for the new body, from (0, 5) to (0, 3), and does not stay at
  // the old 3.
  EXPECT_NEAR(joint.distance(), 2, 1e-5);
  Steps(100);
  EXPECT_LT(food.transform().position().y, -10);
  EXPECT_NEAR(Vector2::Distance(other.transform().position().xy(), {0, 5}), 2, 0.02);

  // Nothing connected: the far end is the world point connectedAnchor.
  joint.SetConnectedBody(nullptr);
  // A null body does not break the joint; it is still made, now against the world.
  EXPECT_TRUE(joint.isConnected());
  joint.SetDistance(1);
  // Setting a length by hand turns off the automatic measuring.
  EXPECT_FALSE(joint.autoConfigureDistance());
}

TEST_F(PhysicsTest, ADistanceSetOnAMadeJointHoldsWhetherShorterOrLonger) {
  GameObject& anchor = GameObject::Create("Anchor");
  anchor.transform().SetPosition({0, 5});
  anchor.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Static);
  GameObject& food = Ball("Food", {0, 3}, 0.2f);
  auto& joint = anchor.AddComponent<DistanceJoint2D>();
  joint.SetConnectedBody(food.GetComponent<Rigidbody2D>());
  ASSERT_TRUE(joint.isConnected());
  // The joint begins at the measured length of 2. The first value pulls the ball up against
  // gravity, the second lets it down from 0.5 to 3, and the third pulls it up again, so both
  // directions are covered on one joint. Each has 150 steps, or 3 s, to settle.
  for (float length : {0.5f, 3.0f, 1.0f}) {
    joint.SetDistance(length);
    Steps(150);
    EXPECT_NEAR(Vector2::Distance(food.transform().position().xy(), {0, 5}), length, 0.02) << length;
  }
}

TEST_F(PhysicsTest, DistanceJointIsRemadeAfterItsBodyIsRemadeAndGoesWithADestroyedBody) {
  GameObject& anchor = GameObject::Create("Anchor");
  anchor.transform().SetPosition({0, 5});
  auto& joint = anchor.AddComponent<DistanceJoint2D>();  // before the body: made at the next step
  // Kinematic, so that gravity leaves the anchor at (0, 5) and the final distance can be compared
  // with that point.
  anchor.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Kinematic);
  GameObject& food = Ball("Food", {0, 3}, 0.2f);
  joint.SetConnectedBody(food.GetComponent<Rigidbody2D>());
  Steps(1);
  ASSERT_TRUE(joint.isConnected());
  food.SetActive(false);
  // Checked with no step in between: the joint must go at the same moment as the body it holds,
  // while making it again waits for a step.
  EXPECT_FALSE(joint.isConnected());
  food.SetActive(true);
  Steps(1);
  EXPECT_TRUE(joint.isConnected());
  Steps(50);
  // The remade joint has the same length as before, 5 - 3 = 2.
  EXPECT_NEAR(Vector2::Distance(food.transform().position().xy(), {0, 5}), 2, 0.02);
  Object::Destroy(&food);
  Steps(5);
  EXPECT_FALSE(joint.isConnected());
  // The joint must drop its pointer to the destroyed body; a later step that tried to make the
  // joint again would otherwise reach a body that is gone.
  EXPECT_EQ(joint.connectedBody(), nullptr);
}

TEST_F(PhysicsTest, DistanceJointToABodyOfAnotherWorldIsRefused) {
  GameObject& anchor = GameObject::Create("Anchor");
  anchor.AddComponent<Rigidbody2D>();
  Scene& preview = engine->CreateScene("physicsScene");
  Physics2D::CreateLocalPhysics(preview);
  GameObject& ghost = Ball("Ghost", {0, 0}, 0.2f, &preview);
  auto& joint = anchor.AddComponent<DistanceJoint2D>();
  joint.SetConnectedBody(ghost.GetComponent<Rigidbody2D>());
  // Three steps give the joint several chances to be made. The message must still appear exactly
  // once, not once per step.
  Steps(3);
  EXPECT_FALSE(joint.isConnected());
  EXPECT_EQ(log.Count("DistanceJoint2D: 'Anchor' and its connected body 'Ghost' are in different physics worlds; "
                      "the joint is not made"),
            1);
}

TEST_F(PhysicsTest, MovingAParentMovesTheStaticCollidersBelowIt) {
  GameObject& level = GameObject::Create("Level");
  GameObject& wall = GameObject::Create("Wall");
  // With false the wall keeps its local placement, so the local position set next is what counts.
  wall.transform().SetParent(&level.transform(), false);
  wall.transform().SetLocalPosition({2, 0});
  auto& box = wall.AddComponent<BoxCollider2D>();
  EXPECT_TRUE(box.OverlapPoint({2, 0}));
  level.transform().SetPosition({0, 3});  // the wall's own version does not change
  // The wall has no body, so its shape is brought to the new place by a step; moving the parent's
  // transform does not need any call on the collider.
  Steps(1);
  EXPECT_TRUE(box.OverlapPoint({2, 3}));
  EXPECT_FALSE(box.OverlapPoint({2, 0}));
  level.transform().SetLocalRotation(90);
  Steps(1);
  // The level stands at (0, 3) and the wall 2 to its right. A quarter turn carries that offset
  // from (2, 0) to (0, 2), so the wall is now at (0, 5).
  EXPECT_TRUE(box.OverlapPoint({0, 5}));
}

TEST_F(PhysicsTest, LevelGrownFromZeroSizeGetsItsShapesWhenItGrows) {
  GameObject& level = GameObject::Create("Level");
  // Zero width and height reach the ground through its parent, so its box has no area although its
  // own size is set below.
  level.transform().SetLocalScale({0, 0, 1});
  GameObject& ground = GameObject::Create("Ground");
  ground.transform().SetParent(&level.transform(), false);
  auto& box = ground.AddComponent<BoxCollider2D>();
  box.SetSize({4, 1});
  EXPECT_FALSE(box.hasShapes());  // too small for Box2D: left out, no fault
  GameObject& crate = Box("Crate", {0, 2}, {1, 1});
  Steps(2);
  level.transform().SetLocalScale({0.5f, 0.5f, 1});
  Steps(1);
  EXPECT_TRUE(box.hasShapes());
  // At half scale the box of width 4 is 2 wide and reaches from -1 to 1, so 0.9 is inside and 1.1
  // outside.
  EXPECT_TRUE(box.OverlapPoint({0.9f, 0}));
  EXPECT_FALSE(box.OverlapPoint({1.1f, 0}));
  level.transform().SetLocalScale({1, 1, 1});
  Steps(60);
  // At full scale the top of the ground is at 0.5 and the crate rests with its centre at 1. The
  // shapes must therefore also collide, not just answer point queries.
  EXPECT_NEAR(crate.transform().position().y, 1.0, 0.02);
  EXPECT_TRUE(box.OverlapPoint({1.9f, 0}));
}

TEST_F(PhysicsTest, ColliderReparentedUnderABodyMovesWithIt) {
  GameObject& body = Ball("Body", {0, 0}, 0.2f);
  body.GetComponent<Rigidbody2D>()->SetGravityScale(0);
  GameObject& fin = GameObject::Create("Fin");
  fin.transform().SetPosition({1, 0});
  auto& box = fin.AddComponent<BoxCollider2D>();
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  // With true the fin keeps its world place, 1 unit to the right of the body, and that offset is
  // what the body carries along.
  fin.transform().SetParent(&body.transform(), true);
  Steps(1);
  EXPECT_EQ(box.attachedRigidbody(), body.GetComponent<Rigidbody2D>());
  body.GetComponent<Rigidbody2D>()->SetVelocity({5, 0});
  Steps(10);
  // Ten steps are 0.2 s, which at 5 units/s is 1 unit: the fin goes from 1 to 2.
  EXPECT_NEAR(fin.transform().position().x, 2, 1e-3);
  EXPECT_TRUE(box.OverlapPoint({2, 0}));
  // The body disabled: its colliders become static where they are.
  body.GetComponent<Rigidbody2D>()->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  EXPECT_TRUE(box.OverlapPoint({2, 0}));
}

TEST_F(PhysicsTest, TransformFollowsTheBodyAndMovingItTeleports) {
  GameObject& parent = GameObject::Create("Parent");
  parent.transform().SetPosition({10, 0});
  GameObject& ball = Ball("Ball", {12, 0}, 0.25f);
  // Keeps the world position, so the ball's local x becomes 12 - 10 = 2.
  ball.transform().SetParent(&parent.transform(), true);
  Rigidbody2D& rb = *ball.GetComponent<Rigidbody2D>();
  rb.SetGravityScale(0);
  rb.SetVelocity({1, 0});
  rb.SetAngularDrag(0);  // the default 0.05 slows turning
  rb.SetAngularVelocity(90);
  Steps(50);
  // 50 steps are 1 s: the ball goes from 12 to 13 in the world and from 2 to 3 under its parent,
  // and turns by 90 degrees. Writing the world position into the local one would fail one of these
  // checks.
  EXPECT_NEAR(ball.transform().position().x, 13, 1e-3);
  EXPECT_NEAR(ball.transform().localPosition().x, 3, 1e-3);
  EXPECT_NEAR(ball.transform().rotation(), 90, 0.01);
  EXPECT_NEAR(rb.angularVelocity(), 90, 1e-3);
  parent.transform().SetPosition({20, 0});  // a parent moved: the body goes with it
  Steps(1);
  // The parent's move of 10 takes the body from 13 to 23, and the step that notices it then adds
  // 0.02 at 1 unit/s.
  EXPECT_NEAR(rb.position().x, 23.02, 1e-3);
  EXPECT_NEAR(rb.velocity().x, 1, 1e-5);  // a teleport keeps the velocity
}

// A body asleep on the ground is left alone by the sync with its transform until the transform
// moves. Faults guarded: a sleeping body woken by every step's sync, and a sleeping body that
// misses a move of its own transform or of its parent's.
TEST_F(PhysicsTest, SleepingBodyStaysAsleepUntilItsTransformOrItsParentMoves) {
  // The top of the ground is at 0.5 and the crate's half height is 0.25, so the crate starts at
  // its resting height of 0.75.
  Box("Ground", {0, 0}, {20, 1}, false);
  GameObject& shelf = GameObject::Create("Shelf");
  GameObject& crate = Box("Crate", {0, 0.75f}, {0.5f, 0.5f});
  crate.transform().SetParent(&shelf.transform(), true);
  Rigidbody2D& rb = *crate.GetComponent<Rigidbody2D>();
  ASSERT_TRUE(StepUntil([&] { return !rb.IsAwake(); }));
  Steps(10);
  EXPECT_FALSE(rb.IsAwake());
  EXPECT_NEAR(rb.position().y, 0.75f, 0.02f);

  crate.transform().SetPosition({3, 2});  // its own transform, while it sleeps
  Steps(1);
  EXPECT_TRUE(rb.IsAwake());
  EXPECT_NEAR(rb.position().x, 3, 1e-4);
  // Above 1.9 as well as below 2: the body must start from the new place and have fallen for one
  // step only.
  EXPECT_LT(rb.position().y, 2.0f);  // falling again
  EXPECT_GT(rb.position().y, 1.9f);

  ASSERT_TRUE(StepUntil([&] { return !rb.IsAwake(); }));
  EXPECT_NEAR(rb.position().x, 3, 1e-3);
  shelf.transform().SetPosition({-5, 1});  // its parent's, while it sleeps
  Steps(1);
  EXPECT_TRUE(rb.IsAwake());
  // The shelf goes from the origin to (-5, 1) and the crate keeps its offset, so x is 3 - 5 = -2
  // and y about 1.75 before the step's short fall.
  EXPECT_NEAR(rb.position().x, -2, 1e-3);
  EXPECT_NEAR(crate.transform().position().x, -2, 1e-3);
  EXPECT_GT(rb.position().y, 1.5f);
}

TEST_F(PhysicsTest, InterpolatedBodyIsDrawnBetweenItsLastTwoStepsEveryFrame) {
  GameObject& smooth = Ball("Smooth", {0, 0}, 0.1f);
  GameObject& plain = Ball("Plain", {0, 5}, 0.1f);
  for (GameObject* go : {&smooth, &plain}) {
    go->GetComponent<Rigidbody2D>()->SetGravityScale(0);
    go->GetComponent<Rigidbody2D>()->SetVelocity({1, 0});
  }
  smooth.GetComponent<Rigidbody2D>()->SetInterpolation(RigidbodyInterpolation2D::Interpolate);
  float lastSmooth = -1;
  int plainStill = 0;
  float lastPlain = 0;
  for (int frame = 1; frame <= 60; ++frame) {
    RunFrames(1);
    const float x = smooth.transform().position().x;
    // One step behind the clock: game time minus one step, at 1 unit/s.
    const float expected = std::max(0.0f, static_cast<float>(Time::time()) - 0.02f);
    EXPECT_NEAR(x, expected, 2e-3) << "frame " << frame;
    // The first frames are left out because the drawn position is held at 0 until game time passes
    // one step.
    if (frame > 2) {
      EXPECT_GT(x, lastSmooth) << "frame " << frame;
    }
    lastSmooth = x;
    // Adds 1 for each frame in which the plain body was not moved, that is, a frame without a
    // step.
    plainStill += plain.transform().position().x == lastPlain;
    lastPlain = plain.transform().position().x;
  }
  // The expected number is about 60 - 50 = 10; 9 allows for one step more or less.
  EXPECT_GE(plainStill, 9);  // 60 frames hold about 50 steps: the plain body stands still in the rest
  // The body itself is where the last step put it.
  EXPECT_NEAR(smooth.GetComponent<Rigidbody2D>()->position().x,
              static_cast<float>(Physics2D::defaultPhysicsScene().stepCount()) * 0.02f, 1e-4);
  // Moved by code: the new place holds, nothing is drawn between.
  smooth.transform().SetPosition({10, 0});
  RunFrames(2);
  // Two frames hold at most 0.04 units of travel. Blending from the old place near x = 1 would
  // draw the ball well short of 10.
  EXPECT_GT(smooth.transform().position().x, 9.99f);
  EXPECT_LT(smooth.transform().position().x, 10.05f);
}

TEST_F(PhysicsTest, MassIsOneUnlessComputedFromTheShapes) {
  GameObject& big = Box("Big", {0, 0}, {2, 3});
  // The size plays no part yet: a 2 by 3 box weighs the same as any other.
  EXPECT_NEAR(big.GetComponent<Rigidbody2D>()->mass(), 1, 1e-5);
  big.GetComponent<Rigidbody2D>()->SetUseAutoMass(true);
  big.GetComponent<BoxCollider2D>()->SetDensity(2);
  // Area 2 × 3 = 6 times density 2.
  EXPECT_NEAR(big.GetComponent<Rigidbody2D>()->mass(), 12, 1e-4);
  big.GetComponent<Rigidbody2D>()->SetUseAutoMass(false);
  big.GetComponent<Rigidbody2D>()->SetMass(4);
  EXPECT_NEAR(big.GetComponent<Rigidbody2D>()->mass(), 4, 1e-5);
  big.GetComponent<Rigidbody2D>()->SetMass(0);
  EXPECT_TRUE(log.Contains("Rigidbody2D.SetMass: the mass 0 of 'Big' is not positive", LogLevel::Error));
  // The refused value leaves the last good mass in place.
  EXPECT_NEAR(big.GetComponent<Rigidbody2D>()->mass(), 4, 1e-5);
  // An impulse of 8 N·s on 4 kg gives 2 units/s.
  big.GetComponent<Rigidbody2D>()->SetGravityScale(0);
  big.GetComponent<Rigidbody2D>()->AddForce({8, 0}, ForceMode2D::Impulse);
  // No step is run: an impulse changes the velocity at once.
  EXPECT_NEAR(big.GetComponent<Rigidbody2D>()->velocity().x, 2, 1e-5);
}

TEST_F(PhysicsTest, MovePositionReachesTheTargetInOneStepAndKeepsTheVelocity) {
  GameObject& paddle = Box("Paddle", {0, 0}, {2, 0.2f});
  Rigidbody2D& rb = *paddle.GetComponent<Rigidbody2D>();
  rb.SetBodyType(RigidbodyType2D::Kinematic);
  rb.MovePosition({1, 0.5f});
  Steps(1);
  EXPECT_NEAR(paddle.transform().position().x, 1, 1e-4);
  EXPECT_NEAR(paddle.transform().position().y, 0.5, 1e-4);
  // Covering 1 unit in one 0.02 s step takes 50 units/s, but that speed must not be left in the
  // body. The five further steps would otherwise carry the paddle past its target.
  EXPECT_EQ(rb.velocity().x, 0);
  Steps(5);
  EXPECT_NEAR(paddle.transform().position().x, 1, 1e-4);
}

TEST_F(PhysicsTest, BodyTypesStaticBodiesDoNotFallKinematicOnesIgnoreGravity) {
  struct Case {
    RigidbodyType2D type;
    bool falls;
  };
  for (const Case& c : {Case{RigidbodyType2D::Dynamic, true}, Case{RigidbodyType2D::Kinematic, false},
                        Case{RigidbodyType2D::Static, false}}) {
    // Each case starts afresh, because all three bodies are placed at the same point and would
    // push each other.
    Restart({});
    GameObject& go = Box("Body", {0, 0}, {1, 1});
    go.GetComponent<Rigidbody2D>()->SetBodyType(c.type);
    Steps(10);
    EXPECT_EQ(go.transform().position().y < -0.1f, c.falls) << static_cast<int>(c.type);
  }
}

TEST_F(PhysicsTest, ComponentsAreRegisteredForTemplatesWithTheirFields) {
  for (const char* name : {"Rigidbody2D", "BoxCollider2D", "CircleCollider2D", "CapsuleCollider2D",
                           "PolygonCollider2D", "DistanceJoint2D"})
    EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;
  GameObject& go = GameObject::Create("Food");
  auto& rb = go.AddComponent<Rigidbody2D>();
  rb.SetGravityScale(0.5f);
  std::vector<std::string> names;
  for (const FieldView& f : ListFields(rb)) names.push_back(f.name);
  // The order of the names is compared too. The extra parentheses keep the commas inside the
  // braces from being read as separate macro arguments.
  EXPECT_EQ(names, (std::vector<std::string>{"bodyType", "simulated", "useAutoMass", "mass", "gravityScale",
                                             "linearDrag", "angularDrag", "freezeRotation", "interpolation"}));
  auto& box = go.AddComponent<BoxCollider2D>();
  box.SetSize({2, 3});
  box.SetIsTrigger(true);
  GameObject* copy = Instantiate(go);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<Rigidbody2D>()->gravityScale(), 0.5f);
  EXPECT_EQ(copy->GetComponent<BoxCollider2D>()->size(), (Vector2{2, 3}));
  EXPECT_TRUE(copy->GetComponent<BoxCollider2D>()->isTrigger());
  // The copy must have built its own shapes, not only received the field values.
  EXPECT_TRUE(copy->GetComponent<BoxCollider2D>()->hasShapes());
}

TEST_F(PhysicsTest, TemplateWithBodyColliderAndRopeBuildsAWorkingRope) {
  // The joint refers to the child by its id, although the child comes later in the text. Food
  // starts at (1, 4) in the world, 1 unit from the anchor, while the rope is 1.5 long: with
  // automatic measuring off, the written length must win over the measured one.
  const char* json = R"({
    "name": "Anchor",
    "transform": { "position": [0, 4] },
    "components": [
      { "type": "Rigidbody2D", "fields": { "bodyType": 2 } },
      { "type": "DistanceJoint2D", "fields": { "connectedBody": { "ref": "food" }, "distance": 1.5,
                                              "autoConfigureDistance": false } }
    ],
    "children": [
      { "name": "Food", "id": "food", "tag": "食物", "transform": { "position": [1, 0] },
        "components": [
          { "type": "Rigidbody2D", "fields": { "gravityScale": 1, "mass": 2 } },
          { "type": "PolygonCollider2D", "fields": { "paths": [[[-0.2, -0.2], [0.2, -0.2], [0.2, 0.2], [-0.2, 0.2]]],
                                                    "bounciness": 0.5 } }
        ] }
    ]
  })";
  auto tpl = Template::Parse(json, "ropes/Anchor.json");
  ASSERT_NE(tpl, nullptr);
  GameObject* anchor = Instantiate(*tpl);
  ASSERT_NE(anchor, nullptr);
  auto* joint = anchor->GetComponent<DistanceJoint2D>();
  GameObject& food = anchor->transform().Find("Food")->gameObject();
  // Connected without a step, so the joint is made while the template is being built.
  ASSERT_TRUE(joint->isConnected());
  EXPECT_EQ(joint->connectedBody(), food.GetComponent<Rigidbody2D>());
  EXPECT_NEAR(food.GetComponent<Rigidbody2D>()->mass(), 2, 1e-5);
  EXPECT_EQ(food.GetComponent<PolygonCollider2D>()->bounciness(), 0.5f);
  Steps(100);
  // A body under a static parent: it swings on the rope, in world space.
  EXPECT_NEAR(Vector2::Distance(food.transform().position().xy(), {0, 4}), 1.5, 0.015);
  // Hanging straight down would put the ball at 4 - 1.5 = 2.5.
  EXPECT_LT(food.transform().position().y, 3);
}

TEST_F(PhysicsTest, BodyAddedAfterItsColliderTakesItAndChildTriggersReportToBothObjects) {
  GameObject& spike = GameObject::Create("Spike");
  auto& box = spike.AddComponent<BoxCollider2D>();
  box.SetSize({0.2f, 2});
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  auto& rb = spike.AddComponent<Rigidbody2D>();
  // Adding the body takes over the existing collider at once, without waiting for a step.
  EXPECT_EQ(box.attachedRigidbody(), &rb);
  rb.SetBodyType(RigidbodyType2D::Static);
  auto& spikeLog = spike.AddComponent<ContactLog>();
  GameObject& tip = GameObject::Create("Tip");
  tip.transform().SetParent(&spike.transform(), false);
  // The trigger reaches from 0.9 to 1.5 and the spike's box ends at 1, so the ball falling from
  // above meets the trigger before the solid box.
  tip.transform().SetLocalPosition({0, 1.2f});
  auto& trigger = tip.AddComponent<CircleCollider2D>();
  trigger.SetRadius(0.3f);
  trigger.SetIsTrigger(true);
  auto& tipLog = tip.AddComponent<ContactLog>();
  // The tip has no body of its own, so its collider belongs to the one on its parent.
  EXPECT_EQ(trigger.attachedRigidbody(), &rb);

  Ball("Food", {0, 3}, 0.2f);
  ASSERT_TRUE(StepUntil([&] { return tipLog.Count("TriggerEnter") > 0; }));
  EXPECT_EQ(tipLog.First("TriggerEnter")->other, "Food");
  EXPECT_EQ(spikeLog.Count("TriggerEnter"), 1);  // the body's object hears its child's trigger too
}

}  // namespace
}  // namespace skewers::testing

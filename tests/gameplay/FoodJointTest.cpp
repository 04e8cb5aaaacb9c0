// Rope anchors: a food hung on a rope swings at the rope's length and falls free when thrown;
// ropes take the level's scale; spawn points and their rotation; the catch radius of an empty
// rope; the rope line and sprite; chain links. Real Box2D bodies on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "gameplay/FoodJoint.h"
#include "gameplay/FoodJointRadius.h"
#include "gameplay/Level.h"
#include "gameplay/RopeSpriteRender.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace skewers::testing {
namespace {

/// The rope length every anchor template sets (units).
constexpr float kRope = 1.5f;

/// The difference of two angles in degrees, folded into -180..180.
float AngleDelta(float a, float b) { return std::remainder(a - b, 360.0f); }

class FoodJointTest : public GameplayTest {
 protected:
  /// The anchor placed under `level` with the name `name`.
  static FoodJoint& AnchorOf(GameObject& level, const std::string& name) {
    // A missing object and an object without a FoodJoint are reported with different messages, so
    // a broken level template can be told from a misspelt name.
    Transform* t = Require(level.transform().Find(name), "the anchor " + name);
    return *Require(t->gameObject().GetComponent<FoodJoint>(), "the FoodJoint of " + name);
  }

  /// A food at world `position` under `level`, hung on `anchor` as the food supply hangs one.
  Food& Hang(FoodJoint& anchor, Vector2 position, GameObject& level) {
    // The food becomes a child of the level before the anchor takes it. The helper then sets
    // isCentered itself, which marks the food as hanging; ThrowFood clears the mark again, and a
    // catch by a radius sets it anew.
    Food& food = SpawnFood(position, &level.transform());
    anchor.AddFood(food);
    food.isCentered = true;
    return food;
  }

  /// Runs past the anchors' start-up so that their bodies and ropes take part.
  void WaitForRopes() { RunFor(FoodJoint::kBodyDelayMs + 20); }

  static float DistanceTo(const Food& food, const FoodJoint& anchor) {
    return Vector3::Distance(food.transform().position(), anchor.transform().position());
  }
  // The body at the far end of the rope joint, or null when the rope is empty. The tests use it to
  // tell which rope holds which food.
  static Rigidbody2D* Held(const FoodJoint& anchor) { return anchor.fJoint->connectedBody(); }
  static GameObject& RopeSpriteOf(const FoodJoint& anchor) { return anchor.ropeSpriteRender->gameObject(); }
};

// ---- hanging and throwing --------------------------------------------------------------------

TEST_F(FoodJointTest, AHungFoodSwingsAtTheRopeLengthAndAThrowLetsItFallWithItsVelocity) {
  GameObject& level = PlaceLevel("levels/RopeLevel");
  // Both anchors are in this level, and the right one's radius would catch the food after the
  // throw and spoil the free fall checked below.
  level.transform().Find("Radius (right)")->gameObject().SetActive(false);  // nothing catches it again
  FoodJoint& anchor = AnchorOf(level, "Anchor (left)");
  WaitForRopes();
  // The offset used for the hanging is 1.5 * sqrt(0.5) = 1.06 both sideways and down, which is
  // exactly 1.5 from the anchor. The rope is therefore at full length from the start and has
  // nothing to correct.
  const Vector3 a = anchor.transform().position();
  // Hung 45° out to the right, right after it is made (before its own first frame).
  Food& food = Hang(anchor, {a.x + kRope * std::sqrt(0.5f), a.y - kRope * std::sqrt(0.5f)}, level);
  // The body is looked up on the object because food.rb is not filled until the food has had its
  // own start-up.
  ASSERT_EQ(Held(anchor), food.gameObject().GetComponent<Rigidbody2D>());

  float minX = a.x, maxX = a.x;
  // Samples 1500 ms in steps of 10 ms. The allowed error is 1% of 1.5, that is 0.015 units, so a
  // stretching or slack rope is noticed at the step where it happens.
  for (int i = 0; i < 150; ++i) {
    RunFor(10);
    ASSERT_NEAR(DistanceTo(food, anchor), kRope, kRope * 0.01f) << "after " << (i + 1) * 10 << " ms";
    minX = std::min(minX, food.transform().position().x);
    maxX = std::max(maxX, food.transform().position().x);
  }
  // The swing starts 1.06 to the right, so it can reach about as far to the left; the bound of 0.8
  // leaves room for damping and for the sampling steps.
  EXPECT_LT(minX, a.x - 0.8f) << "it swung through to the left";
  EXPECT_GT(maxX, a.x + 0.8f);
  EXPECT_FALSE(food.isDied) << "a hanging food never fades";

  // Thrown mid-swing the food keeps its velocity, and from then on only gravity acts on it.
  RunUntil([&] { return std::fabs(food.transform().position().x - a.x) < 0.3f; }, 2000);
  // Copied by value just before the throw, with the food less than 0.3 beside the anchor. Near the
  // lowest point the motion is mostly sideways, which makes a lost velocity easy to see.
  const Vector2 v = food.rb->velocity();
  ASSERT_GT(std::fabs(v.x), 1.0f) << "thrown while moving sideways";
  anchor.ThrowFood();
  EXPECT_FALSE(food.isCentered);
  EXPECT_EQ(Held(anchor), nullptr);
  EXPECT_NEAR(food.rb->velocity().x, v.x, 1e-5f);
  EXPECT_NEAR(food.rb->velocity().y, v.y, 1e-5f);
  RunFor(200);
  EXPECT_NEAR(food.rb->velocity().x, v.x, 1e-3f) << "no rope pulls it sideways any more";
  // A gain of 1.5 in 200 ms needs a downward acceleration above 7.5 units per second squared, so a
  // food still held back by a rope would not pass.
  EXPECT_LT(food.rb->velocity().y, v.y - 1.5f) << "it falls";
  EXPECT_GT(DistanceTo(food, anchor), kRope * 1.05f);

  anchor.ThrowFood();  // an empty rope has nothing to let go
  EXPECT_EQ(Held(anchor), nullptr);
}

TEST_F(FoodJointTest, TheAnchorBodyJoinsTheSimulationAfter800Ms) {
  GameObject& level = PlaceLevel("levels/RopeLevel");
  FoodJoint& anchor = AnchorOf(level, "Anchor (left)");
  ASSERT_NE(anchor.rb.Get(), nullptr);
  EXPECT_FALSE(anchor.rb->simulated()) << "switched off at creation";
  // The two runs bracket the delay of 800 ms: at 770 ms the body must still be out of the
  // simulation, and at 820 ms it must be in it.
  RunFor(FoodJoint::kBodyDelayMs - 30);
  EXPECT_FALSE(anchor.rb->simulated());
  RunFor(50);
  EXPECT_TRUE(anchor.rb->simulated());
  EXPECT_TRUE(AnchorOf(level, "Anchor (right)").rb->simulated());
}

// ---- rope length and the enclosing level -----------------------------------------------------

struct RopeLengthCase {
  const char* name;
  // Takes the base fixture because RopeLengthTest is declared further down and itself needs this
  // struct. The case lambdas cast the reference back, which holds because the suite runs them with
  // a RopeLengthTest.
  std::function<GameObject&(FoodJointTest&)> place;
  const char* anchorPath;  // below the placed root; empty for the root itself
  float scale;             // the enclosing level's scale, 0 without a level
};

class RopeLengthTest : public FoodJointTest, public ::testing::WithParamInterface<RopeLengthCase> {
 public:
  // Public because the case lambdas are not members and could not call a protected helper.
  GameObject& Place(const std::string& path) { return PlaceLevel(path); }
  GameObject& PlaceAlone() {
    auto t = Require(Resources::Load<Template>("anchors/Anchor"), "the template anchors/Anchor");
    return *Require(Instantiate(*t, Vector3{0, 2, 0}, 0), "an instance of anchors/Anchor");
  }
};

TEST_P(RopeLengthTest, TheRopeIsTheAssetLengthTimesTheLevelScale) {
  const RopeLengthCase& c = GetParam();
  GameObject& root = c.place(*this);
  Transform* t = *c.anchorPath ? root.transform().Find(c.anchorPath) : &root.transform();
  ASSERT_NE(t, nullptr);
  FoodJoint& anchor = *t->gameObject().GetComponent<FoodJoint>();

  Level* level = FoodJoint::FindAncestor(anchor.transform());
  if (c.scale == 0) {
    EXPECT_EQ(level, nullptr);
  } else {
    EXPECT_EQ(level, root.GetComponent<Level>());
    // The search is tried from three depths: the anchor, the level object itself and a spawn point
    // below the anchor. They must agree on one level, so a search that skipped its starting object
    // would fail here.
    EXPECT_EQ(FoodJoint::FindAncestor(root.transform()), level) << "the level object itself is included";
    EXPECT_EQ(FoodJoint::FindAncestor(*anchor.transform().Find("SpawnPoint")), level);
  }
  // Without a level the scale reads 0 and not 1, so the expected length is 1.5 * 0 = 0. In the
  // level scaled by 1.5 it is 1.5 * 1.5 = 2.25.
  EXPECT_FLOAT_EQ(anchor.ancesterScler().x, c.scale);
  EXPECT_FLOAT_EQ(anchor.fJoint->distance(), kRope * c.scale);
  // A rope of length 0 has nothing to swing, and the relative tolerance below would be 0 too.
  if (c.scale == 0) return;

  // The spawn point grows with the level too, so a food hung there keeps the scaled length.
  WaitForRopes();
  const Vector3 spawn = anchor.curFoodPos();
  EXPECT_NEAR(Vector3::Distance(spawn, anchor.transform().position()), kRope * c.scale, 1e-4f);
  Food& food = Hang(anchor, spawn.xy(), root);
  food.gameObject().GetComponent<Rigidbody2D>()->SetVelocity({2, 0});  // before the food takes its own body
  // The length is followed for 500 ms while the food swings from its sideways push. The tolerance
  // scales with the rope: 0.015 at length 1.5 and 0.0225 at length 2.25.
  for (int i = 0; i < 50; ++i) {
    RunFor(10);
    ASSERT_NEAR(DistanceTo(food, anchor), kRope * c.scale, kRope * c.scale * 0.01f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RopeLengthTest,
    ::testing::Values(
        RopeLengthCase{"AtScale1", [](FoodJointTest& t) -> GameObject& {
                         return static_cast<RopeLengthTest&>(t).Place("levels/RopeLevel");
                       }, "Anchor (left)", 1},
        RopeLengthCase{"AtScale1_5", [](FoodJointTest& t) -> GameObject& {
                         return static_cast<RopeLengthTest&>(t).Place("levels/RopeLevelScaled");
                       }, "Anchor (left)", 1.5f},
        RopeLengthCase{"OutsideAnyLevel", [](FoodJointTest& t) -> GameObject& {
                         return static_cast<RopeLengthTest&>(t).PlaceAlone();
                       }, "", 0}),
    [](const ::testing::TestParamInfo<RopeLengthCase>& info) { return std::string(info.param.name); });

// ---- spawn points ----------------------------------------------------------------------------

TEST_F(FoodJointTest, SpawnPointsAreTheActiveChildrenWithoutLineOrBodyInChildOrder) {
  GameObject& level = PlaceLevel("levels/RopeLevelSpawns");
  FoodJoint& anchor = AnchorOf(level, "Anchor");
  std::vector<std::string> names;
  for (const Ref<Transform>& p : anchor.foodPosList) names.push_back(p->gameObject().name());
  EXPECT_EQ(names, (std::vector<std::string>{"SpawnPoint", "P2", "P3"}));

  // The sequence wraps: 0, 1, 2, 0.
  std::vector<std::string> visited;
  // Reading the position does not advance the sequence; NextPosIndex does. Four reads over three
  // points are needed to see the wrap.
  for (int i = 0; i < 4; ++i) {
    const Vector3 p = anchor.curFoodPos();
    // The anchor answers a position and not a name, so the point is found by comparing positions.
    // The spawn points must lie apart, or one read would add two names.
    for (const Ref<Transform>& t : anchor.foodPosList)
      if (ApproxEqual(t->position(), p)) visited.push_back(t->gameObject().name());
    anchor.NextPosIndex();
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"SpawnPoint", "P2", "P3", "SpawnPoint"}));

  // An index out of range is clamped into the list and stored back.
  anchor.foodPosListIndex = 7;
  // The read has to come before the index is checked, since it is the read that clamps: 7 becomes
  // 2, the last of three entries, and further down -3 becomes 0.
  EXPECT_TRUE(ApproxEqual(anchor.curFoodPos(), anchor.foodPosList[2]->position()));
  EXPECT_EQ(anchor.foodPosListIndex, 2);
  anchor.foodPosListIndex = -3;
  EXPECT_TRUE(ApproxEqual(anchor.curFoodPos(), anchor.foodPosList[0]->position()));
  EXPECT_EQ(anchor.foodPosListIndex, 0);

  // Without spawn points the anchor answers its own position and says why.
  anchor.foodPosList.clear();
  EXPECT_TRUE(ApproxEqual(anchor.curFoodPos(), anchor.transform().position()));
  EXPECT_TRUE(log.Contains("Anchor: the rope anchor has no spawn point", LogLevel::Error));
}

TEST_F(FoodJointTest, TheLevelListsItsAnchorsAndStartAnchors) {
  GameObject& level = PlaceLevel("levels/RopeLevel");
  Level& l = *level.GetComponent<Level>();
  // Both size checks are fatal because the lines after them index the lists. The right anchor is
  // in the first list but not in the start list, so the two lists are shown to be filled by
  // different rules.
  ASSERT_EQ(l.foodJointList.size(), 2u);
  EXPECT_EQ(l.foodJointList[0].Get(), &AnchorOf(level, "Anchor (left)"));
  ASSERT_EQ(l.startList.size(), 1u);
  EXPECT_EQ(l.startList[0].Get(), &AnchorOf(level, "Anchor (left)"));
}

// ---- the catch radius ------------------------------------------------------------------------

TEST_F(FoodJointTest, AFoodThrownOutOfAnEmptyRopesRadiusIsCaughtByIt) {
  GameObject& level = PlaceLevel("levels/RopeLevel");
  FoodJoint& left = AnchorOf(level, "Anchor (left)");
  FoodJoint& right = AnchorOf(level, "Anchor (right)");
  WaitForRopes();
  Food& food = Hang(left, left.curFoodPos().xy(), level);
  // These frames let the food finish its start-up, which fills the food.rb compared below, and let
  // the physics see the food before it is thrown.
  RunFrames(3);
  left.ThrowFood();
  // The throw has cleared isCentered, so its return to true is the sign that a rope has taken the
  // food. Which rope it was is checked next.
  ASSERT_TRUE(RunUntil([&] { return food.isCentered; }, 1000)) << "caught as it leaves the radius";
  EXPECT_EQ(Held(right), food.rb.Get());
  EXPECT_EQ(Held(left), nullptr);
  RunFor(1000);
  EXPECT_TRUE(food.isCentered);
  EXPECT_NEAR(DistanceTo(food, right), kRope, kRope * 0.02f) << "it hangs on the right rope now";
}

TEST_F(FoodJointTest, AHangingFoodSwingingInAndOutOfAnEmptyRopesRadiusStaysOnItsRope) {
  GameObject& level = PlaceLevel("levels/RopeLevel");
  FoodJoint& left = AnchorOf(level, "Anchor (left)");
  FoodJoint& right = AnchorOf(level, "Anchor (right)");
  WaitForRopes();
  const Vector3 a = left.transform().position();
  const Vector3 r = right.transform().position();
  // Hung 45° out to the left, 2.3 from the right anchor: outside its radius of 2, and the swing
  // carries it inside and out again.
  Food& food = Hang(left, {a.x - kRope * std::sqrt(0.5f), a.y - kRope * std::sqrt(0.5f)}, level);
  // The marks 1.9 and 2.1 lie 0.1 to either side of the radius of 2, so a food that merely grazes
  // the edge does not count as having crossed it.
  bool wasInside = false, leftAgain = false;
  for (int i = 0; i < 200; ++i) {
    RunFor(10);
    const float d = Vector3::Distance(food.transform().position(), r);
    if (d < 1.9f) wasInside = true;
    if (wasInside && d > 2.1f) leftAgain = true;
  }
  // Without a crossing in both directions the food would stay on its rope anyway, and the two
  // checks below would say nothing about the radius.
  ASSERT_TRUE(wasInside && leftAgain) << "the swing crossed the radius both ways";
  EXPECT_EQ(Held(left), food.rb.Get());
  EXPECT_EQ(Held(right), nullptr);
}

TEST_F(FoodJointTest, AFoodLeavingPlayInsideAnEmptyRopesRadiusIsNotLeftHangingThere) {
  GameObject& level = PlaceLevel("levels/RopeLevel");
  FoodJoint& right = AnchorOf(level, "Anchor (right)");
  WaitForRopes();
  const Vector3 r = right.transform().position();
  // Puts a food 1 below the right anchor and dx beside it. With dx = 0.5 the distance is sqrt(0.25
  // + 1) = 1.12, well inside the radius of 2. One frame must pass before gravity is switched off,
  // because food.rb is empty until then.
  auto resting = [&](float dx) -> Food& {
    Food& food = SpawnFood({r.x + dx, r.y - 1}, &level.transform());
    RunFrames(1);
    food.rb->SetGravityScale(0);  // it lies still inside the radius
    RunFrames(2);
    return food;
  };

  Food& cleared = resting(-0.5f);
  cleared.gameObject().SetActive(false);  // as a skewer clear or a fade's end switches it off
  // A wrong catch could come with the next physics step and not at the switching off itself, so
  // two frames pass before the rope is looked at.
  RunFrames(2);
  EXPECT_EQ(Held(right), nullptr) << "a food switched off is not caught";
  EXPECT_FALSE(cleared.isCentered);

  Food& fading = resting(0.5f);
  fading.PlayDiedAnim();  // its collider becomes a trigger: the contact with the radius ends
  // Waits for the whole fade plus 50 ms, since it is the end of the fade that switches the food
  // off. The rope is checked after that, so a catch at the start of the fade is tolerated if it
  // has been undone by then.
  RunFor(Food::kDiedFadeMs + 50);
  EXPECT_FALSE(fading.gameObject().activeSelf());
  EXPECT_EQ(Held(right), nullptr) << "a food that left play frees the rope";

  // The closing throw shows that the two foods before it left no state behind that would keep the
  // right rope from catching.
  FoodJoint& left = AnchorOf(level, "Anchor (left)");
  Food& thrown = Hang(left, left.curFoodPos().xy(), level);
  RunFrames(3);
  left.ThrowFood();
  EXPECT_TRUE(RunUntil([&] { return Held(right) == thrown.rb.Get(); }, 1000)) << "and the rope catches again";
}

struct NoCatchCase {
  const char* name;
  // Runs after the food is hung on the left rope and before it is thrown, so a case changes what
  // the radius meets and not how the food was hung.
  std::function<void(FoodJointTest&, GameObject& level, Food& thrown)> prepare;
  // Checked right after the preparation, so a case whose set-up did not take effect stops there
  // and cannot pass by accident.
  bool rightHolds;  // the right rope holds a food of its own
};

class NoCatchTest : public FoodJointTest, public ::testing::WithParamInterface<NoCatchCase> {
 public:
  Food& HangOnRight(GameObject& level) {
    FoodJoint& right = AnchorOf(level, "Anchor (right)");
    return Hang(right, right.curFoodPos().xy(), level);
  }
};

TEST_P(NoCatchTest, TheRadiusLetsItGo) {
  const NoCatchCase& c = GetParam();
  GameObject& level = PlaceLevel("levels/RopeLevel");
  FoodJoint& left = AnchorOf(level, "Anchor (left)");
  FoodJoint& right = AnchorOf(level, "Anchor (right)");
  WaitForRopes();
  Food& food = Hang(left, left.curFoodPos().xy(), level);
  c.prepare(*this, level, food);
  // Remembers what the right rope holds before the throw: its own food or null. Comparing with the
  // same value afterwards covers both cases, since the rope must neither gain nor swap a food.
  Rigidbody2D* rightHeld = Held(right);
  ASSERT_EQ(rightHeld != nullptr, c.rightHolds);
  RunFrames(3);
  left.ThrowFood();
  RunFor(1000);
  EXPECT_FALSE(food.isCentered);
  EXPECT_EQ(Held(right), rightHeld);
  EXPECT_LT(food.transform().position().y, -1.0f) << "it fell past the radius";
}

INSTANTIATE_TEST_SUITE_P(
    Radius, NoCatchTest,
    ::testing::Values(NoCatchCase{"WhileTheRopeHoldsAFood",
                                  [](FoodJointTest& t, GameObject& level, Food&) {
                                    static_cast<NoCatchTest&>(t).HangOnRight(level).isCentered = true;
                                  },
                                  true},
                      NoCatchCase{"ForObjectsNotTaggedFood",
                                  [](FoodJointTest&, GameObject&, Food& thrown) {
                                    // The tag is taken away while the food already hangs, so the
                                    // left rope still holds and throws it as usual and only the
                                    // catching differs.
                                    thrown.gameObject().SetTag("Untagged");
                                  },
                                  false}),
    [](const ::testing::TestParamInfo<NoCatchCase>& info) { return std::string(info.param.name); });

// ---- the rope sprite -------------------------------------------------------------------------

struct RopeDirectionCase {
  const char* name;
  Vector2 toTarget;  // from the sprite's object to the point it turns to
  // Zero means hanging straight down, and the angle grows counterclockwise: it is the direction of
  // toTarget plus 90. For (1, -1) the direction is -45, which gives 45; for (-sqrt(3), 1) it is
  // 150, which gives 240. The zero vector counts as direction 0 and gives 90.
  float rotation;    // expected world rotation, degrees
};

class RopeSpriteTest : public FoodJointTest, public ::testing::WithParamInterface<RopeDirectionCase> {};

TEST_P(RopeSpriteTest, TheSpriteHangsTowardThePointAndReachesIt) {
  const RopeDirectionCase& c = GetParam();
  GameObject& go = GameObject::Create("Rope");
  go.transform().SetPosition({0.5f, 1, 0});
  // A scale other than 1 shows whether the sprite's size allows for it, and the position away from
  // the origin shows that the direction is taken from the object and not from the world's centre.
  go.transform().SetLocalScale({2, 2, 1});
  SpriteRenderer& renderer = go.AddComponent<SpriteRenderer>();
  renderer.SetDrawMode(SpriteDrawMode::Sliced);
  RopeSpriteRender& rope = go.AddComponent<RopeSpriteRender>();
  rope.spriteRenderer = renderer;
  const Vector3 p = go.transform().position() + Vector3(c.toTarget);

  rope.ChangeTarget(p);
  // The difference is folded, so a transform that reports -120 matches an expected 240.
  EXPECT_NEAR(AngleDelta(go.transform().rotation(), c.rotation), 0, 1e-3f);
  const float length = c.toTarget.Length();
  EXPECT_NEAR(renderer.size().x, RopeSpriteRender::kWidth, 1e-6f);
  // The size is in the object's own units, which the scale of 2 enlarges: a target 1.5 away needs
  // a size of 0.75.
  EXPECT_NEAR(renderer.size().y, length / 2, 1e-5f) << "the length over the object's own scale";
  // A target on the object itself has no direction, and dividing by its length of 0 would give no
  // usable number.
  if (length > 0) {
    const Vector3 down = -go.transform().up();
    EXPECT_NEAR(down.x, c.toTarget.x / length, 1e-5f) << "the local down axis points at the target";
    EXPECT_NEAR(down.y, c.toTarget.y / length, 1e-5f);
  }

  // With a target it turns by itself every frame.
  go.transform().SetRotation(33);
  // Rotation and size are both spoilt before the frame runs. Otherwise the values left by the
  // direct call above would pass even if the target were ignored.
  renderer.SetSize({1, 1});
  GameObject& target = GameObject::Create("Target");
  target.transform().SetPosition(p);
  rope.target = target.transform();
  RunFrames(1);
  EXPECT_NEAR(AngleDelta(go.transform().rotation(), c.rotation), 0, 1e-3f);
  EXPECT_NEAR(renderer.size().y, length / 2, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, RopeSpriteTest,
    ::testing::Values(RopeDirectionCase{"StraightDown", {0, -1.5f}, 0},
                      RopeDirectionCase{"StraightUp", {0, 2}, 180},
                      RopeDirectionCase{"LowerRightAt45", {1, -1}, 45},
                      RopeDirectionCase{"UpperRightAt45", {1, 1}, 135},
                      RopeDirectionCase{"LowerLeftAt45", {-1, -1}, -45},
                      RopeDirectionCase{"UpperLeftAt30", {-std::sqrt(3.0f), 1}, 240},
                      RopeDirectionCase{"LevelToTheLeft", {-2, 0}, -90},
                      RopeDirectionCase{"OnTheObjectItself", {0, 0}, 90}),
    [](const ::testing::TestParamInfo<RopeDirectionCase>& info) { return std::string(info.param.name); });

TEST_F(FoodJointTest, TheRopeLineAndSpriteFollowTheFoodAndCollapseWhenTheRopeIsEmpty) {
  GameObject& level = PlaceLevel("levels/RopeLevel");
  level.transform().Find("Radius (right)")->gameObject().SetActive(false);
  FoodJoint& anchor = AnchorOf(level, "Anchor (left)");
  LineRenderer& line = *anchor.lineRenderer;
  ASSERT_NE(anchor.ropeSpriteRender.Get(), nullptr) << "found below the anchor although switched off";
  WaitForRopes();
  const Vector3 a = anchor.transform().position();
  // Point 0 is the anchor's end and point 1 the food's. The empty rope keeps both points and lays
  // them on each other, so the count stays at two whether or not a food hangs.
  ASSERT_EQ(line.positionCount(), 2);
  EXPECT_TRUE(ApproxEqual(line.GetPosition(0), a));
  EXPECT_TRUE(ApproxEqual(line.GetPosition(1), a)) << "an empty rope draws a zero-length line";
  EXPECT_FALSE(RopeSpriteOf(anchor).activeSelf()) << "and hides its sprite";

  // The offset is sqrt(0.81 + 1.44) = 1.5 long, exactly the rope's length, so the food swings from
  // the first step without being pulled into place.
  Food& food = Hang(anchor, {a.x + 0.9f, a.y - 1.2f}, level);
  for (int i = 0; i < 3; ++i) {
    RunFor(100);
    const Vector3 f = food.transform().position();
    EXPECT_TRUE(ApproxEqual(line.GetPosition(0), a));
    EXPECT_TRUE(ApproxEqual(line.GetPosition(1), f, 1e-5f)) << "the line ends at the food";
    ASSERT_TRUE(RopeSpriteOf(anchor).activeSelf());
    const Transform& sprite = RopeSpriteOf(anchor).transform();
    const Vector3 down = -sprite.up();
    const Vector3 toFood = f - sprite.position();
    // The cross product is near 0 when two directions are parallel, but also when they are
    // opposite. The dot product on the next line has to be positive to rule out a sprite pointing
    // away from the food.
    EXPECT_NEAR(down.x * toFood.y - down.y * toFood.x, 0, 1e-4f) << "the sprite hangs toward the food";
    EXPECT_GT(down.x * toFood.x + down.y * toFood.y, 0);
    EXPECT_NEAR(anchor.ropeSpriteRender->spriteRenderer->size().y, toFood.Length(), 1e-4f);
  }

  anchor.ThrowFood();
  // Line and sprite are redrawn with the frame, so one has to run after the throw before the
  // collapse can be seen.
  RunFrames(1);
  EXPECT_TRUE(ApproxEqual(line.GetPosition(1), a));
  EXPECT_FALSE(RopeSpriteOf(anchor).activeSelf());
}

TEST_F(FoodJointTest, InAScaledLevelTheRopeSpriteStillEndsAtTheFood) {
  GameObject& level = PlaceLevel("levels/RopeLevelScaled");
  FoodJoint& anchor = AnchorOf(level, "Anchor (left)");
  WaitForRopes();
  const Vector3 a = anchor.transform().position();
  // The food starts about 1.75 from the anchor although the scaled rope is 2.25 long. That does no
  // harm, because the check below measures to wherever the food is after 100 ms and not to the
  // rope's length.
  Food& food = Hang(anchor, {a.x + 0.9f, a.y - 1.5f}, level);
  RunFor(100);
  const Transform& sprite = RopeSpriteOf(anchor).transform();
  // The size is local, so it is multiplied by the scale gathered from all parents to get the
  // length seen in the world.
  const float drawn = anchor.ropeSpriteRender->spriteRenderer->size().y * sprite.lossyScale().y;
  EXPECT_NEAR(drawn, (food.transform().position() - sprite.position()).Length(), 1e-4f);
}

// ---- chain links -----------------------------------------------------------------------------

TEST_F(FoodJointTest, ChainLinksAreCopiedLinkedAndSizedAtCreation) {
  GameObject& level = PlaceLevel("levels/RopeLevelChain");
  FoodJoint& anchor = AnchorOf(level, "Anchor");
  ASSERT_EQ(anchor.jointList.size(), 3u) << "the level's link and two copies";
  std::vector<GameObject*> links;
  for (const Ref<DistanceJoint2D>& j : anchor.jointList) {
    ASSERT_NE(j.Get(), nullptr);
    links.push_back(&j->gameObject());
    EXPECT_EQ(j->gameObject().parent(), &anchor.gameObject());
    // With two copies to make, the share is 1.5 / (2 + 3) = 0.3 units, and the level's own link is
    // set to it as well as the copies.
    EXPECT_FLOAT_EQ(j->distance(), kRope / 5) << "the rope length over jointCount + 3";
  }
  EXPECT_NE(links[0], links[1]);
  EXPECT_NE(links[1], links[2]);
  // Each link is joined to the one before it in the list: link 0 to the anchor, link 1 to link 0,
  // link 2 to link 1. The list order is therefore the hanging order, which the walk down the chain
  // below relies on.
  EXPECT_EQ(anchor.jointList[0]->connectedBody(), anchor.rb.Get()) << "the first link as the level set it";
  EXPECT_EQ(anchor.jointList[1]->connectedBody(), links[0]->GetComponent<Rigidbody2D>());
  EXPECT_EQ(anchor.jointList[2]->connectedBody(), links[1]->GetComponent<Rigidbody2D>());
  EXPECT_EQ(anchor.foodPosList.size(), 1u) << "links are not spawn points";

  // Once the anchor's body takes part the chain hangs from it, link by link.
  RunFor(3000);
  const Vector3 a = anchor.transform().position();
  // Starts at the anchor and moves down one link per turn, so each distance is measured to the
  // direct neighbour and should be 0.3. Measuring from the anchor each time would hide a single
  // wrong link.
  Vector3 above = a;
  for (GameObject* link : links) {
    const Vector3 p = link->transform().position();
    EXPECT_NEAR(Vector3::Distance(p, above), kRope / 5, 0.01f) << link->name();
    EXPECT_LT(p.y, above.y);
    above = p;
  }
}

TEST_F(FoodJointTest, AChainWhoseFirstLinkIsTheAnchorItselfIsRefused) {
  GameObject& go = GameObject::Create("Anchor");
  // The object stays inactive while its parts are put together, so the FoodJoint does its creation
  // work at the activation below, when jointCount and jointList are already set.
  go.SetActive(false);
  Rigidbody2D& body = go.AddComponent<Rigidbody2D>();
  body.SetBodyType(RigidbodyType2D::Kinematic);
  DistanceJoint2D& joint = go.AddComponent<DistanceJoint2D>();
  FoodJoint& anchor = go.AddComponent<FoodJoint>();
  anchor.jointCount = 2;
  // The single link is a joint on the anchor's own object, so there is no separate link object
  // that could be copied.
  anchor.jointList = {joint};
  go.SetActive(true);
  // Refusing means that nothing is built: the list keeps its one entry although two copies were
  // asked for, and the anchor gets no children.
  EXPECT_EQ(anchor.jointList.size(), 1u);
  EXPECT_EQ(go.children().size(), 0u);
  EXPECT_TRUE(log.Contains("Anchor: the first chain link sits on the anchor", LogLevel::Error));
}

// ---- the game's own anchor template ----------------------------------------------------------

TEST_F(FoodJointTest, TheGamesAnchorTemplateBuildsWithItsRopeSprite) {
  // Must come before the template is loaded, since the asset root decides where the path is looked
  // up.
  Resources::SetAssetRoot(SKEWERS_ASSET_DIR);
  auto t = Resources::Load<Template>("anchors/Anchor");
  ASSERT_TRUE(t);
  GameObject& level = GameObject::Create("Level");
  // The level component is in place before the anchor is created below it. An anchor without an
  // enclosing level gets a rope of length 0, and the length check further down would fail.
  level.AddComponent<Level>();
  GameObject* go = Instantiate(*t, &level.transform());
  ASSERT_NE(go, nullptr);
  FoodJoint& anchor = *go->GetComponent<FoodJoint>();
  EXPECT_TRUE(anchor.isStartPoint);
  EXPECT_GT(anchor.fJoint->distance(), 0);
  ASSERT_EQ(anchor.foodPosList.size(), 1u);
  // Compared with the joint's own length and not with kRope, so the game's template may change its
  // rope length as long as the spawn point moves with it.
  EXPECT_NEAR(Vector3::Distance(anchor.curFoodPos(), go->transform().position()), anchor.fJoint->distance(), 1e-4f)
      << "the spawn point is at the rope's end";
  ASSERT_NE(anchor.ropeSpriteRender.Get(), nullptr);
  SpriteRenderer* renderer = anchor.ropeSpriteRender->spriteRenderer.Get();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->drawMode(), SpriteDrawMode::Sliced);
  std::shared_ptr<Sprite> sprite = renderer->sprite();
  ASSERT_TRUE(sprite);
  // A vertical pivot of 1 is the top edge, so a change of the sprite's height leaves its upper end
  // at the object and moves the lower end toward the food.
  EXPECT_FLOAT_EQ(sprite->pivot().y, 1) << "the rope sprite hangs from its top";
  EXPECT_NE(anchor.lineRenderer.Get(), nullptr);
  EXPECT_FALSE(log.Contains("Template error", LogLevel::Error));
}

}  // namespace
}  // namespace skewers::testing

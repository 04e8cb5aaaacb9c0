// Foods off the skewer: the rest test that fades out a food lying still, the fade itself, and
// the contact feedback of fast collisions.
#include <gtest/gtest.h>

#include <functional>

#include "GameplayFixture.h"
#include "platform/physics/PolygonCollider2D.h"
#include "services/Sdk_VibrationMgr.h"

namespace skewers::testing {
namespace {

// Places foods off the skewer in a small level with a floor and a wall, runs simulated time and
// reads what became of them. The rest tests leave a food lying, hanging or drifting and watch
// isDied, while the later fade tests call PlayDiedAnim themselves and so do not depend on the rest
// timing. Collision feedback is read indirectly, from the timer of the vibration manager. The
// fixture runs one frame after placing the level, before a test adds foods as children of its
// transform.
class FoodTest : public GameplayTest {
 protected:
  FoodTest() : level(PlaceLevel("levels/SkewerAndWall")) { RunFrames(1); }

  /// A food just above the floor, in the corner by the wall.
  Food& InCorner() { return SpawnFood({-2.55f, -3.55f}, &level.transform()); }

  // Dangles once a test destroys the level, so it must not be used after that.
  GameObject& level;
};

TEST_F(FoodTest, AFreeFoodLyingStillForAboutOneSecondOfGameTimeFadesOut) {
  Food& food = InCorner();
  RunFor(800);
  EXPECT_FALSE(food.isDied) << "ten samples 0.1 s apart are needed first";
  // Together with the 800 ms above, this accepts a fade between 0.8 and 1.8 s, which leaves room
  // for the short fall and for settling.
  ASSERT_TRUE(RunUntil([&] { return food.isDied; }, 1000));
  EXPECT_TRUE(food.col->isTrigger());
  EXPECT_EQ(food.rb->bodyType(), RigidbodyType2D::Kinematic);
  EXPECT_TRUE(food.gameObject().activeSelf());
  // 450 ms and then 100 ms more bracket the 500 ms fade: still active at about 450, inactive by
  // 550.
  RunFor(450);
  EXPECT_TRUE(food.gameObject().activeSelf());
  RunFor(100);
  EXPECT_FALSE(food.gameObject().activeSelf()) << "deactivated 500 ms after it started fading";
}

TEST_F(FoodTest, FoodsThatHangOrRunWithoutGameTimeNeverFade) {
  struct Case {
    const char* name;
    std::function<void(Food&)> setUp;
  };
  const Case cases[] = {
      {"hanging", [](Food& f) { f.isCentered = true; }},
      {"game time stopped", [](Food&) { CommonMgr::timeScale = 0; }},
  };
  for (const Case& c : cases) {
    Food& food = InCorner();
    c.setUp(food);
    // Four times the second a resting food needs, so a fade that was merely late would still be
    // caught.
    RunFor(4000);
    EXPECT_FALSE(food.isDied) << c.name;
    EXPECT_TRUE(food.gameObject().activeSelf()) << c.name;
    // Clears the corner for the next case. The time scale is static, so it must also go back to 1
    // or later cases would run with game time stopped.
    food.gameObject().SetActive(false);
    CommonMgr::timeScale = 1;
  }
}

TEST_F(FoodTest, AFoodThatKeepsMovingDoesNotFade) {
  Food& food = SpawnFood({0, 3}, &level.transform());
  RunFrames(1);
  // Without gravity the food keeps a steady 0.5 units/s, about 0.05 units between samples 0.1 s
  // apart.
  food.rb->SetGravityScale(0);
  food.rb->SetVelocity({0.5f, 0});
  RunFor(3000);
  EXPECT_FALSE(food.isDied) << "1.5 units in three seconds is not resting";
}

TEST_F(FoodTest, FadingTwiceHasTheEffectOfOnce) {
  Food& food = SpawnFood({0, 3}, &level.transform());
  RunFrames(2);
  food.rb->SetVelocity({3, 0});
  food.PlayDiedAnim();
  EXPECT_NEAR(food.rb->velocity().x, 1, 1e-4) << "speed divided by 3";
  RunFor(300);
  food.PlayDiedAnim();
  EXPECT_NEAR(food.rb->velocity().x, 1, 1e-4) << "not divided a second time";
  // 550 ms after the first call but only 250 ms after the second: had the second restarted the
  // fade, the food would still be active.
  RunFor(250);
  EXPECT_FALSE(food.gameObject().activeSelf()) << "the first call's 500 ms decide";
}

TEST_F(FoodTest, DestroyingTheLevelWhileAFoodFadesEndsTheFade) {
  Food& food = InCorner();
  RunFrames(1);
  food.PlayDiedAnim();
  // Ref turns false once its object is destroyed, whereas the plain reference would dangle.
  Ref<Food> handle = food;
  Object::Destroy(&level);
  // Longer than the 500 ms fade, so its remaining step would have come due by now.
  RunFor(1000);
  EXPECT_FALSE(handle) << "gone with the level; the fade did not resume on it";
}

TEST_F(FoodTest, OnlyFastCollisionsWithTheLevelGiveFeedback) {
  Sdk_VibrationMgr* haptics = Game::AddMgr<Sdk_VibrationMgr>(false);
  ASSERT_NE(haptics, nullptr);
  struct Case {
    const char* name;
    float height;  // above the floor's top, in units
    bool felt;
  };
  const Case cases[] = {
      {"slow: dropped from 0.2 (about 2 units/s)", 0.2f, false},
      {"slow: dropped from 0.25 (about 2.2 units/s)", 0.25f, false},
      {"fast: dropped from 1 (about 4.4 units/s)", 1.0f, true},
  };
  for (const Case& c : cases) {
    // For a height of 1 the food starts at y -2.6, for 0.2 at y -3.4.
    Food& food = SpawnFood({0, -3.8f + 0.2f + c.height}, &level.transform());
    RunFrames(1);
    food.col->SetBounciness(1);  // the speed is read after the contact is solved: a bouncing food keeps it
    haptics->Timer = 10;         // out of its cool-down
    RunFor(600);
    // A reading under 10 means that the timer was set back by a feedback during the drop.
    EXPECT_EQ(haptics->Timer < 10, c.felt) << c.name;
    food.gameObject().SetActive(false);
  }
}

}  // namespace
}  // namespace skewers::testing

// Skewers catching foods: piercing at the tip, sliding, stopping, the count label, the clear of
// a full skewer and the completion of an order, and the end of their waits when the skewer goes.
#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "core/AllEvent.h"
#include "gameplay/SpikeHelper.h"
#include "platform/system/Haptics.h"
#include "platform/tasks/Time.h"
#include "services/EHapticTypes.h"
#include "services/Sdk_VibrationMgr.h"

namespace skewers::testing {
namespace {

// Drops or places foods on a skewer of a freshly placed level and checks how the flags, counts,
// label text and velocities change over game time. Foods reach the skewer either by falling onto
// its tip, through LandOne and PierceOne, or by a direct OnSpike call where a test needs an exact
// speed. Event counters hear only fires that come after their creation, so a test makes them
// before the step it measures. Most waits are chosen to stop just before or just after a timed
// change of the skewer.
class SpikeTest : public GameplayTest {
 protected:
  SpikeTest() : level(PlaceLevel("levels/SkewerAndAnchor")), spike(SkewerOf(level)) { RunFrames(1); }

  /// Drops a food above the tip and waits until it rests on the skewer.
  Food& LandOne() {
    Food& food = DropAboveTip(spike, &level.transform());
    // Both flags are needed: isSpiked already holds while the food is still sliding, and isSpiking
    // drops only when it stops.
    EXPECT_TRUE(RunUntil([&] { return food.isSpiked && !food.isSpiking; })) << "the food comes to rest on the skewer";
    return food;
  }
  /// Drops a food above the tip and waits until it is pierced (a fourth food is cleared
  /// before it has slid down, so it is not waited for).
  Food& PierceOne() {
    Food& food = DropAboveTip(spike, &level.transform());
    EXPECT_TRUE(RunUntil([&] { return food.isSpiked; }, 1000)) << "the food is pierced";
    return food;
  }

  // Must stay declared before spike: members are initialised in declaration order, and SkewerOf
  // reads level.
  GameObject& level;
  Spike& spike;
};

TEST_F(SpikeTest, AFoodReleasedAboveTheTipIsPiercedSlidesAndStopsOnTheBottom) {
  auto landed = Count(AllEvent::SpikeFood);
  Food& food = DropAboveTip(spike, &level.transform());
  ASSERT_TRUE(RunUntil([&] { return food.isSpiked; }, 1000));
  EXPECT_EQ(landed->heard, 1);
  EXPECT_TRUE(food.isSpiking);
  EXPECT_EQ(food.spike(), &spike);
  EXPECT_EQ(food.transform().parent(), &spike.transform());
  EXPECT_EQ(food.gameObject().layer(), Food::kSpikedLayer);
  EXPECT_NEAR(food.transform().rotation(), 90, 1e-3);
  // Without gravity the food slides at the speed the piercing left it, instead of gathering more
  // on the way down.
  EXPECT_FLOAT_EQ(food.rb->gravityScale(), 0);
  EXPECT_EQ(spike.labelText(), "0/4") << "the label counts a landing one frame later";
  RunFrames(1);
  EXPECT_EQ(spike.labelText(), "1/4");

  // Sliding: the food follows the skewer straight down, across the shaft it now passes through.
  const float x = spike.transform().position().x;
  // The x check sits inside the predicate, so it is made at each poll of the slide and not just at
  // its end.
  ASSERT_TRUE(RunUntil([&] {
    EXPECT_NEAR(food.transform().position().x, x, 1e-3);
    return !food.isSpiking;
  }));
  EXPECT_EQ(food.rb->bodyType(), RigidbodyType2D::Static);
  // The resting centre is expected 0.3 above Bottom's position: 0.1 up to its top edge, then 0.2
  // from there to the food's centre.
  const float bottomTop = spike.transform().Find("Bottom")->position().y + 0.1f;
  EXPECT_NEAR(food.transform().position().y, bottomTop + 0.2f, 0.05f) << "resting on the bottom";
}

TEST_F(SpikeTest, ASecondFoodStopsOnTheFirst) {
  Food& first = LandOne();
  Food& second = LandOne();
  // Twice the 0.2 between a food's centre and the surface it rests on, so the two foods touch
  // without overlapping.
  EXPECT_NEAR(second.transform().position().y - first.transform().position().y, 0.4f, 0.05f);
  RunFrames(1);
  EXPECT_EQ(spike.labelText(), "2/4");
  ASSERT_EQ(spike.foodsInSpike.size(), 2u);
  EXPECT_EQ(spike.foodsInSpike[0].Get(), &first);
  EXPECT_EQ(spike.foodsInSpike[1].Get(), &second);
}

TEST_F(SpikeTest, AFoodTouchingAStillSlidingPiercedFoodDoesNotStop) {
  const Vector3 tip = spike.transform().Find("Tip")->position();
  Food& slow = SpawnFood({tip.x, tip.y - 0.6f}, &level.transform());
  // Starting two units to the side keeps this food away from the tip during the frame before
  // OnSpike is called by hand.
  Food& fast = SpawnFood({tip.x - 2, tip.y}, &level.transform());
  RunFrames(1);
  // The velocity has to be set before OnSpike, which divides the current speed by 2.2: 2.2 becomes
  // 1 here, and 6.6 becomes 3 for the fast food.
  slow.rb->SetVelocity({0, -2.2f});  // slides at 1
  slow.OnSpike(spike, {tip.x, tip.y - 0.6f}, 1);
  fast.rb->SetVelocity({0, -6.6f});  // slides at 3, catching up at once
  fast.OnSpike(spike, {tip.x, tip.y}, 1);
  EXPECT_NEAR(fast.rb->velocity().y, -3.0f, 1e-3);
  bool touchedWhileSliding = false;
  ASSERT_TRUE(RunUntil([&] {
    // The foods start 0.6 apart and close at 3 - 1 = 2 units a second, so the gap falls below 0.45
    // after about 0.075 s, provided the slow one is still sliding.
    if (slow.isSpiking && fast.transform().position().y - slow.transform().position().y < 0.45f)
      touchedWhileSliding = true;
    // Reads as an implication: once the fast food has stopped, the slow one must have stopped too.
    EXPECT_TRUE(fast.isSpiking || !slow.isSpiking) << "stopped on a food that was still sliding";
    return !fast.isSpiking;
  }));
  EXPECT_TRUE(touchedWhileSliding) << "the fast food caught up with the slow one before it rested";
}

TEST_F(SpikeTest, PiercingKeepsLessThanHalfTheSpeedAndBrakesOnlyAboveThree) {
  const Vector3 tip = spike.transform().Find("Tip")->position();
  Food& food = SpawnFood({tip.x - 2, tip.y}, &level.transform());
  RunFrames(1);
  food.rb->SetVelocity({0, -6});
  food.OnSpike(spike, {tip.x, tip.y}, 1);
  EXPECT_NEAR(food.rb->velocity().y, -6 / 2.2f, 1e-4) << "continues at about 2.73, below the brake";
  RunFrames(3);
  EXPECT_NEAR(food.rb->velocity().y, -6 / 2.2f, 1e-4);

  Food& faster = SpawnFood({tip.x - 2, tip.y}, &level.transform());
  RunFrames(1);
  faster.rb->SetVelocity({0, -11});
  faster.OnSpike(spike, {tip.x, tip.y + 0.5f}, 1);
  // Taken after OnSpike, so it is the reduced speed, 11 / 2.2 = 5. Braking for 100 ms removes
  // about 1, which leaves about 4, between the two bounds of 4.5 and 2.8.
  const float before = -faster.rb->velocity().y;
  RunFor(100);
  EXPECT_LT(-faster.rb->velocity().y, before - 0.5f) << "braked at 10 units/s²";
  EXPECT_GT(-faster.rb->velocity().y, 3.0f - 0.2f);
}

TEST_F(SpikeTest, TheFourthFoodThatCompletesNoOrderClearsTheSkewer) {
  auto full = Count(AllEvent::FullSpike);
  auto landed = Count(AllEvent::SpikeFood);
  std::vector<Food*> foods;
  for (int i = 0; i < 3; ++i) foods.push_back(&LandOne());
  foods.push_back(&PierceOne());
  EXPECT_EQ(landed->heard, 4);
  // Still open in the frame of the landing, because the skewer counts its foods one frame later.
  EXPECT_FALSE(spike.onClearLock);
  RunFrames(1);
  ASSERT_TRUE(spike.onClearLock) << "set one frame after the fourth landing";
  EXPECT_EQ(spike.labelText(), "4/4");

  // A food reaching the tip while the skewer clears is not pierced and not announced.
  Food& late = DropAboveTip(spike, &level.transform());
  RunFor(400);
  EXPECT_FALSE(late.isSpiked);
  EXPECT_EQ(landed->heard, 4);
  // Taken out of play so that it cannot reach the tip once the lock lifts and disturb the later
  // counts.
  late.gameObject().SetActive(false);

  // Brings the time since the lock to 700 ms, just short of the 750 ms clear; the 100 ms further
  // down pass it.
  RunFor(300);
  EXPECT_TRUE(foods[3]->gameObject().activeSelf()) << "the clear takes 750 ms";
  EXPECT_EQ(full->heard, 0);
  RunFor(100);
  for (Food* f : foods) EXPECT_FALSE(f->gameObject().activeSelf());
  EXPECT_TRUE(spike.foodsInSpike.empty());
  EXPECT_EQ(spike.labelText(), "0/4");
  EXPECT_EQ(full->heard, 1);
  EXPECT_TRUE(spike.onClearLock);

  // The lock outlives the clear by another 750 ms, so it ends about 1500 ms after it was set; this
  // wait reaches about 1550 ms.
  RunFor(750);
  EXPECT_FALSE(spike.onClearLock) << "750 ms after the clear the skewer accepts foods again";
  LandOne();
  EXPECT_EQ(landed->heard, 5);
}

TEST_F(SpikeTest, AFourthFoodThatCompletesAnOrderIsNotClearedAsFull) {
  auto full = Count(AllEvent::FullSpike);
  for (int i = 0; i < 3; ++i) LandOne();
  // The matching runs inside the landing's fire, before the skewer counts the fourth food.
  bus->SubAcion(counters.front().get(), [this] { if (spike.foodsInSpike.size() == 4) spike.OnCompleteOrder(); },
                AllEvent::SpikeFood);
  Food& fourth = DropAboveTip(spike, &level.transform());
  ASSERT_TRUE(RunUntil([&] { return fourth.isSpiked; }, 1000));
  EXPECT_TRUE(spike.onCompLock);
  EXPECT_TRUE(spike.foodsInSpike.empty()) << "taken off at once";
  RunFrames(1);
  // By the time the skewer counts, the match has already emptied the list, so the count does not
  // find four foods and no clear begins.
  EXPECT_FALSE(spike.onClearLock);
  // While the completed order is shown the tip catches nothing.
  auto landed = Count(AllEvent::SpikeFood);
  Food& late = DropAboveTip(spike, &level.transform());
  RunFor(400);
  EXPECT_FALSE(late.isSpiked);
  EXPECT_EQ(landed->heard, 0);
  late.gameObject().SetActive(false);
  // About 1400 ms have passed since the match after this wait, so the foods are still shown; the
  // next 150 ms carry the time past 1500.
  RunFor(1000);
  EXPECT_TRUE(fourth.gameObject().activeSelf());
  RunFor(150);
  EXPECT_FALSE(fourth.gameObject().activeSelf()) << "the foods go 1500 ms after the match";
  EXPECT_FALSE(spike.onCompLock);
  EXPECT_EQ(spike.labelText(), "0/4");
  EXPECT_EQ(full->heard, 0);
}

TEST_F(SpikeTest, ALandingIsFeltAsALightImpact) {
  Game::AddMgr<Sdk_VibrationMgr>(false);
  RunFor(200);  // past the cool-down of the manager's start
  // Drops earlier requests, so that the front entry below can only come from what happens after
  // this point.
  Haptics::ClearRequests();
  Food& food = DropAboveTip(spike, &level.transform());
  ASSERT_TRUE(RunUntil([&] { return food.isSpiked; }, 1000));
  const auto& requests = Haptics::Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().kind, static_cast<std::int32_t>(EHapticTypes::LightImpact));
  // The wait ends as soon as the food is seen pierced, so the current frame count is that of the
  // landing.
  EXPECT_EQ(requests.front().frame, Time::frameCount()) << "in the frame of the landing";
}

TEST_F(SpikeTest, FoodsThatArePiercedHangingOrDyingAreNeverCaught) {
  struct Case {
    const char* name;
    std::function<void(Food&)> mark;
  };
  const Case cases[] = {
      {"hanging", [](Food& f) { f.isCentered = true; }},
      {"dying", [](Food& f) { f.isDied = true; }},
  };
  auto landed = Count(AllEvent::SpikeFood);
  for (const Case& c : cases) {
    Food& food = DropAboveTip(spike, &level.transform());
    // Marked before any frame runs, so the food already carries its flag when it reaches the tip.
    c.mark(food);
    RunFor(500);
    EXPECT_FALSE(food.isSpiked) << c.name;
    food.gameObject().SetActive(false);
  }
  EXPECT_EQ(landed->heard, 0);
  // An unmarked food is caught right after, which shows that the flags, not a blocked skewer, kept
  // the others off. Waiting for it to rest covers its whole slide past the tip.
  LandOne();
  EXPECT_EQ(landed->heard, 1) << "a pierced food touching the tip again is not caught a second time";
  EXPECT_EQ(spike.foodsInSpike.size(), 1u);
}

TEST_F(SpikeTest, DestroyingTheLevelWhileTheSkewerWaitsEndsItsRoutines) {
  auto full = Count(AllEvent::FullSpike);
  for (int i = 0; i < 3; ++i) LandOne();
  PierceOne();
  RunFrames(1);
  ASSERT_TRUE(spike.onClearLock);
  // From here on spike refers to a destroyed object, so only the counter may be read. FullSpike
  // fires at the end of the 750 ms clear, and the 2000 ms wait would have let it through.
  Object::Destroy(&level);
  RunFor(2000);
  EXPECT_EQ(full->heard, 0) << "the clear ended with its skewer";
}

TEST_F(SpikeTest, DestroyingTheLevelWhileAnOrderIsShownEndsTheRoutine) {
  // Held as a Ref, which turns false when its object is destroyed; a plain reference could not be
  // tested after the level has gone.
  Ref<Food> food = LandOne();
  spike.OnCompleteOrder();
  ASSERT_TRUE(spike.onCompLock);
  Ref<Spike> handle = spike;
  Object::Destroy(&level);
  RunFor(2000);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(food) << "the shown foods went with the level; the routine did not resume on them";
}

TEST_F(SpikeTest, TheDirectionFollowsTheSkewerItsParentsAndItsMarker) {
  Transform& marker = *spike.direction.Get();
  auto expectDirection = [&](const char* when) {
    // The expected direction is worked out anew at each call as the unit vector from skewer to
    // marker, so a stale result from dir() would show up after a move.
    const Vector3 d = marker.position() - spike.transform().position();
    const Vector3 want = d / d.Length();
    const Vector3 got = spike.dir();
    EXPECT_NEAR(got.x, want.x, 1e-5) << when;
    EXPECT_NEAR(got.y, want.y, 1e-5) << when;
  };
  expectDirection("at rest");
  level.transform().SetLocalRotation(90);  // the level turned: every skewer in it turns
  expectDirection("after the level turned");
  EXPECT_NEAR(spike.dir().x, 1, 1e-5) << "a skewer pointing down points right once turned a quarter left";
  marker.SetLocalPosition(marker.localPosition() + Vector3{0.5f, 0, 0});
  expectDirection("after the marker moved");
  spike.transform().SetLocalRotation(spike.transform().localRotation() - 30);
  expectDirection("after the skewer turned");
  RunFrames(3);
  expectDirection("after some steps");

  GameObject& other = GameObject::Create("other marker");
  other.transform().SetPosition(spike.transform().position() + Vector3{0, 2, 0});
  spike.direction = other.transform();
  EXPECT_NEAR(spike.dir().y, 1, 1e-5) << "a new marker gives its own direction";
  // Destroyed at once rather than at a later frame, so the very next read already finds the marker
  // gone.
  Object::DestroyImmediate(&other);
  EXPECT_EQ(spike.dir().Length(), 0) << "a marker gone gives no direction";
  EXPECT_EQ(spike.dir().Length(), 0);
  // Exactly the two reads above; a count of two also shows that no earlier read in this test
  // logged the error.
  EXPECT_EQ(log.Count("direction is null"), 2) << "the error is logged at every read";
}

TEST_F(SpikeTest, ASkewerWithoutItsMarkerHasNoDirection) {
  // Establishes that the log holds no such error yet, so the one found at the end comes from the
  // read after the marker is cleared.
  ASSERT_FALSE(log.Contains("direction is null", LogLevel::Error));
  const Vector3 d = spike.dir();
  EXPECT_NEAR(d.y, -1, 1e-5);
  spike.direction = Ref<Transform>();
  const Vector3 none = spike.dir();
  EXPECT_EQ(none.Length(), 0);
  EXPECT_TRUE(log.Contains("direction is null", LogLevel::Error));
}

}  // namespace
}  // namespace skewers::testing

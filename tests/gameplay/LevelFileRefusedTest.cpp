// A level file with one wrong number never takes the game down: a number beyond what the
// engine can hold refuses the whole file with a message naming it, as a missing file would be;
// a number the file can hold but the physics cannot use leaves that body out, named. Either way
// the running level plays on.
#include <gtest/gtest.h>

#include <memory>

#include "LevelFixture.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/tasks/Task.h"

namespace skewers::testing {
namespace {

TEST_F(LevelTest, ALevelFileWithABodyBeyondFloatRangeIsRefusedWithItsMessageAndTheLevelPlaysOn) {
  Level& playing = StartLevel(0);
  RunFrames(1);

  EXPECT_EQ(Resources::Load<Template>("levels/FoodBeyondFloat"), nullptr);
  EXPECT_TRUE(log.Contains("Template error in levels/FoodBeyondFloat.json: Level/Food: 'position' must be a number "
                           "within float range, found number 1e+39",
                           LogLevel::Error));

  // The loader's own path: an asynchronous load that completes with nothing.
  bool done = false;
  std::shared_ptr<Template> loaded;
  [](bool& done, std::shared_ptr<Template>& out) -> Task<> {
    out = co_await Resources::LoadAsync<Template>("levels/FoodBeyondFloat");
    done = true;
  }(done, loaded);
  ASSERT_TRUE(RunUntil([&] { return done; }));
  EXPECT_EQ(loaded, nullptr);

  Spike& spike = *playing.spikeList[1].Get();
  Food& food = DropAboveTip(spike, &playing.transform());
  food.orderType = 2;
  ASSERT_TRUE(RunUntil([&] { return food.isSpiked && !food.isSpiking; })) << "the running level plays on";
}

TEST_F(LevelTest, ABodyTheFileCanHoldButThePhysicsCannotUseIsLeftOutNamedAndTheRestFalls) {
  GameObject& level = PlaceLevel("levels/FoodFarAway");
  EXPECT_TRUE(log.Contains("Rigidbody2D: the placement (1e+30, 2) at 0 degrees of 'Level/Food' is not finite or "
                           "beyond 1e+06 units",
                           LogLevel::Error));
  Transform* food = level.transform().Find("Food");
  Transform* crate = level.transform().Find("Crate");
  ASSERT_TRUE(food && crate);
  EXPECT_FALSE(food->gameObject().GetComponent<Rigidbody2D>()->hasBody());
  RunFor(1000);
  EXPECT_LT(crate->position().y, -3) << "the crate falls onto the floor";
  EXPECT_GT(crate->position().y, -4);
}

}  // namespace
}  // namespace skewers::testing

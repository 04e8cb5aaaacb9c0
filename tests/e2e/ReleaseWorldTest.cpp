// The autoplay player's release world ends a flight as soon as the food can no longer reach
// anything that could catch, move or push it: the flight ends where the whole flight would have
// ended, in levels with bumpers, portals, force areas and catch rings, for foods let go high and
// low, still, thrown up and spinning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoplay/Board.h"
#include "autoplay/ReleaseSim.h"
#include "e2e/GameFixture.h"
#include "gameplay/Food.h"
#include "gameplay/Level.h"

namespace skewers::testing {
namespace {

class ReleaseWorldReachTest : public GameTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReleaseWorldReachTest, AFlightEndedOutOfReachEndsWhereTheWholeFlightEnds) {
  Record().currentLevel = GetParam();
  Record().maxLevel = std::max(Record().maxLevel, GetParam());
  ASSERT_TRUE(TapButton("主菜单", "Start"));
  Level* level = nullptr;
  Board board;
  ASSERT_TRUE(RunUntil([&] {
    level = Game::GetMgr<LevelMgr>()->curLevel.Get();
    if (level) board = Board::Read(*level);
    return level && !board.hanging.empty();
  }, 20000)) << "no food hung in level " << GetParam();
  const Food& food = *board.hanging.front().food.Get();
  std::vector<bool> ropes = board.emptyRopes;
  ropes[static_cast<std::size_t>(board.hanging.front().rope)] = true;

  ReleaseSim sim;
  sim.Build(*level);
  const float step = ReleaseSim::StepSeconds();
  int flights = 0, shorter = 0;
  for (float x = -2.5f; x <= 2.51f; x += 1.25f)
    for (float y = -4; y <= 1.01f; y += 1)
      for (Vector2 v : {Vector2{0, 0}, Vector2{0, 7}, Vector2{2.5f, 5}, Vector2{-2.5f, 5}, Vector2{1.5f, -3}})
        for (float spin : {0.0f, 540.0f}) {
          FoodMotion from = FoodMotion::Of(food);
          from.position = {x, y};
          from.velocity = v;
          from.angularVelocity = spin;
          from.inside.clear();
          sim.followWholeFlights = false;
          const std::uint64_t start = sim.stepsRun();
          const Landing early = sim.Fly(food, from, ropes, step);
          const std::uint64_t earlySteps = sim.stepsRun() - start;
          sim.followWholeFlights = true;
          const Landing whole = sim.Fly(food, from, ropes, step);
          const std::uint64_t wholeSteps = sim.stepsRun() - start - earlySteps;
          EXPECT_TRUE(early.SamePlace(whole)) << "level " << GetParam() << ": let go at (" << x << ", " << y
                                              << ") with velocity (" << v.x << ", " << v.y << ") and spin " << spin;
          ++flights;
          if (earlySteps < wholeSteps) ++shorter;
        }
  EXPECT_EQ(flights, 300);
  // The rule is met often: foods let go low or still fall out of reach of every tip.
  EXPECT_GT(shorter, 30) << shorter << " of " << flights << " flights ended early";
}

// Bumpers, an enlarger and a force area; portals everywhere; the finale (catch ring, crossed
// paired portals, an enlarger, an electric bar and a force area).
INSTANTIATE_TEST_SUITE_P(Levels, ReleaseWorldReachTest, ::testing::Values(19, 27, 29),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace skewers::testing

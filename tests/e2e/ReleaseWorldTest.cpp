// The autoplay player's release world ends a flight as soon as the food can no longer reach
// anything that could catch, move or push it: the flight ends where the whole flight would have
// ended, in levels with bumpers, portals, force areas and catch rings, for foods let go high and
// low, still, thrown up and spinning. A plan's swing, followed on in pieces, is one swing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoplay/Board.h"
#include "autoplay/ReleasePlanner.h"
#include "autoplay/ReleaseSim.h"
#include "e2e/GameFixture.h"
#include "gameplay/Food.h"
#include "gameplay/FoodJoint.h"
#include "gameplay/Level.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsScene2D.h"

namespace skewers::testing {
namespace {

class ReleaseWorldTest : public GameTest {
 protected:
  /// Starts level `index` from the main menu as a player does, then runs until a food hangs
  /// (`level` and `board` then hold the level and what hangs in it); false when either fails.
  bool StartUntilAFoodHangs(int index) {
    Record().currentLevel = index;
    Record().maxLevel = std::max(Record().maxLevel, index);
    if (!TapButton("主菜单", "Start")) return false;
    return RunUntil([&] {
      level = Game::GetMgr<LevelMgr>()->curLevel.Get();
      if (level) board = Board::Read(*level);
      return level && !board.hanging.empty();
    }, 20000);
  }

  Level* level = nullptr;
  Board board;
};

class ReleaseWorldReachTest : public ReleaseWorldTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReleaseWorldReachTest, AFlightEndedOutOfReachEndsWhereTheWholeFlightEnds) {
  ASSERT_TRUE(StartUntilAFoodHangs(GetParam())) << "no food hung in level " << GetParam();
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

// A plan follows the swing only as far as its choices and the player's looks need, and on from
// where it got to when more is needed: one swing, with no jump where it was taken up again.
using ReleasePlanSwingTest = ReleaseWorldTest;

TEST_F(ReleasePlanSwingTest, APlanFollowsTheSwingOnInPiecesAsOneSwing) {
  ASSERT_TRUE(StartUntilAFoodHangs(2));  // one skewer under a rope that swings
  const Board::Hanging& h = board.hanging.front();
  ReleaseSim sim;
  sim.Build(*level);
  ReleasePlanner::Plan plan = ReleasePlanner::MakePlan(sim, *h.food.Get(), *level->foodJointList[static_cast<std::size_t>(h.rope)].Get(),
                                                       h.rope, board.emptyRopes, {}, Physics2D::defaultPhysicsScene().stepCount());
  ASSERT_EQ(plan.swing.size(), static_cast<std::size_t>(ReleasePlanner::kSwingSteps)) << "only the first piece at first";
  EXPECT_EQ(plan.steps.size(), static_cast<std::size_t>(ReleasePlanner::kHorizonSteps / ReleasePlanner::kCandidateEvery))
      << "every moment of the horizon may still be chosen";
  ReleasePlanner::Fly(sim, plan, 20);  // a moment past the first piece: the swing is followed on to it
  EXPECT_GE(plan.swing.size(), 42u);
  ASSERT_TRUE(ReleasePlanner::SwingTo(sim, plan, ReleasePlanner::kHorizonSteps));
  ASSERT_EQ(plan.swing.size(), static_cast<std::size_t>(ReleasePlanner::kHorizonSteps));
  float most = 0;
  for (std::size_t k = 1; k < plan.swing.size(); ++k)
    most = std::max(most, Vector2::Distance(plan.swing[k - 1].position, plan.swing[k].position));
  ASSERT_GT(most, 0) << "the food swings";
  for (std::size_t k = ReleasePlanner::kSwingSteps; k < plan.swing.size(); k += ReleasePlanner::kSwingSteps) {
    const float join = Vector2::Distance(plan.swing[k - 1].position, plan.swing[k].position);
    EXPECT_LE(join, most) << "no jump where the swing was taken up again after " << k << " steps";
    const float v = Vector2::Distance(plan.swing[k - 1].velocity, plan.swing[k].velocity);
    EXPECT_LT(v, 1.0f) << "nor in its speed, after " << k << " steps";
  }
}

// Bumpers, an enlarger and a force area; portals everywhere; the finale (catch ring, crossed
// paired portals, an enlarger, an electric bar and a force area).
INSTANTIATE_TEST_SUITE_P(Levels, ReleaseWorldReachTest, ::testing::Values(19, 27, 29),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace skewers::testing

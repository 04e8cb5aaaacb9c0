// What the autoplay player makes of a landing: the order of worth between completing an order,
// bringing a skewer closer to one, losing the food, spoiling a skewer and filling one up; locks
// of skewers, now and to come from foods still in the air; and the choice of a moment, which
// prefers one whose neighbours land alike and the sooner of two equal ones.
#include "autoplay/ReleasePlanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Harness.h"

namespace skewers {
namespace {

using Types = std::vector<std::int32_t>;

Board::Order Untimed(Types types) { return {0, std::move(types), -1, -1}; }
Board::Order Timed(Types types, float left, float need) { return {1, std::move(types), left, need}; }

Board BoardWith(std::vector<Types> skewers, std::vector<Board::Order> orders) {
  Board b;
  for (Types& t : skewers) b.skewers.push_back({std::move(t), false, 0});
  b.orders = std::move(orders);
  return b;
}

Landing On(int skewer, float seconds = 0.5f) { return {Landing::Kind::Skewer, skewer, seconds}; }

TEST(ReleasePlannerTest, LandingsAreWorthWhatTheyDoForTheOpenOrders) {
  const std::vector<Board::Order> orders = {Untimed({1, 2})};
  struct Case {
    const char* what;
    Types held;
    std::int32_t type;
  };
  // Best first: each case is worth less than the one before it.
  const std::vector<Case> cases = {
      {"completes the order", {1}, 2},
      {"completes it with one food too many", {1, 3}, 2},
      {"the first food of the order on an empty skewer", {}, 1},
      {"a food the order has no room for", {1}, 1},
      {"a food that fills the skewer with nothing completed", {3, 3, 3}, 4},
  };
  std::vector<float> worth;
  for (const Case& c : cases) worth.push_back(ReleasePlanner::SkewerValue(c.held, c.type, orders, {}));
  for (std::size_t i = 1; i < cases.size(); ++i) EXPECT_GT(worth[i - 1], worth[i]) << cases[i].what;

  Board board = BoardWith({{}}, orders);
  const float lost = ReleasePlanner::Value(1, Landing{}, 0, board, {});
  EXPECT_LT(lost, worth[2]) << "a useful landing beats losing the food";
  EXPECT_GT(lost, worth[3]) << "losing a food beats spoiling a skewer";
  EXPECT_GT(ReleasePlanner::Value(1, {Landing::Kind::Caught, 0, 0}, 0, board, {}), lost)
      << "a catch ring gives the food another chance";
}

TEST(ReleasePlannerTest, AnOrderRunningOutOfTimeComesFirst) {
  const std::vector<Board::Order> orders = {Untimed({1, 2}), Timed({3, 4}, 4, 40)};
  const float calm = ReleasePlanner::SkewerValue({1}, 2, orders, {});
  const float urgent = ReleasePlanner::SkewerValue({3}, 4, orders, {});
  EXPECT_GT(urgent, calm);
}

TEST(ReleasePlannerTest, ASecondStartOnAnOrderAnotherSkewerIsBuildingIsWorthLess) {
  const std::vector<Board::Order> orders = {Untimed({1, 2, 5})};
  EXPECT_LT(ReleasePlanner::SkewerValue({}, 2, orders, {{1}}), ReleasePlanner::SkewerValue({}, 2, orders, {}));
}

TEST(ReleasePlannerTest, ALockedSkewerTakesNothingUntilAMarginAfterItUnlocks) {
  Board board = BoardWith({{}}, {Untimed({1, 2})});
  board.skewers[0].locked = true;
  board.skewers[0].unlockIn = 0.5f;
  const float locked = ReleasePlanner::Value(1, On(0, 0.5f), 0, board, {});
  const float later = ReleasePlanner::Value(1, On(0, 0.5f), 0.3f, board, {});
  EXPECT_LT(locked, ReleasePlanner::Value(1, Landing{}, 0, board, {})) << "worse than losing it";
  EXPECT_GT(later, 0) << "arriving well after the unlock";
}

TEST(ReleasePlannerTest, AFoodInTheAirThatCompletesAnOrderLocksTheSkewerForTheNextOne) {
  Board board = BoardWith({{1}}, {Untimed({1, 2}), Untimed({3, 4})});
  board.now = 10;
  // Thrown half a second ago, landing in 0.2 s and completing {1, 2}.
  const std::vector<ReleasePlanner::Pending> pending = {{Ref<Food>(), 2, On(0, 0.7f), 9.5}};
  EXPECT_LT(ReleasePlanner::Value(3, On(0, 0.5f), 0, board, pending), 0) << "arrives while the completion shows";
  EXPECT_GT(ReleasePlanner::Value(3, On(0, 0.5f), 1.5f, board, pending), 15)
      << "after the lock the skewer is empty and the food starts {3, 4}";
  // Without the food in the air the skewer would hold {1, 3}: a start on {3, 4} with an extra food.
  EXPECT_LT(ReleasePlanner::Value(3, On(0, 0.5f), 0, board, {}), ReleasePlanner::Value(3, On(0, 0.5f), 1.5f, board, pending));
}

TEST(ReleasePlannerTest, TheChosenMomentHasNeighboursLandingAlikeAndComesSoonest) {
  Board board = BoardWith({{1}, {}}, {Untimed({1, 2})});
  ReleasePlanner::Plan plan;
  plan.type = 2;
  plan.baseStep = 100;
  // Moments 2, 4, …: one lone completing landing at 4, then a run of them at 10 … 16, the
  // same run again later at 30 … 36, and losses between.
  for (int k = 2; k <= 40; k += 2) {
    plan.steps.push_back(k);
    const bool run = (k >= 10 && k <= 16) || (k >= 30 && k <= 36);
    plan.landings.push_back(run || k == 4 ? On(0) : Landing{});
  }
  const ReleasePlanner::Choice choice = ReleasePlanner::Choose(plan, board, {}, 100);
  ASSERT_GE(choice.candidate, 0);
  const int step = plan.steps[static_cast<std::size_t>(choice.candidate)];
  EXPECT_GE(step, 12) << "inside the run, not at its edge nor at the lone moment";
  EXPECT_LE(step, 14) << "the first run, not the later one";
  EXPECT_TRUE(choice.landing.SamePlace(On(0)));

  // Moments already past (the world has stepped beyond them) are not chosen.
  const ReleasePlanner::Choice late = ReleasePlanner::Choose(plan, board, {}, 100 + 20);
  ASSERT_GE(late.candidate, 0);
  EXPECT_GE(plan.steps[static_cast<std::size_t>(late.candidate)], 32);
  EXPECT_LT(ReleasePlanner::Choose(plan, board, {}, 100 + 40).candidate, 0) << "nothing left";
}

}  // namespace
}  // namespace skewers

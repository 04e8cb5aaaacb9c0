// What the autoplay player makes of a landing: the order of worth between completing an order,
// bringing a skewer closer to one, losing the food, spoiling a skewer and filling one up; locks
// of skewers, now and to come from foods still in the air; and the choice of a moment, which
// prefers one whose neighbours land alike and the sooner of two equal ones. A choice flies only
// the moments it needs, never one twice, and chooses as if it had flown them all; a plan is
// dropped as soon as what its flights depend on changes.
#include "autoplay/ReleasePlanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/flow/CommonMgr.h"
#include "platform/physics/Physics2D.h"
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


/// Boards that give the worth of a landing many shapes: free and locked skewers, foods in the air
/// that lock a skewer or only add to it, timed and untimed orders, skewers near full.
std::vector<std::pair<const char*, Board>> ManyBoards() {
  std::vector<std::pair<const char*, Board>> boards;
  boards.emplace_back("empty skewers, one order", BoardWith({{}, {}}, {Untimed({1, 2})}));
  boards.emplace_back("no orders shown", BoardWith({{}, {1}}, {}));
  Board locked = BoardWith({{1}, {}}, {Untimed({1, 2}), Timed({3, 4}, 6, 30)});
  locked.skewers[0].locked = true;
  locked.skewers[0].unlockIn = 0.4f;
  boards.emplace_back("a locked skewer", locked);
  boards.emplace_back("near full skewers", BoardWith({{1, 3, 3}, {2, 2, 4}, {}}, {Untimed({1, 2, 3}), Untimed({4, 4})}));
  boards.emplace_back("urgent orders", BoardWith({{3}, {1}}, {Timed({1, 2}, 2, 40), Timed({3, 4}, 35, 40)}));
  for (auto& [what, b] : boards) b.now = 10;
  return boards;
}

/// Foods in the air for the boards above: one completing {1, 2} on skewer 0 soon (it locks the
/// skewer), one adding to skewer 1 later.
std::vector<ReleasePlanner::Pending> InTheAir() {
  return {{Ref<Food>(), 2, On(0, 0.8f), 9.6}, {Ref<Food>(), 3, On(1, 1.0f), 10.1}};
}

TEST(ReleasePlannerTest, TheBestValueIsTheMostAnyLandingIsWorthAtAnyTime) {
  for (const auto& [what, board] : ManyBoards()) {
    for (const std::vector<ReleasePlanner::Pending>& pending : {std::vector<ReleasePlanner::Pending>{}, InTheAir()}) {
      for (std::int32_t type = 1; type <= 4; ++type) {
        const float bound = ReleasePlanner::BestValue(type, board, pending, false);
        float most = ReleasePlanner::Value(type, Landing{}, 0, board, pending);
        for (std::size_t s = 0; s < board.skewers.size(); ++s)
          for (int ms = 0; ms <= 6000; ms += 5)
            for (float releaseIn : {0.0f, 0.7f}) {
              const float v = ReleasePlanner::Value(type, On(static_cast<int>(s), static_cast<float>(ms) / 1000), releaseIn,
                                                    board, pending);
              EXPECT_LE(v, bound) << what << ", type " << type << ", skewer " << s << ", arriving at " << ms << " ms";
              most = std::max(most, v);
            }
        // Not just a bound: a bound above every landing would leave every moment to be flown.
        EXPECT_FLOAT_EQ(bound, most) << what << ", type " << type << (pending.empty() ? "" : ", foods in the air");
        EXPECT_GE(ReleasePlanner::BestValue(type, board, pending, true),
                  ReleasePlanner::Value(type, {Landing::Kind::Caught, 0, 0}, 0, board, pending))
            << what << ": a catch ring counts where one may take the food";
      }
    }
  }
}

/// A plan of `n` moments whose landings come in runs, drawn by `random`, all flown.
ReleasePlanner::Plan RandomPlan(std::mt19937& random, int n, std::int32_t type, int skewers) {
  ReleasePlanner::Plan plan;
  plan.type = type;
  plan.baseStep = 1000;
  std::uniform_int_distribution<int> place(-2, skewers - 1), run(1, 9);
  Landing l;
  int left = 0;
  for (int i = 0; i < n; ++i) {
    if (left-- <= 0) {
      const int p = place(random);
      l = p >= 0 ? On(p, 0.3f + 0.01f * static_cast<float>(i % 37)) : p == -1 ? Landing{} : Landing{Landing::Kind::Caught, 0, 0};
      left = run(random);
    }
    plan.steps.push_back(ReleasePlanner::kCandidateEvery * (i + 1));
    plan.landings.push_back(l);
  }
  return plan;
}

TEST(ReleasePlannerTest, AChoiceFromTheMomentsItFliesIsTheBestOfThemAll) {
  std::mt19937 random(7);
  int compared = 0;
  for (const auto& [what, board] : ManyBoards()) {
    for (int round = 0; round < 40; ++round) {
      const std::vector<ReleasePlanner::Pending> pending = round % 2 ? InTheAir() : std::vector<ReleasePlanner::Pending>{};
      const auto type = static_cast<std::int32_t>(1 + round % 4);
      ReleasePlanner::Plan full = RandomPlan(random, 75, type, static_cast<int>(board.skewers.size()));
      const std::uint64_t now = full.baseStep + static_cast<std::uint64_t>(round % 7) * 3;
      // Every moment scored: the first of the best.
      auto known = [&](int i) { return full.landings[static_cast<std::size_t>(i)]; };
      int best = -1;
      float bestScore = 0;
      for (int i = 0; i < static_cast<int>(full.steps.size()); ++i) {
        if (full.baseStep + static_cast<std::uint64_t>(full.steps[static_cast<std::size_t>(i)]) <= now) continue;
        const float score = ReleasePlanner::Score(full, i, known, board, pending, now);
        if (best < 0 || score > bestScore) best = i, bestScore = score;
      }
      ReleasePlanner::Plan lazy = full;
      lazy.flown.assign(lazy.steps.size(), false);
      std::fill(lazy.landings.begin(), lazy.landings.end(), Landing{Landing::Kind::Skewer, 99, 0});
      const bool caught = std::any_of(full.landings.begin(), full.landings.end(),
                                      [](const Landing& l) { return l.kind == Landing::Kind::Caught; });
      const ReleasePlanner::Choice chosen = ReleasePlanner::Choose(
          lazy, [&](const ReleasePlanner::Plan&, int i) { return known(i); }, caught, board, pending, now);
      ASSERT_EQ(chosen.candidate, best) << what << ", round " << round;
      EXPECT_FLOAT_EQ(chosen.score, bestScore) << what << ", round " << round;
      EXPECT_EQ(ReleasePlanner::Choose(full, board, pending, now).candidate, best) << what << ", round " << round;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 200);
}

TEST(ReleasePlannerTest, AChoiceFliesOnlyTheMomentsItNeedsAndFliesMoreWhenTheBoardChanges) {
  // Moments 4 … 12 complete {1, 2} on skewer 0; moments 60 … 70 land on skewer 1; the rest is lost.
  ReleasePlanner::Plan plan;
  plan.type = 2;
  plan.baseStep = 500;
  for (int i = 0; i < 75; ++i) {
    plan.steps.push_back(ReleasePlanner::kCandidateEvery * (i + 1));
    plan.landings.push_back(Landing{Landing::Kind::Skewer, 99, 0});
  }
  plan.flown.assign(plan.steps.size(), false);
  std::vector<int> flown;
  auto fly = [&](const ReleasePlanner::Plan&, int i) {
    flown.push_back(i);
    if (i >= 4 && i <= 12) return On(0);
    if (i >= 60 && i <= 70) return On(1);
    return Landing{};
  };
  Board board = BoardWith({{1}, {}}, {Untimed({1, 2})});
  const ReleasePlanner::Choice first = ReleasePlanner::Choose(plan, fly, false, board, {}, plan.baseStep);
  ASSERT_GE(first.candidate, 4);
  EXPECT_LE(first.candidate, 12);
  EXPECT_TRUE(first.landing.SamePlace(On(0)));
  EXPECT_LT(flown.size(), 20u) << "the moments after a sure completion cannot win and are not flown";
  std::vector<int> once = flown;
  std::sort(once.begin(), once.end());
  EXPECT_EQ(std::unique(once.begin(), once.end()), once.end()) << "no moment is flown twice";

  const std::size_t before = flown.size();
  EXPECT_EQ(ReleasePlanner::Choose(plan, fly, false, board, {}, plan.baseStep + 1).candidate, first.candidate);
  EXPECT_EQ(flown.size(), before) << "the same board needs no new flight";

  // Skewer 0 has completed the order and is locked for a while; a new order wants this food on
  // an empty skewer: only the late moments onto skewer 1 serve it now, and they are flown.
  board = BoardWith({{}, {}}, {Untimed({2, 5})});
  board.skewers[0].locked = true;
  board.skewers[0].unlockIn = 5;
  const ReleasePlanner::Choice later = ReleasePlanner::Choose(plan, fly, false, board, {}, plan.baseStep + 2);
  ASSERT_GE(later.candidate, 60);
  EXPECT_LE(later.candidate, 70);
  EXPECT_TRUE(later.landing.SamePlace(On(1)));
  EXPECT_GT(flown.size(), before);
  once = flown;
  std::sort(once.begin(), once.end());
  EXPECT_EQ(std::unique(once.begin(), once.end()), once.end()) << "no moment is flown twice";
}

class ReleasePlanHoldsTest : public skewers::testing::EngineTest {
 protected:
  ~ReleasePlanHoldsTest() override {
    CommonMgr::physicalScale = 1;
    Physics2D::SetAutoSimulation(true);
  }
};

TEST_F(ReleasePlanHoldsTest, APlanIsDroppedWhenWhatItsFlightsDependOnChanges) {
  // The game steps the world itself, as in play.
  Physics2D::SetAutoSimulation(false);
  ReleasePlanner::Plan plan;
  plan.rope = 1;
  plan.baseStep = 200;
  plan.emptyRopes = {false, false, true};
  plan.stepSeconds = ReleaseSim::StepSeconds();
  for (int k = 1; k <= ReleasePlanner::kHorizonSteps; ++k) {
    FoodMotion m;
    m.position = {0.01f * static_cast<float>(k), -1};
    plan.swing.push_back(m);
  }
  const Vector2 on = {0.10f, -1};  // where the swing has it after 10 steps
  struct Case {
    const char* what;
    int rope;
    std::vector<bool> empty;
    Vector2 at;
    std::uint64_t step;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"nothing changed", 1, {false, false, true}, on, 210, true},
      {"a little off the swing", 1, {false, false, true}, on + Vector2{0, 0.03f}, 210, true},
      {"strayed from the swing", 1, {false, false, true}, on + Vector2{0, 0.1f}, 210, false},
      {"another food let go: its rope is empty", 1, {true, false, true}, on, 210, false},
      {"a food caught on the empty rope", 1, {false, false, false}, on, 210, false},
      {"hanging on another rope", 2, {false, false, true}, on, 210, false},
      {"the swing looked ahead no further", 1, {false, false, true}, {1.45f, -1}, 345, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReleasePlanner::Holds(plan, c.rope, c.empty, c.at, c.step), c.holds) << c.what;
  CommonMgr::physicalScale = 0.5f;  // the game's physics slowed (a result screen)
  EXPECT_FALSE(ReleasePlanner::Holds(plan, 1, {false, false, true}, on, 210)) << "the step is shorter now";
}

}  // namespace
}  // namespace skewers

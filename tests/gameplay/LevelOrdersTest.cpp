// Orders of a running level: showing them, their timers, matching skewers against them, the
// win and loss with the stars, revives, the wanted food types and the test controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "LevelFixture.h"
#include "gameplay/OrderIntPair.h"
#include "platform/physics/Physics2D.h"

namespace skewers::testing {
namespace {

using Types = std::vector<std::int32_t>;

// The recorders subscribe before StartLevel because Init fires its first UpdateOrder inside that
// call. The sort is ascending on the time limit, and an untimed order holds -1, so the level's 20,
// 10, -1 becomes -1, 10, 20.
TEST_F(LevelTest, InitSortsTheOrdersByTimeLimitAndShowsTheFirstAFrameLater) {
  auto updates = Count(AllEvent::UpdateOrder);
  auto shown = Record(AllEvent::NewOrder);
  Level& level = StartLevel(1);  // orders [2, 1, 0]: 20 s, 10 s, untimed
  ASSERT_EQ(level.orderCfgArr.size(), 3u);
  EXPECT_EQ(level.orderCfgArr[0].typeArr, (Types{1, 2})) << "untimed first";
  EXPECT_EQ(level.orderCfgArr[1].typeArr, (Types{2, 2}));
  EXPECT_EQ(level.orderCfgArr[2].typeArr, (Types{3}));
  EXPECT_EQ(level.orderTimerArr, (std::vector<float>{-1, 10, 20}));
  // These are positions in the sorted orderCfgArr, not food types; the Types alias only happens to
  // have the same element type.
  EXPECT_EQ(level.curOrderCfgArr, (Types{0}));
  EXPECT_EQ(level.curShowedOrderIndex, 1);
  EXPECT_EQ(level.ana_CompOrder, 1);
  // States gives one letter per order in sorted order: '-' not shown yet, 'o' open, 'c' completed,
  // 'f' failed.
  EXPECT_EQ(States(level), "o--");
  EXPECT_EQ(updates->heard, 1) << "Init's own update comes before the first order's events";
  EXPECT_TRUE(shown->heard.empty());
  RunFrames(1);
  EXPECT_EQ(updates->heard, 2);
  // The order is already in curOrderCfgArr when StartLevel returns, but its NewOrder event follows
  // a frame later. Code listening for the event therefore lags the list by one frame.
  EXPECT_EQ(shown->heard, (Types{0}));
  EXPECT_EQ(level.allShowedOrderList.size(), 4u) << "[1, 2, 1, 2]";
}

// The sort has to be stable: with four limits of -1 there is nothing to compare, so the positions
// must stay 0, 3, 4, 0 as the level lists them.
TEST_F(LevelTest, EqualTimeLimitsKeepTheLevelsOrderAndTheLevelSetsItsGravity) {
  Level& level = StartLevel(3);  // [0, 3, 4, 0]: all untimed
  ASSERT_EQ(level.orderCfgArr.size(), 4u);
  EXPECT_EQ(level.orderCfgArr[1].typeArr, (Types{1, 2, 2}));
  EXPECT_EQ(level.orderCfgArr[2].typeArr, (Types{2, 3}));
  EXPECT_FLOAT_EQ(Physics2D::gravity().y, -9.81f);
  // Gravity is one global value, so starting another level overwrites what the level before it
  // set.
  StartLevel(4);
  EXPECT_FLOAT_EQ(Physics2D::gravity().y, -4.0f);
}

// A missing order costs only its own entry: [0, 9] leaves one order. A missing level record leaves
// the list empty, and the frames that follow must cope with having nothing to show, time or win.
TEST_F(LevelTest, ABrokenLevelIndexOrOrderPositionIsNamedAndSkipped) {
  Level& level = StartLevel(5);  // [0, 9]
  EXPECT_TRUE(log.Contains("names order 9, which is not in the order table", LogLevel::Error));
  EXPECT_EQ(level.orderCfgArr.size(), 1u);
  log.Clear();
  Level& none = StartLevel(42);
  EXPECT_TRUE(log.Contains("no level record at index 42", LogLevel::Error));
  EXPECT_TRUE(none.orderCfgArr.empty());
  RunFrames(2);  // and the level runs on without orders
}

// Only game time counts towards the interval: 4.9 s run, 10 s pass paused, then 0.2 s more make
// 5.1 s and bring the second order.
TEST_F(LevelTest, NewOrdersComeAfterTheIntervalAtMostThreeAndNeverWhilePaused) {
  Level& level = StartLevel(3);  // four untimed orders, interval 5 s
  RunFor(4900);
  EXPECT_EQ(level.curOrderCfgArr.size(), 1u);
  CommonMgr::timeScale = 0;
  RunFor(10000);
  EXPECT_EQ(level.curOrderCfgArr.size(), 1u) << "the cadence stands while paused";
  CommonMgr::timeScale = 1;
  RunFor(200);
  EXPECT_EQ(level.curOrderCfgArr.size(), 2u);
  RunFor(5100);
  EXPECT_EQ(level.curOrderCfgArr.size(), 3u);
  RunFor(20000);
  EXPECT_EQ(level.curOrderCfgArr, (Types{0, 1, 2})) << "never a fourth";
  // The cadence checks the limit of three before it asks for an order, so the refusal message
  // stays out of the log. The message does appear when a completion asks, as
  // ACompletionThatWouldShowAFourthOrderIsRefused shows.
  EXPECT_FALSE(log.Contains("超过数量", LogLevel::Error)) << "the cadence does not even ask";
}

TEST_F(LevelTest, CompletingEveryShownOrderShowsTheNextAtOnce) {
  Level& level = StartLevel(3);
  RunFrames(1);
  // Recording starts after the first frame so that the first order's own NewOrder event is not in
  // the list.
  auto shown = Record(AllEvent::NewOrder);
  Put(level, 0, {1, 2});
  EXPECT_EQ(States(level), "co--");
  RunFrames(1);
  EXPECT_EQ(shown->heard, (Types{1}));
  // The timer was set back to 0 before this frame added its 1/60 s. Without the reset the next
  // order would come early, by the time already waited for the one just shown.
  EXPECT_FLOAT_EQ(level.addTimer, 0.0f + 1.0f / 60) << "the cadence starts again";
}

TEST_F(LevelTest, ATimedOrderFailingLosesTheLevelInThatFrame) {
  Level& level = StartLevel(1);  // untimed, 10 s, 20 s
  auto timeouts = Record(AllEvent::TimeoutOrder);
  auto lost = Count(AllEvent::Lose);
  // An order's limit runs from the moment it is shown, not from the level start. The 10 s order
  // appears at about 5 s and so expires at about 15 s: 5.2 + 9.7 = 14.9 s is just before that, and
  // the 500 ms allowed below reach past it.
  RunFor(5200);
  ASSERT_EQ(States(level), "oo-");
  RunFor(9700);
  EXPECT_EQ(lost->heard, 0);
  EXPECT_GT(level.orderTimerArr[1], 0);
  EXPECT_TRUE(RunUntil([&] { return lost->heard > 0; }, 500));
  EXPECT_EQ(lost->heard, 1);
  EXPECT_EQ(timeouts->heard, (Types{1}));
  EXPECT_EQ(States(level), "ofo") << "the third order came at 10 s and is still open";
  // The timer is clamped to exactly 0 on expiry, and a revive builds on this: 0 + 45 gives a full
  // 45 s.
  EXPECT_EQ(level.orderTimerArr[1], 0);
  EXPECT_EQ(level.orderTimerArr[0], -1) << "untimed orders never run";
  EXPECT_EQ(level.notCompleted, 1);
  // The open orders are [1, 2] and [3], which gives the distinct types 1, 2, 3 followed by their
  // foods 1, 2, 3. Order [2, 2] would have added two more 2s.
  EXPECT_EQ(level.allShowedOrderList, (Types{1, 2, 3, 1, 2, 3})) << "rebuilt without the failed order";
}

TEST_F(LevelTest, PausingStopsTheTimersButNotTheWaitBeforeTheWin) {
  Level& level = StartLevel(0);  // one untimed order [1, 2]
  RunFrames(1);
  auto won = Count(AllEvent::Win);
  Put(level, 1, {2, 1});  // the other landing order still completes it
  EXPECT_EQ(States(level), "c");
  CommonMgr::timeScale = 0;  // the flow pauses the game at once; the win still comes
  // At 60 frames a second, 120 frames are exactly 2000 ms. The win also waits one frame first, so
  // it is still due here and arrives within the next two frames.
  RunFrames(1 + 119);
  EXPECT_EQ(won->heard, 0) << "not before 2000 ms plus a frame";
  RunFrames(2);
  EXPECT_EQ(won->heard, 1);
  EXPECT_EQ(common->starCount, 3);
}

TEST_F(LevelTest, TimersStandWhilePaused) {
  Level& level = StartLevel(1);
  // The 10 s order has been open for about 0.2 s, so its timer is running when the pause begins.
  // The 30 s that follow would use up its limit and also bring the third order if either clock
  // ignored timeScale.
  RunFor(5200);
  const float before = level.orderTimerArr[1];
  CommonMgr::timeScale = 0;
  RunFor(30000);
  EXPECT_FLOAT_EQ(level.orderTimerArr[1], before);
  EXPECT_EQ(States(level), "oo-");
}

// ---- matching -------------------------------------------------------------------------------

struct MatchCase {
  const char* what;
  std::vector<std::vector<std::int32_t>> skewers;  // foods put on skewers 0, 1, 2, in this order
  const char* states;                              // of level 2's orders [1, 2, 2] and [2, 3]
  // Expected notPairZero, notPairOne and notPairTwo: how many completing skewers held no, one or
  // two foods beyond their order. A case that completes nothing expects three zeros.
  int zero, one, two;
};

class MatchingTest : public LevelTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(MatchingTest, SkewersCompleteWhatTheyHoldWhole) {
  const MatchCase& c = GetParam();
  Level& level = StartLevel(2);
  // The second order is shown after 5 s, and both must be open before any food lands, or a skewer
  // could only be matched against the first.
  RunFor(5200);
  ASSERT_EQ(States(level), "oo");
  // Foods land one at a time and every landing runs the matching. With {3, 3, 2} the two 3s
  // complete nothing, then the 2 completes [2, 3] with one 3 left over, which counts in
  // notPairOne.
  for (std::size_t s = 0; s < c.skewers.size(); ++s)
    for (std::int32_t type : c.skewers[s]) Put(level, s, {type});
  RunFrames(2);
  EXPECT_EQ(States(level), c.states) << c.what;
  EXPECT_EQ(level.notPairZero, c.zero) << c.what;
  EXPECT_EQ(level.notPairOne, c.one) << c.what;
  EXPECT_EQ(level.notPairTwo, c.two) << c.what;
}

// In a new case the extra foods must land before the completing one. {2, 3, 3} would complete [2,
// 3] at its second food and empty the skewer, so the last 3 would start a new skewer instead of
// counting as extra.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchingTest,
    ::testing::Values(MatchCase{"exactly the order", {{1, 2, 2}}, "co", 1, 0, 0},
                      MatchCase{"in another landing order", {{2, 1, 2}}, "co", 1, 0, 0},
                      MatchCase{"one extra food", {{}, {3, 3, 2}}, "oc", 0, 1, 0},
                      MatchCase{"two extra foods", {{}, {}, {1, 1, 2, 3}}, "oc", 0, 0, 1},
                      MatchCase{"a repeated type needs that many", {{1, 2}}, "oo", 0, 0, 0},
                      MatchCase{"an order spread over two skewers", {{1, 2}, {2}}, "oo", 0, 0, 0},
                      MatchCase{"two skewers, two orders", {{2, 3}, {2, 1, 2}}, "cc", 2, 0, 0}));

TEST_F(LevelTest, AMatchEmptiesTheSkewerAtOnceAndFiresTheCompletionEvents) {
  Level& level = StartLevel(2);
  RunFor(5200);
  std::vector<std::string> order;
  // The object's address only serves as the subscriber key shared by the three handlers, so that a
  // single UnSubAll can remove them together.
  auto done = std::make_shared<IndexRecorder>();
  bus->SubAcion(done.get(), [&] { order.push_back("done"); }, AllEvent::CompleteOneOrder);
  bus->SubAcion(done.get(), [&] { order.push_back("update"); }, AllEvent::UpdateOrder);
  bus->Sub<std::int32_t>(done.get(), [&](std::int32_t i) { order.push_back("done " + std::to_string(i)); },
                         AllEvent::CompleteOneOrder);
  Spike& middle = *level.spikeList[1].Get();
  Put(level, 1, {2, 3});
  EXPECT_TRUE(middle.foodsInSpike.empty());
  EXPECT_TRUE(middle.onCompLock);
  // The completion fires the plain CompleteOneOrder first, then UpdateOrder, then CompleteOneOrder
  // with the order's index. The handlers run inside Put, so no frame is needed before checking.
  EXPECT_EQ(order, (std::vector<std::string>{"done", "update", "done 1"}));
  EXPECT_EQ(level.completed, 1);
  EXPECT_TRUE(log.Contains("匹配到了 ： 2 :1 - 1"));
  EXPECT_TRUE(log.Contains("rate : 2 : 2"));
  // Only [1, 2, 2] is still open: its distinct types 1, 2, then its foods 1, 2, 2.
  EXPECT_EQ(level.allShowedOrderList, (Types{1, 2, 1, 2, 2}));
  // The handlers capture the local vector by reference, so they must leave the bus before the test
  // returns.
  bus->UnSubAll(done.get());
}

TEST_F(LevelTest, ASkewerHoldingTwoOpenOrdersServesTheOlderOnly) {
  Level& level = StartLevel(3);  // [1, 2], [1, 2, 2], ...
  RunFor(5200);
  ASSERT_EQ(States(level), "oo--");
  // Two 2s complete neither [1, 2] nor [1, 2, 2], since both still need a 1. The 1 that lands next
  // makes the skewer hold both orders whole at the same time.
  Put(level, 2, {2, 2});
  EXPECT_EQ(States(level), "oo--");
  Put(level, 2, {1});
  // The older order wins even though the foods fit [1, 2, 2] exactly. The match empties the
  // skewer, extra food included, so nothing is left to serve the second order.
  EXPECT_EQ(States(level), "co--");
  EXPECT_EQ(level.notPairOne, 1) << "the second 2 was one food beyond [1, 2]";
  EXPECT_TRUE(level.spikeList[2]->foodsInSpike.empty());
}

TEST_F(LevelTest, TheSkewerListFollowsTheHierarchyAndLeavesInactiveSkewersOut) {
  Level& level = StartLevel(0);
  ASSERT_EQ(level.spikeList.size(), 3u);
  EXPECT_EQ(level.spikeList[0]->transform().parent()->gameObject().name(), "Skewer (1)");
  EXPECT_EQ(level.spikeList[1]->transform().parent()->gameObject().name(), "Skewer (2)");
  EXPECT_EQ(level.spikeList[2]->transform().parent()->gameObject().name(), "Skewer (3)");
  // Skewer 2 is filled before skewer 0 to show that spikeOrdersArr goes by position in spikeList,
  // not by landing time. An empty skewer keeps its place as an empty list, so the indices of both
  // lists agree.
  Put(level, 2, {1});
  Put(level, 0, {2, 2});
  EXPECT_EQ(level.spikeOrdersArr(), (std::vector<Types>{{2, 2}, {}, {1}}));
}

// ---- the win and the stars ------------------------------------------------------------------

struct StarCase {
  const char* what;
  std::vector<std::int32_t> first, second;  // skewers completing [1, 2, 2], then [2, 3]
  int stars;
};

class StarsTest : public LevelTest, public ::testing::WithParamInterface<StarCase> {};

// Each extra food costs one star, summed over the completing skewers: one skewer with two extras
// and another with one give 3 - 2 - 1 = 0.
TEST_P(StarsTest, ExtraFoodsCostStars) {
  const StarCase& c = GetParam();
  Level& level = StartLevel(2);
  RunFor(5200);
  auto won = Count(AllEvent::Win);
  for (std::int32_t t : c.first) Put(level, 0, {t});
  RunFrames(1);
  for (std::int32_t t : c.second) Put(level, 1, {t});
  // The win comes one frame plus 2000 ms after the last completion; the stars are read only after
  // that.
  RunFor(2100);
  ASSERT_EQ(won->heard, 1) << c.what;
  EXPECT_EQ(common->starCount, c.stars) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, StarsTest,
                         ::testing::Values(StarCase{"two perfect skewers", {1, 2, 2}, {2, 3}, 3},
                                           StarCase{"one extra food", {1, 2, 2}, {4, 2, 3}, 2},
                                           StarCase{"two skewers with one extra", {5, 1, 2, 2}, {4, 2, 3}, 1},
                                           StarCase{"one skewer with two extra", {1, 2, 2}, {4, 2, 5, 3}, 1},
                                           StarCase{"two and one extra", {4, 1, 2, 2}, {5, 4, 2, 3}, 0}));

TEST_F(LevelTest, ALostLevelIsNotWonByAFoodLandingAfterTheLoss) {
  Level& level = StartLevel(1);  // [1, 2] untimed, [2, 2] 10 s, [3] 20 s
  auto won = Count(AllEvent::Win);
  auto lost = Count(AllEvent::Lose);
  RunFor(10200);
  // The third order is completed first, so once the second fails the first is the only open one.
  // That makes the late food below the landing that closes the last open order.
  Put(level, 2, {3});
  ASSERT_EQ(States(level), "ooc");
  // The 10 s order was shown at about 5 s and fails at about 15 s. From 10.2 s that is some 4.8 s
  // away, inside the 6000 ms allowed.
  ASSERT_TRUE(RunUntil([&] { return lost->heard == 1; }, 6000));
  ASSERT_EQ(States(level), "ofc");
  // A food still falling when the level was lost lands and completes the last open order.
  Put(level, 0, {2, 1});
  EXPECT_EQ(States(level), "cfc");
  RunFor(2100);
  EXPECT_EQ(won->heard, 0) << "no order is open any more, but the level is lost, not won";

  // A revive reopens the failed order; completing it wins, with the stars of a clean run.
  bus->FireAction(AllEvent::Evt_Revive);
  Put(level, 1, {2, 2});
  RunFor(2100);
  EXPECT_EQ(won->heard, 1);
  EXPECT_EQ(common->starCount, 3);
}

TEST_F(LevelTest, ThreePerfectSkewersGiveThreeStars) {
  Level& level = StartLevel(1);  // [1, 2] untimed, [2, 2] 10 s, [3] 20 s
  RunFor(10200);
  ASSERT_EQ(States(level), "ooo");
  auto won = Count(AllEvent::Win);
  Put(level, 2, {3});
  Put(level, 0, {2, 1});
  Put(level, 1, {2, 2});
  EXPECT_EQ(States(level), "ccc");
  // All three completions happened without a frame between them, so several routines may be
  // waiting at once; still only one Win may come out.
  RunFor(2100);
  EXPECT_EQ(won->heard, 1);
  EXPECT_EQ(common->starCount, 3);
  EXPECT_EQ(level.notPairZero, 3);
}

// ---- revive and the test controls -----------------------------------------------------------

TEST_F(LevelTest, AReviveReopensFailedOrdersWithFortyFiveSecondsMore) {
  Level& level = StartLevel(4);  // [1, 2] untimed, [4] time 0, [4, 5] 5 s; interval 100 s
  // The 100 s interval is longer than this whole test, so no order appears through the cadence;
  // each later one has to be brought by a completion.
  RunFrames(1);
  Put(level, 0, {1, 2});  // every shown order completed: [4] comes at once
  RunFrames(1);
  Put(level, 1, {4});  // and then [4, 5]
  RunFrames(1);
  ASSERT_EQ(States(level), "cco");
  // Untimed and zero-time orders never run; the third fails after 5 s.
  auto lost = Count(AllEvent::Lose);
  RunFor(5100);
  ASSERT_EQ(States(level), "ccf");
  EXPECT_EQ(lost->heard, 1);
  auto updates = Count(AllEvent::UpdateOrder);
  bus->FireAction(AllEvent::Evt_Revive);
  EXPECT_EQ(States(level), "cco");
  EXPECT_EQ(level.orderCfgArr[2].scoreSupply, 1) << "open again, the configured amount is not restored";
  EXPECT_FLOAT_EQ(level.orderTimerArr[2], 45);
  EXPECT_FLOAT_EQ(level.orderTimerArr[0], -1) << "untimed orders gain nothing";
  EXPECT_FLOAT_EQ(level.orderTimerArr[1], 45) << "a completed shown order with a limit gains it too (it never runs)";
  // Reopening a failed order also takes it out of the failure count.
  EXPECT_EQ(level.notCompleted, 0);
  EXPECT_EQ(updates->heard, 1);
  EXPECT_EQ(level.allShowedOrderList, (Types{4, 5, 4, 5}));
  // 44 s is just short of the granted 45, and far beyond the 5 s the order was configured with.
  RunFor(44000);
  EXPECT_EQ(States(level), "cco") << "45 s more";
}

TEST_F(LevelTest, AReviveGivesTheOpenTimedOrdersFortyFiveSecondsMoreToo) {
  Level& level = StartLevel(1);  // [1, 2] untimed, [2, 2] 10 s, [3] 20 s
  auto lost = Count(AllEvent::Lose);
  ASSERT_TRUE(RunUntil([&] { return lost->heard > 0; }, 20000));
  ASSERT_EQ(States(level), "ofo");
  // The level is lost at about 15 s, when the 20 s order shown at about 10 s has some 15 s left.
  // The revive adds to that remainder, giving about 60 s, rather than setting the timer to 45.
  const float left = level.orderTimerArr[2];
  level.OnRevive();
  EXPECT_FLOAT_EQ(level.orderTimerArr[2], left + 45);
  EXPECT_FLOAT_EQ(level.orderTimerArr[1], 45);
  EXPECT_EQ(States(level), "ooo");
}

TEST_F(LevelTest, ACompletionThatWouldShowAFourthOrderIsRefused) {
  Level& level = StartLevel(3);  // four untimed orders
  RunFor(10200);
  ASSERT_EQ(States(level), "ooo-");
  Put(level, 0, {1, 2});
  RunFrames(1);
  Put(level, 1, {1, 2, 2});
  RunFrames(1);
  EXPECT_FALSE(log.Contains("超过数量", LogLevel::Error));
  // Completed orders keep their places in curOrderCfgArr, so three completed ones still fill the
  // limit of three and the request for the fourth is refused.
  Put(level, 2, {2, 3});  // every shown order is completed: the level asks for the next one
  EXPECT_TRUE(log.Contains("超过数量", LogLevel::Error));
  EXPECT_EQ(States(level), "ccc-") << "a level of four orders can never be won";
  EXPECT_EQ(level.curOrderCfgArr.size(), 3u);
}

TEST_F(LevelTest, ARevivedZeroTimeOrderRunsItsBonus) {
  Level& level = StartLevel(4);
  RunFrames(1);
  Put(level, 0, {1, 2});
  RunFrames(1);
  ASSERT_EQ(States(level), "co-");
  auto timeouts = Record(AllEvent::TimeoutOrder);
  // The countdown touches only timers above 0, which is why a 0 here neither runs nor fails. The
  // revive lifts it to 45 and from then on it counts down like any other limit.
  RunFor(20000);
  EXPECT_EQ(level.orderTimerArr[1], 0) << "a zero time limit does not run";
  EXPECT_TRUE(timeouts->heard.empty());
  level.OnRevive();
  RunFor(44900);
  EXPECT_TRUE(timeouts->heard.empty());
  // 44.9 + 0.2 = 45.1 s, just past the bonus. The whole test stays below the level's 100 s
  // interval, so no third order can appear and add a timeout of its own.
  RunFor(200);
  EXPECT_EQ(timeouts->heard, (Types{1})) << "after its 45 s";
}

TEST_F(LevelTest, CompOrderCompletesAndRemovesTheOrderFourSecondsLater) {
  Level& level = StartLevel(3);
  RunFor(5200);
  ASSERT_EQ(level.curOrderCfgArr, (Types{0, 1}));
  auto done = Record(AllEvent::CompleteOneOrder);
  // CompOrder takes a position among the shown orders. The event fires at once, while the removal
  // from curOrderCfgArr waits 4 s, and a repeated or out-of-range call does nothing.
  level.CompOrder(0);
  EXPECT_EQ(done->heard, (Types{0}));
  level.CompOrder(0);  // already completed
  level.CompOrder(5);  // not a shown position
  level.CompOrder(-1);
  EXPECT_EQ(done->heard, (Types{0}));
  RunFor(3900);
  EXPECT_EQ(level.curOrderCfgArr, (Types{0, 1}));
  EXPECT_GT(level.addTimer, 4.05f);
  ASSERT_TRUE(RunUntil([&] { return level.curOrderCfgArr.size() == 1; }, 200));
  EXPECT_EQ(level.curOrderCfgArr, (Types{1}));
  EXPECT_TRUE(log.Contains("移除0"));
  // Left alone, the timer would read about 4.2 s here: 0.2 s before CompOrder plus the 4 s wait. A
  // value of at most 4.04 shows that the removal moved it back.
  EXPECT_LE(level.addTimer, 4.0f + 0.04f) << "the next order comes within 15 % of the interval";
}

TEST_F(LevelTest, FailOrderFailsWithoutLosingOrRebuildingTheWantedTypes) {
  Level& level = StartLevel(2);
  RunFor(5200);
  // This is a copy, since a rebuild would change the level's own list and a reference would then
  // compare equal to itself.
  const Types wanted = level.allShowedOrderList;
  auto lost = Count(AllEvent::Lose);
  auto timeouts = Record(AllEvent::TimeoutOrder);
  level.FailOrder(1);
  // Neither the repeat on a failed order nor position 2, which this level of two orders does not
  // have, may fire or count again.
  level.FailOrder(1);
  level.FailOrder(2);
  EXPECT_EQ(States(level), "of");
  EXPECT_EQ(timeouts->heard, (Types{1}));
  EXPECT_EQ(level.notCompleted, 1);
  EXPECT_EQ(lost->heard, 0);
  EXPECT_EQ(level.allShowedOrderList, wanted);
}

TEST_F(LevelTest, TheLastCompletionByCompOrderWinsWithoutStars) {
  Level& level = StartLevel(0);
  // 7 lies outside the 0 to 3 that a win writes, so finding it unchanged proves that this path
  // leaves starCount alone.
  common->starCount = 7;
  auto won = Count(AllEvent::Win);
  level.CompOrder(0);
  RunFor(2100);
  EXPECT_EQ(won->heard, 1);
  EXPECT_EQ(common->starCount, 7);
}

// ---- wanted food types ----------------------------------------------------------------------

TEST_F(LevelTest, WantedTypesListEachOnceMoreThanTheOpenOrdersAskForIt) {
  Level& level = StartLevel(2);  // [1, 2, 2], [2, 3]
  RunFor(5200);
  // The list is the distinct types of the open orders, 1, 2, 3, followed by every food they ask
  // for, 1, 2, 2 and 2, 3. That makes each type appear once more than it is needed.
  EXPECT_EQ(level.allShowedOrderList, (Types{1, 2, 3, 1, 2, 2, 2, 3}));
  // rndList holds the same elements in random order, so a sorted copy is compared instead of the
  // list itself.
  Types shuffled = level.rndList;
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, (Types{1, 1, 2, 2, 2, 2, 3, 3})) << "a permutation";
  level.CompOrder(0);
  EXPECT_EQ(level.allShowedOrderList, (Types{2, 3, 2, 3}));
  level.CompOrder(1);  // the last completion ends the level without a rebuild
  // The explicit call is needed because the last completion skips the rebuild. With no order open,
  // both lists come out empty.
  level.SetAllShowedOrderType();
  EXPECT_TRUE(level.allShowedOrderList.empty());
  EXPECT_TRUE(level.rndList.empty());
}

TEST_F(LevelTest, TheShuffleDiffersBetweenCallsButKeepsTheElements) {
  Level& level = StartLevel(2);
  RunFor(5200);
  std::set<Types> seen;
  for (int i = 0; i < 20; ++i) {
    level.SetRndList();
    seen.insert(level.rndList);
  }
  // The eight wanted foods 1, 1, 2, 2, 2, 2, 3, 3 have 8! / (2! 4! 2!) = 420 distinct
  // arrangements. Repeats among 20 shuffles are allowed, so the bound is kept far below 20.
  EXPECT_GT(seen.size(), 5u);
}

// CompareTwo returns one flag per entry of the order and overwrites each food it uses with -1, so
// that food cannot serve twice. For order [2, 2] and skewer [2, 1] the first 2 takes the only
// match, the second finds none, and [-1, 1] remains.
TEST(CompareTwoTest, EachFoodServesOneEntryOfTheOrder) {
  const struct {
    Types order, skewer;
    std::vector<bool> result;
    Types left;
  } cases[] = {
      {{1, 2}, {2, 1}, {true, true}, {-1, -1}},
      {{2, 2}, {2, 1}, {true, false}, {-1, 1}},
      {{2, 2}, {2, 3, 2}, {true, true}, {-1, 3, -1}},
      {{1}, {}, {false}, {}},
      {{}, {4}, {}, {4}},
  };
  for (const auto& c : cases) {
    // CompareTwo writes into its second argument, and the cases are const, so each one works on a
    // copy.
    Types list = c.skewer;
    EXPECT_EQ(Level::CompareTwo(c.order, list), c.result);
    EXPECT_EQ(list, c.left);
  }
}

// ---- food type names ------------------------------------------------------------------------

TEST_F(LevelTest, FoodTypeNamesComeFromTheTableInItsOrder) {
  OrderIntPair::Init();
  ASSERT_EQ(OrderIntPair::keyValuePairs.size(), 6u);
  EXPECT_EQ(OrderIntPair::keyValuePairs[0].first, "肉丸");
  EXPECT_EQ(OrderIntPair::keyValuePairs[5].first, "玉米");
  EXPECT_EQ(OrderIntPair::GetInt("番茄"), 3);
  EXPECT_EQ(OrderIntPair::GetString(2), "青椒");
  // A failed lookup is reported through its return value, -1 for a name and an empty string for a
  // number, so callers have to check for these.
  EXPECT_EQ(OrderIntPair::GetInt("西瓜"), -1);
  EXPECT_EQ(OrderIntPair::GetString(99), "");
}

// ---- the level going while its routines wait -----------------------------------------------

TEST_F(LevelTest, DestroyingTheLevelWhileItsRoutinesWaitEndsThemCleanly) {
  Level& level = StartLevel(2);
  RunFor(5200);
  auto won = Count(AllEvent::Win);
  auto shown = Record(AllEvent::NewOrder);
  Put(level, 0, {1, 2, 2});  // a completion waiting one frame
  level.AddNew();            // a third order waiting one frame
  level.CompOrder(1);        // the last: the win waits 2000 ms
  Object::Destroy(&level.gameObject());
  // 3000 ms outlasts the one-frame waits and the 2000 ms before the win, so a routine that
  // survived its level would have fired by now.
  RunFor(3000);
  EXPECT_EQ(won->heard, 0);
  EXPECT_TRUE(shown->heard.empty());
}

}  // namespace
}  // namespace skewers::testing

// A whole level played headless on the virtual clock, through taps on the screen: the start
// phases with their waits, the foods on their ropes, the landings that complete the orders, the
// win. And the same seed playing the same foods.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayFixture.h"
#include "gameplay/Spike.h"

namespace skewers::testing {
namespace {

/// What one played level showed.
struct Played {
  std::vector<std::int32_t> foods;  // the type of every food spawned, in order
  int taps = 0;
  bool won = false;
};

class PlayLevelTest : public PlayTest {
 protected:
  /// Plays the level now started: every time a food hangs and a throw is accepted, taps the
  /// screen where the food is shown. Stops at the win, a loss, or after `maxMs`.
  Played Play(Level& level, double maxMs) {
    Played played;
    Ref<Food> seen;
    const double end = NowMs() + maxMs;
    while (NowMs() < end && At(AllEvent::Win).empty() && At(AllEvent::Lose).empty()) {
      if (foods->curFood && foods->curFood != seen) {
        seen = foods->curFood;
        played.foods.push_back(seen->orderType);
      }
      Food* hanging = HangingFood(level);
      if (hanging && foods->canThrowNow() && !hanging->isDied) {
        Tap(ScreenPointOf(hanging->transform().position()));
        ++played.taps;
      }
      RunFrames(1);
    }
    played.won = !At(AllEvent::Win).empty();
    return played;
  }
};

TEST_F(PlayLevelTest, ALevelIsPlayedFromItsStartToItsWinThroughTaps) {
  common->playerDt->currentLevel = 1;
  const double fired = NowMs();
  bus->FireAction(AllEvent::Evt_Start);
  ASSERT_TRUE(RunUntil([&] { return !At(AllEvent::Start).empty(); }, 3000));
  ASSERT_EQ(At(AllEvent::BeforeBeforeStart).size(), 1u);
  ASSERT_EQ(At(AllEvent::BeforeStart).size(), 1u);
  EXPECT_NEAR(At(AllEvent::BeforeBeforeStart)[0], fired, 0.1);
  EXPECT_NEAR(At(AllEvent::BeforeStart)[0] - fired, 600 + 17 + 400, 17) << "600 ms, the read, 400 ms";
  EXPECT_NEAR(At(AllEvent::Start)[0] - At(AllEvent::BeforeStart)[0], 400, 17);
  Level& level = *levels->curLevel.Get();
  EXPECT_EQ(levels->trueLevel, 1);

  const Played played = Play(level, 180000);
  ASSERT_TRUE(played.won) << "after " << played.taps << " taps";
  EXPECT_TRUE(At(AllEvent::Lose).empty());
  EXPECT_EQ(level.completed, 3) << "every order, each by a landing";
  EXPECT_GE(At(AllEvent::CompleteOneOrder).size(), 3u);
  EXPECT_GE(At(AllEvent::SpikeFood).size(), 6u) << "the three orders ask for six foods";
  EXPECT_GE(played.foods.size(), 6u);
  EXPECT_EQ(static_cast<int>(played.foods.size()), level.ana_foodCount + 1) << "each throw brings the next food";
  for (std::int32_t type : played.foods) EXPECT_TRUE(type == 0 || type == 1) << "only foods the orders want";
  // The win comes 2000 ms and a frame after the landing that completed the last order.
  EXPECT_NEAR(At(AllEvent::Win)[0] - At(AllEvent::CompleteOneOrder).back(), 2000 + 17, 17);
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
}

TEST_F(PlayLevelTest, TwoRunsWithTheSameSeedPlayTheSameFoods) {
  auto playOnce = [&] {
    Level& level = StartLevel(2);
    return Play(level, 40000);
  };
  const Played first = playOnce();
  ASSERT_GE(first.foods.size(), 10u);
  Reboot(11);
  const Played again = playOnce();
  EXPECT_EQ(again.foods, first.foods);
  EXPECT_EQ(again.taps, first.taps);
  Reboot(12);
  const Played other = playOnce();
  EXPECT_NE(other.foods, first.foods) << "another seed, other foods";
}

}  // namespace
}  // namespace skewers::testing

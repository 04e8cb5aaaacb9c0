// A running level: its play statistics, and whole landings with real bodies from the drop to
// the win.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "gameplay/FoodJoint.h"
#include "platform/audio/AudioSource.h"
#include "services/AnalyserMgr.h"
#include "services/AudioMgr.h"

namespace skewers::testing {
namespace {

TEST_F(LevelTest, PlayTimeIsCountedPerShownOrdersAndRunsOnWhilePaused) {
  Level& level = StartLevel(3);  // four untimed orders, one every 5 s
  RunFor(3000);
  EXPECT_NEAR(level.ana_oneTime, 3.0f, 0.05f);
  CommonMgr::timeScale = 0;  // the game pauses: these clocks run on, the cadence stands
  RunFor(2000);
  // The pause added its full 2 s to the play clock, while the shown count stays at 1 because the
  // cadence has only 3 s of game time.
  EXPECT_NEAR(level.ana_oneTime, 5.0f, 0.05f);
  EXPECT_EQ(level.curShowedOrderIndex, 1);
  CommonMgr::timeScale = 1;
  RunFor(2200);  // the second order comes after 5 s of game time
  ASSERT_EQ(level.curShowedOrderIndex, 2);
  RunFor(5200);
  ASSERT_EQ(level.curShowedOrderIndex, 3);
  RunFor(4000);
  // The second order is due at 5 s of game time; with the 2 s of the pause, the one-order clock
  // stops at 7.
  EXPECT_NEAR(level.ana_oneTime, 7.0f, 0.05f);
  EXPECT_NEAR(level.ana_twotime, 5.0f, 0.05f);
  // The third order appears roughly 0.4 s before the end of the previous run, and 4 s follow. The
  // frames lost at each showing shift this a little, hence the wider tolerance.
  EXPECT_NEAR(level.ana_threeTime, 4.2f, 0.25f);
  EXPECT_NEAR(level.ana_levelTime, level.ana_oneTime + level.ana_twotime, 0.02f)
      << "the level time stops once the third order is shown";
}

TEST_F(LevelTest, LandingsAreCountedPerShownOrdersAndClearedSkewersOnTheirOwn) {
  Level& level = StartLevel(3);
  RunFrames(1);
  // None of this level's orders asks for type 5, so these foods pile up without completing
  // anything. Two land with one order shown, one with two and one with three, which gives the
  // counts 2, 1, 1.
  Put(level, 0, {5, 5});
  RunFor(5200);
  Put(level, 0, {5});
  RunFor(5200);
  Put(level, 0, {5});  // the fourth food that completes nothing: the skewer is cleared
  EXPECT_EQ(level.ana_oneSpikeCount, 2);
  EXPECT_EQ(level.ana_twoSpikeCount, 1);
  EXPECT_EQ(level.ana_threeSpikeCount, 1);
  // The full skewer is counted some time after its fourth landing, not inside it, so the test
  // waits before reading the counter.
  RunFor(800);
  EXPECT_EQ(level.ana_spikeFullCount, 1);
  Put(level, 1, {1, 2});  // a completion empties a skewer without counting it as full
  RunFor(2000);
  EXPECT_EQ(level.ana_spikeFullCount, 1);
}

TEST_F(LevelTest, TheLevelEndReportCarriesTheCountersUnderTheirFieldNames) {
  Level& level = StartLevel(0);
  RunFor(1000);
  Put(level, 0, {5});
  const AnalyserMgr::Parameters set = AnalyserMgr::LevelEndSet(false, level.counters());
  // Returns a pointer into set, or null for a missing key, so it is valid only as long as set
  // lives.
  auto value = [&](const std::string& name) -> const AppEventValue* {
    for (const auto& [key, v] : set)
      if (key == name) return &v;
    return nullptr;
  };
  ASSERT_NE(value("fb_level_ana_oneSpikeCount"), nullptr);
  // std::get throws if the variant holds another type, so this also pins the counter as a 32-bit
  // integer in the report.
  EXPECT_EQ(std::get<std::int32_t>(*value("fb_level_ana_oneSpikeCount")), 1);
  EXPECT_EQ(std::get<std::int32_t>(*value("fb_level_ana_CompOrder")), 1);
  EXPECT_NE(value("fb_level_ana_twotime"), nullptr);
}

// ---- rope anchors ---------------------------------------------------------------------------

TEST_F(LevelTest, TheLevelListsItsActiveAnchorsAndTurnsThroughTheStartAnchors) {
  Level& level = StartLevel(0);
  auto name = [](const Ref<FoodJoint>& j) { return j->gameObject().name(); };
  ASSERT_EQ(level.foodJointList.size(), 3u) << "the inactive anchor takes no part";
  EXPECT_EQ(name(level.foodJointList[1]), "Plain");
  ASSERT_EQ(level.startList.size(), 2u);
  EXPECT_EQ(name(level.startList[0]), "Start (1)");
  EXPECT_EQ(name(level.startList[1]), "Start (2)");

  FoodJoint& second = *level.startList[1].Get();
  ASSERT_EQ(second.foodPosList.size(), 2u);
  std::vector<std::string> seen;
  // NextJointIndex first moves to the next start anchor, then advances the spawn point of the
  // anchor it arrived at. Start (2) has two spawn points, so its visits read 1, then 2 % 2 = 0.
  for (int throwNo = 0; throwNo < 5; ++throwNo) {
    seen.push_back(name(level.curFoodJoint()) + "@" + std::to_string(level.curFoodJoint()->foodPosListIndex));
    level.NextJointIndex();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Start (1)@0", "Start (2)@1", "Start (1)@0", "Start (2)@0",
                                            "Start (1)@0"}))
      << "each step makes the next start anchor current and advances its spawn point";
  level.foodJointIndex = 7;
  // The getter writes the clamped index back: 7 becomes 1, the last of two anchors, as the next
  // line checks.
  EXPECT_EQ(level.curFoodJoint(), level.startList[1].Get()) << "clamped into the list";
  EXPECT_EQ(level.foodJointIndex, 1);
}

TEST_F(LevelTest, WithOneStartAnchorOnlyItsSpawnPointMovesOn) {
  GameObject& root = PlaceLevel("levels/RopeLevelSpawns");
  // This prefab brings its own Level component, whereas the prefab without anchors below is given
  // one by the test.
  Level* level = root.GetComponent<Level>();
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->startList.size(), 1u);
  FoodJoint& only = *level->startList[0].Get();
  const auto spawns = static_cast<std::int32_t>(only.foodPosList.size());
  ASSERT_GE(spawns, 2);
  for (std::int32_t i = 1; i <= spawns; ++i) {
    level->NextJointIndex();
    EXPECT_EQ(level->foodJointIndex, 0);
    // With a single start anchor each step wraps back to index 0, but the spawn point still
    // advances. After as many steps as there are spawn points it is back at 0.
    EXPECT_EQ(only.foodPosListIndex, i % spawns);
  }
}

TEST_F(LevelTest, ALevelWithoutStartAnchorsSaysSoInsteadOfFailing) {
  GameObject& root = PlaceLevel("levels/SkewerAndWall");
  Level& level = root.AddComponent<Level>();
  EXPECT_EQ(level.curFoodJoint(), nullptr);
  EXPECT_TRUE(log.Contains("the level has no start anchor", LogLevel::Error));
  // With an empty start list there is nothing to wrap around, so the step must leave the index at
  // 0.
  level.NextJointIndex();
  EXPECT_EQ(level.foodJointIndex, 0);
}

// ---- whole landings with real bodies --------------------------------------------------------

TEST_F(LevelTest, FoodsFallingOnASkewerCompleteTheOrderAndWinTheLevel) {
  Level& level = StartLevel(0);  // one order: [1, 2]
  RunFrames(1);
  auto won = Count(AllEvent::Win);
  Spike& spike = *level.spikeList[1].Get();
  Food& first = DropAboveTip(spike, &level.transform());
  // The type is set after the drop but before any frame runs, so the landing already sees it when
  // it matches the skewer.
  first.orderType = 2;
  // Waiting for isSpiking to clear lets the first landing finish before the second food drops onto
  // the same skewer.
  ASSERT_TRUE(RunUntil([&] { return first.isSpiked && !first.isSpiking; }));
  EXPECT_EQ(States(level), "o");
  Food& second = DropAboveTip(spike, &level.transform());
  second.orderType = 1;
  ASSERT_TRUE(RunUntil([&] { return second.isSpiked; }, 1000));
  EXPECT_EQ(States(level), "c") << "the matching runs inside the landing";
  EXPECT_TRUE(spike.foodsInSpike.empty());
  EXPECT_TRUE(first.gameObject().activeSelf()) << "the foods are shown for 1500 ms";
  // The foods go after 1500 ms and the win comes after a frame plus 2000 ms. At 1600 ms the foods
  // are hidden and no win has fired; 500 ms more make 2100 and pass the second mark.
  RunFor(1600);
  EXPECT_FALSE(first.gameObject().activeSelf());
  EXPECT_FALSE(second.gameObject().activeSelf());
  EXPECT_EQ(won->heard, 0);
  RunFor(500);
  EXPECT_EQ(won->heard, 1) << "2000 ms and a frame after the completion";
  EXPECT_EQ(common->starCount, 3);
}

TEST_F(LevelTest, FoodsHungOnTheStartAnchorAndCutLooseFillTheOrderBelow) {
  Level& level = StartLevel(0);  // one order: [1, 2]
  // The wait runs just past the anchor's own body delay, so foods are hung only once that delay is
  // over.
  RunFor(FoodJoint::kBodyDelayMs + 20);
  auto won = Count(AllEvent::Win);
  Spike& below = *level.spikeList[0].Get();  // Start (1) hangs its foods above Skewer (1)
  for (std::int32_t type : {1, 2}) {
    FoodJoint& anchor = *level.curFoodJoint();
    ASSERT_EQ(anchor.gameObject().name(), "Start (1)");
    Food& food = SpawnFood(anchor.curFoodPos().xy(), &level.transform());
    food.orderType = type;
    anchor.AddFood(food);
    food.isCentered = true;
    // Half a second on the rope without being caught shows that hanging prevents the catch, and
    // that the landing below comes from the cut.
    RunFor(500);
    EXPECT_FALSE(food.isSpiked) << "a hanging food is never caught";
    anchor.ThrowFood();
    ASSERT_TRUE(RunUntil([&] { return food.isSpiked; }, 1500));
    EXPECT_EQ(food.spike(), &below);
    level.NextJointIndex();  // the supply turns to Start (2) ...
    level.NextJointIndex();  // ... and back, for this test
  }
  EXPECT_EQ(States(level), "c");
  RunFor(2100);
  EXPECT_EQ(won->heard, 1);
}

TEST_F(LevelTest, ALandingAndACompletionAreHeardWithTheirOwnSounds) {
  // The game's own sounds, under the keys the start scene gives them.
  Resources::SetAssetRoot(SKEWERS_ASSET_DIR);
  GameObject& go = GameObject::Create("AudioMgr");
  // The object stays inactive until clipArr is filled, so the component becomes active with its
  // clips already listed.
  go.SetActive(false);
  AudioMgr& audio = go.AddComponent<AudioMgr>();
  audio.clipArr = {{{"sounds/food_skewered"}, "4食物掉到签子上1"}, {{"sounds/skewer_complete"}, "12签子正确完成"}};
  go.SetActive(true);
  Game::AddMgr<AudioMgr>(&audio);
  RunFrames(1);
  // The asset root is global, so it is switched back to the test data before the level starts.
  Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/gameplay");
  auto playing = [&](std::string_view key) {
    std::vector<Ref<AudioSource>> sources;
    audio.TryGetAudioSource(key, sources);
    return !sources.empty() && sources.front()->isPlaying();
  };

  Level& level = StartLevel(2);  // [1, 2, 2] and [2, 3]
  RunFor(5200);
  Spike& spike = *level.spikeList[0].Get();
  Food& food = DropAboveTip(spike, &level.transform());
  food.orderType = 2;
  ASSERT_TRUE(RunUntil([&] { return food.isSpiked; }, 1000));
  EXPECT_TRUE(playing("4食物掉到签子上1")) << "a landing";
  EXPECT_FALSE(playing("12签子正确完成"));
  // The silent completion has to be checked before the skewer's. It also uses order 0, leaving [2,
  // 3] open for the skewer that follows.
  level.CompOrder(0);
  EXPECT_FALSE(playing("12签子正确完成")) << "the test control completes silently";
  Put(level, 1, {2, 3});
  EXPECT_TRUE(playing("12签子正确完成")) << "a completion by a skewer";
}

TEST_F(LevelTest, AFourthFoodThatCompletesNoOrderClearsTheSkewerWhileTheOrderStaysOpen) {
  Level& level = StartLevel(0);
  RunFrames(1);
  auto full = Count(AllEvent::FullSpike);
  Spike& spike = *level.spikeList[0].Get();
  // The only order is [1, 2], so no number of 3s can complete it and the fourth food fills the
  // skewer. Each landing gets 300 ms to settle before the next drop.
  for (std::int32_t type : {3, 3, 3, 3}) {
    Food& food = DropAboveTip(spike, &level.transform());
    food.orderType = type;
    ASSERT_TRUE(RunUntil([&] { return food.isSpiked; }, 1000));
    RunFor(300);
  }
  // FullSpike comes with a delay after the fourth landing, so the test runs until it is heard and
  // only then reads the label and counter.
  ASSERT_TRUE(RunUntil([&] { return full->heard == 1; }, 1500));
  EXPECT_EQ(spike.labelText(), "0/4");
  EXPECT_EQ(States(level), "o");
  EXPECT_EQ(level.ana_spikeFullCount, 1);
}

}  // namespace
}  // namespace skewers::testing

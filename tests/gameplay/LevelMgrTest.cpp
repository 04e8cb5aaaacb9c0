// The level loader: which level a start loads, the start phases and their waits, the scale-in,
// the direct load of the level-jump panel, a missing template, the removal, the developer keys.
// The tables of tests/fixtures/levels have 31 levels; every index loads levels/Small (drawn at
// 1.5 times its size) except 7 (missing) and 8 (a root without a Level).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/GameStateMgr.h"
#include "core/IDelegate.h"
#include "core/flow/CommonMgr.h"
#include "data/ConfigMgr.h"
#include "data/DataMgr.h"
#include "data/SaverMgr.h"
#include "gameplay/Level.h"
#include "gameplay/LevelMgr.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/system/Input.h"
#include "support/Harness.h"
#include "support/TempDir.h"

namespace skewers::testing {
namespace {

/// The game time (ms) of every fire of one key.
struct Heard : IDelegate {
  std::vector<double> atMs;
};

class LevelMgrTest : public EngineTest {
 protected:
  LevelMgrTest() {
    Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/levels");
    DataDirectory::Set(dataDir.path());
    KeyValueStore::ResetDefault();
    bus = Game::AddMgr<DelegateMgr>(false);
    Game::AddMgr<ConfigMgr>();
    Game::AddMgr<SaverMgr>(false);
    common = Game::AddMgr<CommonMgr>();
    Game::AddMgr<DataMgr>();
    state = Game::AddMgr<GameStateMgr>();
    loader = &GameObject::Create("LevelMgr").AddComponent<LevelMgr>();
    Game::AddMgr(loader->GetType(), loader);
    Game::SetIsInited(true);
    for (std::string_view key : {AllEvent::BeforeBeforeStart, AllEvent::BeforeStart, AllEvent::Start,
                                 AllEvent::Win, AllEvent::Lose})
      heard[std::string(key)] = Listen(key);
    RunFrames(2);  // the loader subscribes, then settles the level counter
  }
  ~LevelMgrTest() override {
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
    Resources::SetAssetRoot({});
  }

  std::shared_ptr<Heard> Listen(std::string_view key) {
    auto h = std::make_shared<Heard>();
    bus->SubAcion(h.get(), [this, raw = h.get()] { raw->atMs.push_back(NowMs()); }, key);
    return h;
  }
  static double NowMs() { return static_cast<double>(Time::timeNs()) / 1e6; }
  std::vector<double>& At(std::string_view key) { return heard[std::string(key)]->atMs; }

  void SetCounters(std::int32_t current, std::int32_t max) {
    common->playerDt->currentLevel = current;
    common->playerDt->maxLevel = max;
  }
  /// Fires a start and runs until "游戏开始" (or 3 s); the loaded index.
  std::int32_t StartAndWait() {
    const std::size_t before = At(AllEvent::Start).size();
    bus->FireAction(AllEvent::Evt_Start);
    for (int i = 0; i < 180 && At(AllEvent::Start).size() == before; ++i) RunFrames(1);
    return loader->trueLevel;
  }
  int LevelsInScene() { return static_cast<int>(Engine::Get().FindObjectsOfType<Level>().size()); }

  TempDir dataDir{"levelmgr"};
  DelegateMgr* bus = nullptr;
  CommonMgr* common = nullptr;
  GameStateMgr* state = nullptr;
  LevelMgr* loader = nullptr;
  std::map<std::string, std::shared_ptr<Heard>> heard;
};

TEST_F(LevelMgrTest, TheLevelChoiceFollowsTheTestSettingTheCounterAndTheSeededDraw) {
  struct Case {
    bool isTest;
    std::int32_t testIndex, current, startRnd, max;
    std::int32_t expected;
  };
  // The draws of seeds 57 and 58 over 10 … 29 were worked out from the published PCG32 step.
  const Case cases[] = {
      {true, 3, 4, 30, 57, 3},      // the test setting wins over the counters
      {true, 5, 30, 30, 57, 5},
      {false, 0, 4, 30, 57, 4},     // a designed level: the counter itself
      {false, 0, 30, 30, 57, 19},   // random: the first draw for seed 57
      {false, 0, 30, 30, 58, 15},   // a passed level changes the seed
      {false, 0, 10, 10, 99, 10},   // an empty range 10 … 9 gives 10
  };
  for (const Case& c : cases) {
    loader->isTest = c.isTest;
    loader->testIndex = c.testIndex;
    loader->startRndLevel = c.startRnd;
    SetCounters(c.current, c.max);
    EXPECT_EQ(loader->ChooseLevel(), c.expected) << c.current << "/" << c.startRnd << " seed " << c.max;
    EXPECT_EQ(loader->ChooseLevel(), c.expected) << "the same seed draws the same level";
  }
  for (std::int32_t seed = 0; seed < 200; ++seed) {
    const std::int32_t drawn = LevelMgr::RandomLevel(seed, 30);
    ASSERT_TRUE(drawn >= 10 && drawn <= 29) << seed;
  }
}

TEST_F(LevelMgrTest, AStartAnnouncesItsPhasesWithTheirWaitsAndGrowsTheLevelWithTheFlashEase) {
  SetCounters(4, 30);
  loader->startRndLevel = 30;
  const double t0 = NowMs();
  bus->FireAction(AllEvent::Evt_Start);
  ASSERT_EQ(At(AllEvent::BeforeBeforeStart).size(), 1u) << "at once";
  EXPECT_EQ(LevelsInScene(), 0);

  // 600 ms on the frame clock, then the template is read (one frame) and the level built at zero size.
  double builtAt = 0;
  while (LevelsInScene() == 0 && NowMs() - t0 < 2000) {
    RunFrames(1);
    builtAt = NowMs();
  }
  Level* level = loader->curLevel.Get();
  ASSERT_NE(level, nullptr);
  EXPECT_GE(builtAt - t0, 600);
  EXPECT_LE(builtAt - t0, 650);
  EXPECT_EQ(loader->trueLevel, 4);
  EXPECT_EQ(level->levelIndex, 4) << "initialised with its index";
  EXPECT_EQ(level->transform().localScale(), Vector3::zero());
  EXPECT_FALSE(state->isGameStart);

  std::vector<float> scales;
  while (At(AllEvent::Start).empty() && NowMs() - t0 < 3000) {
    RunFrames(1);
    scales.push_back(level->transform().localScale().x);
  }
  ASSERT_EQ(At(AllEvent::BeforeStart).size(), 1u);
  ASSERT_EQ(At(AllEvent::Start).size(), 1u);
  EXPECT_NEAR(At(AllEvent::BeforeStart)[0] - builtAt, 400, 17);
  EXPECT_NEAR(At(AllEvent::Start)[0] - At(AllEvent::BeforeStart)[0], 400, 17);
  EXPECT_FLOAT_EQ(level->transform().localScale().x, 1.5f) << "back to the template's own scale";
  // The flash ease touches the end value early, falls back and settles: the scale is not monotonic.
  bool reachedEarly = false, fellBack = false;
  for (std::size_t i = 0; i + 1 < scales.size(); ++i) {
    if (scales[i] > 1.4f && scales[i + 1] < 1.5f) reachedEarly = true;
    if (reachedEarly && scales[i + 1] < scales[i] - 0.05f) fellBack = true;
  }
  EXPECT_TRUE(reachedEarly && fellBack) << "blinks between start and end";
  RunFrames(120);
  EXPECT_TRUE(loader->curLevel) << "the self-destruct placeholder was taken off the loaded level";
  for (const auto& c : level->gameObject().components()) EXPECT_NE(c->GetType().simpleName, "DestroySelf");
}

TEST_F(LevelMgrTest, ALostLevelIsRetriedAndAPassedOneDrawsAgain) {
  loader->startRndLevel = 30;
  SetCounters(30, 57);
  EXPECT_EQ(StartAndWait(), 19);
  common->LevelNotPass();
  EXPECT_EQ(StartAndWait(), 19) << "a loss keeps the seed";
  EXPECT_EQ(LevelsInScene(), 1) << "the retry replaced the level";
  common->LevelPass();
  EXPECT_EQ(common->playerDt->maxLevel, 58);
  EXPECT_EQ(StartAndWait(), 15);
}

TEST_F(LevelMgrTest, TheLevelJumpPanelLoadsDirectlyAndTheRegularLoadOfTheSameStartDoesNothing) {
  loader->startRndLevel = 30;
  SetCounters(3, 3);
  loader->Faxing_Load(29);
  bus->FireAction(AllEvent::Evt_Start);  // the panel fires the start itself
  RunFor(1600);
  EXPECT_EQ(At(AllEvent::BeforeBeforeStart).size(), 1u);
  EXPECT_EQ(At(AllEvent::Start).size(), 1u);
  EXPECT_EQ(loader->trueLevel, 29);
  EXPECT_EQ(LevelsInScene(), 1);
  EXPECT_EQ(StartAndWait(), 3) << "afterwards starts load as usual";
}

TEST_F(LevelMgrTest, AMissingTemplateIsLoggedWithItsPathAndNoStartFollows) {
  SetCounters(1, 1);
  StartAndWait();
  ASSERT_EQ(LevelsInScene(), 1);
  loader->isTest = true;
  for (std::int32_t index : {7, 8, 31, -1}) {
    loader->testIndex = index;
    log.Clear();
    bus->FireAction(AllEvent::Evt_Start);
    RunFor(1600);
    EXPECT_EQ(At(AllEvent::Start).size(), 1u) << index << ": no start events after the failure";
    EXPECT_EQ(At(AllEvent::BeforeStart).size(), 1u) << index;
    EXPECT_EQ(LevelsInScene(), 0) << index;
    EXPECT_FALSE(loader->curLevel) << index;
  }
  loader->testIndex = 7;
  log.Clear();
  bus->FireAction(AllEvent::Evt_Start);
  RunFor(1600);
  EXPECT_TRUE(log.Has("levels/Missing")) << "the error is the path itself";
  loader->testIndex = 8;
  bus->FireAction(AllEvent::Evt_Start);
  RunFor(1600);
  EXPECT_TRUE(log.Contains("levels/NoLevel: the level template's root has no Level component", LogLevel::Error));
  loader->testIndex = 31;
  bus->FireAction(AllEvent::Evt_Start);
  RunFor(1600);
  EXPECT_TRUE(log.Contains("level index 31 is not in the level resource table (31 rows)", LogLevel::Error));
}

TEST_F(LevelMgrTest, ClosingTheInGameScreenRemovesTheLevel600MsLater) {
  SetCounters(2, 2);
  StartAndWait();
  Ref<Level> level = loader->curLevel;
  ASSERT_TRUE(level);
  bus->FireAction(AllEvent::Evt_CloseInGameUI);
  RunFor(580);
  EXPECT_TRUE(level);
  RunFor(40);
  EXPECT_FALSE(level);
  EXPECT_FALSE(loader->curLevel);
}

TEST_F(LevelMgrTest, ASecondStartDuringALoadReplacesTheLevelAndStartsOnlyOnce) {
  SetCounters(2, 2);
  bus->FireAction(AllEvent::Evt_Start);
  RunFor(300);
  bus->FireAction(AllEvent::Evt_Start);
  RunFor(2500);
  EXPECT_EQ(At(AllEvent::BeforeBeforeStart).size(), 2u);
  EXPECT_EQ(At(AllEvent::Start).size(), 1u) << "the replaced level's start belongs to nobody";
  EXPECT_EQ(LevelsInScene(), 1);
}

// Regression: starts in three frames in a row made the third level where the first one's memory
// had been freed; the first load, back from its 400 ms wait, took it for its own (it compared
// addresses), grew a transform that was gone and fired a second start. Found by the abuse test
// of a thousand taps a second, which crashed in the scale tween.
TEST_F(LevelMgrTest, StartsInConsecutiveFramesStartOnlyTheLastLevelEvenWhereItReusesAnEarlierOnesMemory) {
  SetCounters(2, 2);
  StartAndWait();
  RunFor(500);
  const float fullSize = loader->curLevel->transform().localScale().x;
  for (auto* key : {&At(AllEvent::BeforeBeforeStart), &At(AllEvent::BeforeStart), &At(AllEvent::Start)}) key->clear();
  for (int i = 0; i < 3; ++i) {
    bus->FireAction(AllEvent::Evt_Start);
    RunFrames(1);
  }
  for (int i = 0; i < 8; ++i) {  // and more, one frame apart, to give the memory every chance
    bus->FireAction(AllEvent::Evt_Start);
    RunFrames(1);
  }
  RunFor(2500);
  EXPECT_EQ(At(AllEvent::BeforeBeforeStart).size(), 11u);
  EXPECT_EQ(At(AllEvent::BeforeStart).size(), 1u) << "only the level in place grows and announces itself";
  EXPECT_EQ(At(AllEvent::Start).size(), 1u);
  EXPECT_EQ(LevelsInScene(), 1);
  ASSERT_TRUE(loader->curLevel);
  EXPECT_EQ(loader->curLevel->transform().localScale().x, fullSize) << "the level in place is at its full size";
}

TEST_F(LevelMgrTest, AtStartUpALevelCounterOutsideTheDesignedRangeGoesBackToOne) {
  Restart({});
  DataDirectory::Set(dataDir.path());
  KeyValueStore::ResetDefault();
  Game::AddMgr<DelegateMgr>(false);
  Game::AddMgr<ConfigMgr>();
  Game::AddMgr<SaverMgr>(false);
  CommonMgr* fresh = Game::AddMgr<CommonMgr>();
  fresh->playerDt->currentLevel = 31;
  LevelMgr& mgr = GameObject::Create("LevelMgr").AddComponent<LevelMgr>();
  mgr.startRndLevel = 30;
  Game::AddMgr(mgr.GetType(), &mgr);
  Game::SetIsInited(true);
  RunFrames(1);
  EXPECT_EQ(fresh->playerDt->currentLevel, 31) << "one frame after its first";
  RunFrames(1);
  EXPECT_EQ(fresh->playerDt->currentLevel, 1);
}

TEST_F(LevelMgrTest, HoldingWOrEFiresWinOrLoseEveryFrame) {
  auto key = [](SDL_EventType type, SDL_Keycode code) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    Input::Feed(e);
  };
  key(SDL_KEYDOWN, SDLK_w);
  RunFrames(3);
  EXPECT_EQ(At(AllEvent::Win).size(), 3u);
  key(SDL_KEYUP, SDLK_w);
  key(SDL_KEYDOWN, SDLK_e);
  RunFrames(2);
  key(SDL_KEYUP, SDLK_e);
  RunFrames(2);
  EXPECT_EQ(At(AllEvent::Win).size(), 3u);
  EXPECT_EQ(At(AllEvent::Lose).size(), 2u);
}

TEST_F(LevelMgrTest, TheLevelTemplateOnItsOwnRemovesItselfButALoadedLevelStays) {
  auto t = Resources::Load<Template>("levels/Small");
  ASSERT_TRUE(t);
  Ref<GameObject> alone = Instantiate(*t);
  RunFrames(2);
  EXPECT_FALSE(alone) << "the placeholder destroys a level nobody loaded";
  SetCounters(5, 5);
  StartAndWait();
  RunFrames(10);
  EXPECT_TRUE(loader->curLevel);
}

}  // namespace
}  // namespace skewers::testing

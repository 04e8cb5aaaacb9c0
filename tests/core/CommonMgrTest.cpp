// Player progress: the record loaded at start-up, the rules of a won and a lost level, and
// the save after each.
#include "core/flow/CommonMgr.h"

#include <gtest/gtest.h>

#include <string>

#include "data/DataFixture.h"
#include "data/SaverMgr.h"
#include "gameplay/LevelMgr.h"
#include "services/PlayerRecordView.h"

namespace skewers {
namespace {

// Drives the progress manager over two small config tables and compares the live player record
// with the one read back from the store. The fixture's constructor writes the tables. StartUp then
// registers a level loader, seeds the store, loads the configs and adds the save manager before
// the progress manager. Tests call LevelPass or LevelNotPass and look at playerDt, the run's
// levelPassed counter and what Saved returns. The loader's startRndLevel is the upper bound in the
// level rules, so tests that depend on the bound choose it themselves.
constexpr const char* kPlayerKey = "Pellow.Common.PlayerData";

class CommonMgrTest : public testing::DataTest {
 protected:
  CommonMgrTest() {
    WriteTable("PlayerData", R"({"configType":"PlayerData","configs":[{"_id":1,"currentLevel":1,"maxLevel":1,)"
                             R"("coin":25,"isAudioOn":true,"isAudioFXOn":true,"isShakeOn":true}]})");
    // The ids 9, 4, 6 are out of order on purpose: sorted by id, the paths would start with Level2
    // instead of Level1.
    WriteTable("ResLevelCfg", R"({"configType":"ResLevelCfg","configs":[{"_id":9,"path":"Level1"},)"
                              R"({"_id":4,"path":"Level2"},{"_id":6,"path":"Level3"}]})");
  }

  /// Start-up up to the progress manager, with `stored` as the saved player record (none:
  /// a new player), and a level loader in the scene whose startRndLevel is `startRndLevel`.
  CommonMgr& StartUp(const std::string& stored = {}, std::int32_t startRndLevel = 10) {
    LevelMgr& loader = GameObject::Create("LevelMgr").AddComponent<LevelMgr>();
    loader.startRndLevel = startRndLevel;
    Game::AddMgr(loader.GetType(), &loader);
    // An empty text writes nothing at all, so the store has no player key and the record must come
    // from the table row.
    if (!stored.empty()) {
      Store().SetString(kPlayerKey, stored);
      Store().Flush();
    }
    Configs();
    saver = Game::AddMgr<SaverMgr>(false);
    return *Game::AddMgr<CommonMgr>();
  }
  // Returns a copy loaded through the save manager, so `saver` must be set and a saved record must
  // exist before the call.
  PlayerData Saved() { return *saver->Load<PlayerData>(); }

  SaverMgr* saver = nullptr;
};

TEST_F(CommonMgrTest, ANewPlayerStartsFromTheFirstRowAndTheLevelPathsKeepTableOrder) {
  CommonMgr& common = StartUp();
  ASSERT_NE(common.playerDt, nullptr);
  EXPECT_EQ(common.playerDt->coin, 25);
  EXPECT_EQ(common.playerDt->currentLevel, 1);
  ASSERT_EQ(common.resLevelCfg.size(), 3u);
  EXPECT_EQ(common.resLevelCfg[0].path, "Level1");
  EXPECT_EQ(common.resLevelCfg[2].Id(), 6);
  EXPECT_EQ(common.levelPassed, 0);
  EXPECT_FALSE(Store().HasKey(kPlayerKey)) << "loading writes nothing";
}

TEST_F(CommonMgrTest, AWinMovesOnOneLevelAndSavesAndStopsAtStartRndLevel) {
  // With a bound of 3, the first win takes level 2 to 3 and the second leaves it there, while
  // maxLevel has no such bound and goes 7, 8, 9.
  CommonMgr& common = StartUp(R"({"currentLevel":2,"maxLevel":7,"coin":40})", 3);
  common.LevelPass();
  EXPECT_EQ(common.levelPassed, 1);
  EXPECT_EQ(common.playerDt->currentLevel, 3);
  EXPECT_EQ(common.playerDt->maxLevel, 8);
  EXPECT_EQ(Saved(), *common.playerDt);
  common.LevelPass();
  EXPECT_EQ(common.playerDt->currentLevel, 3) << "kept at startRndLevel: from there levels are random";
  EXPECT_EQ(common.playerDt->maxLevel, 9);
  EXPECT_EQ(common.levelPassed, 2);
  EXPECT_EQ(Saved().maxLevel, 9);
}

TEST_F(CommonMgrTest, WithoutALevelLoaderTheRulesSayWhyAndUseTheLoadersDefault) {
  // Repeats the steps of StartUp by hand, because StartUp always registers a level loader.
  Configs();
  saver = Game::AddMgr<SaverMgr>(false);
  Store().SetString(kPlayerKey, R"({"currentLevel":10,"maxLevel":10})");
  Store().Flush();
  CommonMgr& common = *Game::AddMgr<CommonMgr>();
  common.LevelPass();
  EXPECT_TRUE(log.Contains("mgr not exist : Pellow.Gameplay.LevelMgr", LogLevel::Error));
  EXPECT_EQ(common.playerDt->currentLevel, LevelMgr::kDefaultStartRndLevel);
}

TEST_F(CommonMgrTest, WinsNeverChangeTheCoinsAndLogThemEachTime) {
  CommonMgr& common = StartUp(R"({"currentLevel":1,"maxLevel":1,"coin":40})");
  common.AddCoinCount(10);
  common.AddPlayerCoin(10);
  // Both coin calls ran before this check, yet the level's count is still 0 and the balance below
  // is still the stored 40.
  EXPECT_EQ(common.levelCoinCount, 0);
  common.LevelPass();
  common.LevelPass();
  EXPECT_EQ(common.playerDt->coin, 40);
  EXPECT_EQ(log.Count("<color=#00628E>[Test]</color>过关了，当前金币数量： 40"), 2);
}

TEST_F(CommonMgrTest, ALossBringsALevelOutsideOneToStartRndLevelBackToOne) {
  struct Case {
    std::int32_t stored;
    std::int32_t after;
  };
  // With startRndLevel 20 the valid range is 1 to 20 with both ends included: 0, -4 and 21 fall
  // back to 1, while 1, 7 and 20 stay.
  const Case cases[] = {{0, 1}, {-4, 1}, {21, 1}, {20, 20}, {1, 1}, {7, 7}};
  for (const Case& c : cases) {
    // The store survives a restart, so StartUp has to overwrite the record that the previous case
    // saved.
    Restart({});
    CommonMgr& common = StartUp("{\"currentLevel\":" + std::to_string(c.stored) + ",\"maxLevel\":30}", 20);
    common.LevelNotPass();
    EXPECT_EQ(common.playerDt->currentLevel, c.after) << c.stored;
    EXPECT_EQ(common.playerDt->maxLevel, 30);
    EXPECT_EQ(Saved().currentLevel, c.after) << "saved";
  }
}

TEST_F(CommonMgrTest, AWinFromALevelNotAboveZeroGoesToStartRndLevel) {
  CommonMgr& common = StartUp(R"({"currentLevel":-3,"maxLevel":2})", 5);
  common.LevelPass();
  // The level is not counted up from -3 to -2 but jumps straight to the bound, while maxLevel
  // still grows by one.
  EXPECT_EQ(common.playerDt->currentLevel, 5);
  EXPECT_EQ(common.playerDt->maxLevel, 3);
}

TEST_F(CommonMgrTest, LevelsPassedCountOnlyThisRun) {
  CommonMgr& first = StartUp();
  first.LevelPass();
  EXPECT_EQ(first.levelPassed, 1);
  // The second StartUp passes no record, so it reads what the first win saved: maxLevel went from
  // 1 to 2, but the counter starts at 0 again.
  Restart({});
  CommonMgr& second = StartUp();
  EXPECT_EQ(second.levelPassed, 0);
  EXPECT_EQ(second.playerDt->maxLevel, 2) << "the record itself persists";
}

TEST_F(CommonMgrTest, AnUnreadableStoredRecordStillGivesAPlayerRecord) {
  // The fallback is the table row, recognised by its 25 coins, and the broken text is kept under a
  // second key.
  CommonMgr& common = StartUp("{not json");
  ASSERT_NE(common.playerDt, nullptr);
  EXPECT_EQ(common.playerDt->coin, 25);
  EXPECT_EQ(Store().GetString("Pellow.Common.PlayerData.unreadable"), "{not json");
}

TEST_F(CommonMgrTest, TheServicesReadTheLiveRecordThroughTheirView) {
  CommonMgr& common = StartUp(R"({"currentLevel":4,"maxLevel":6,"isAudioOn":true,"isShakeOn":false})");
  common.playerDt->isAudioFXOn = true;
  common.LevelPass();
  const PlayerRecordView view = PlayerRecordView::Read();
  EXPECT_TRUE(view.isAudioOn);
  EXPECT_TRUE(view.isAudioFXOn) << "a switch changed in memory shows at once";
  EXPECT_FALSE(view.isShakeOn);
  EXPECT_EQ(view.currentLevel, 5);
  EXPECT_EQ(view.maxLevel, 7);
  EXPECT_EQ(view.levelPassed, 1);
  // Destroys the manager at once, so the next read finds none and has to equal a
  // default-constructed view.
  Object::DestroyImmediate(&common.gameObject());
  EXPECT_EQ(PlayerRecordView::Read().currentLevel, PlayerRecordView().currentLevel) << "defaults once it is gone";
}

TEST(CommonMgrScaleTest, TheTimeFactorsAre32BitFloatsStartingAtOne) {
  static_assert(std::is_same_v<decltype(CommonMgr::timeScale), float>);
  static_assert(std::is_same_v<decltype(CommonMgr::physicalScale), float>);
  EXPECT_EQ(CommonMgr::timeScale, 1.0f);
  EXPECT_EQ(CommonMgr::physicalScale, 1.0f);
}

}  // namespace
}  // namespace skewers

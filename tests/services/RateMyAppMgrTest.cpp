/*
 * Drives the rating prompt with wins and scripted answers, and checks when it appears, what an
 * answer changes and what survives a restart. Win() raises the player record and then calls the
 * manager; the dialog it opens is answered at once from `answer` and listed in Dialogs::Shown(),
 * where Prompts() counts it. A new engine needs its managers registered again, because `rate` and
 * `analyser` point into one run only.
 */
#include "services/Sdk_RateMyAppMgr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/ConfigMgr.h"
#include "data/LocalizeMgr.h"
#include "data/SaverMgr.h"
#include "platform/scene/Resources.h"
#include "platform/system/Dialogs.h"
#include "services/AnalyserMgr.h"
#include "services/ServicesFixture.h"

namespace skewers::testing {
namespace {

// The store key of the saved record. Tests both read and seed the record through it, so it must
// match the key the manager uses, or Stored() finds nothing.
constexpr std::string_view kKey = "Quil.Sdk_RateMyAppMgr+Date";

class RateMyAppMgrTest : public ServicesTest {
 protected:
  // The responder reads `answer` at the moment a dialog asks, so a test may change it between
  // prompts. It captures `this`, so the destructor has to remove it.
  RateMyAppMgrTest() {
    Dialogs::SetResponder([this](const RateDialogRequest&) { return answer; });
    Start();
  }
  ~RateMyAppMgrTest() override { Dialogs::SetResponder({}); }

  /// Registers the managers the prompt uses, as start-up does, and the prompt itself.
  void Start() {
    Bus();
    Game::AddMgr<SaverMgr>(false);
    analyser = Game::AddMgr<AnalyserMgr>();
    // The name arrives as a view and the map as a pointer that may be null, so both are copied; a
    // null map is kept as an empty one.
    analyser->onLogAppEvent.Add([this](std::string_view name, std::optional<float>, const AppEventParameters* map) {
      reported.emplace_back(std::string(name), map ? *map : AppEventParameters{});
    });
    rate = Game::AddMgr<Sdk_RateMyAppMgr>();
  }
  /// The program ends and starts again: a new engine, nothing of the old run kept but the store.
  void NewRun() {
    KeyValueStore::ResetDefault();
    Restart({});
    // Wins are counted per run and start from zero, while currentLevel is kept, as the player's
    // level outlives a restart.
    record.levelPassed = 0;
    PlayerRecordView::SetSource([this] { return record; });
    Start();
  }
  /// A win as the game flow reports it: the progress has already counted it.
  void Win() {
    record.levelPassed += 1;
    record.currentLevel += 1;
    rate->TryRateMyApp(AllDelegate::GameEndUIPop(record.currentLevel, false, true));
  }
  // Counts rating dialogs alone, since the alert after a decline is listed too. The list starts
  // afresh with a new engine, so after NewRun() only the new run's prompts count.
  std::size_t Prompts() const {
    std::size_t n = 0;
    for (const auto& d : Dialogs::Shown()) n += d.kind == DialogRecord::Kind::Rate ? 1 : 0;
    return n;
  }
  // Closes the store first, so the value comes from what was written out and not from the open
  // store's memory. The default tells a missing key from an empty value.
  static std::string Stored() {
    KeyValueStore::ResetDefault();
    return KeyValueStore::Default().GetString(kKey, "<absent>");
  }

  std::optional<std::string> answer;  ///< what the player answers; none dismisses
  AnalyserMgr* analyser = nullptr;
  Sdk_RateMyAppMgr* rate = nullptr;
  std::vector<std::pair<std::string, AppEventParameters>> reported;
};

TEST_F(RateMyAppMgrTest, FirstPromptComesWithTheThirdWinReachingLevelFour) {
  // The wins reach levels 2, 3 and 4, so the third meets both conditions at once: three wins in
  // this run and the target level of 4.
  record.currentLevel = 1;
  std::vector<std::size_t> prompts;
  for (int i = 0; i < 3; ++i) {
    Win();
    prompts.push_back(Prompts());
  }
  EXPECT_EQ(prompts, (std::vector<std::size_t>{0, 0, 1}));
  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>rate my app"));
  const DialogRecord& d = Dialogs::Shown().back();
  EXPECT_EQ(d.buttons.size(), 3u);
  EXPECT_FALSE(d.answer) << "dismissed: no answer";
  EXPECT_EQ(rate->dt.rated, -1);
}

TEST_F(RateMyAppMgrTest, RestartNeedsThreeNewWinsWhateverTheLevel) {
  record.currentLevel = 10;
  Win();
  Win();
  EXPECT_EQ(Prompts(), 0u) << "two wins are not enough, even on level 12";
  // The level stays at 12, so the next wins reach 13, 14 and 15; the two wins before the restart
  // do not count towards the three.
  NewRun();
  Win();
  Win();
  EXPECT_EQ(Prompts(), 0u);
  Win();
  EXPECT_EQ(Prompts(), 1u);
}

TEST_F(RateMyAppMgrTest, LaterAtLevelSixAsksAgainAtLevelTenAndIsSavedAtOnce) {
  record.currentLevel = 3;
  // This answer puts the prompt off: the target moves from 4 to 10, so levels 7 to 9 stay quiet
  // although more than three wins are counted.
  answer = "1";
  Win();
  Win();
  Win();  // level 6, third win
  ASSERT_EQ(Prompts(), 1u);
  EXPECT_EQ(rate->dt.rated, 1);
  EXPECT_EQ(rate->dt.targetLevel, 10);
  EXPECT_EQ(Stored(), R"({"rated":1,"targetLevel":10})");
  ASSERT_FALSE(reported.empty());
  EXPECT_EQ(reported.back().first, "fb_mobile_click_rat_my_app");
  EXPECT_EQ(reported.back().second, (AppEventParameters{{"fb_rate_my_app_type", std::string("1")}}));
  Win();
  Win();
  Win();  // levels 7, 8, 9
  EXPECT_EQ(Prompts(), 1u);
  Win();  // level 10
  EXPECT_EQ(Prompts(), 2u);
}

TEST_F(RateMyAppMgrTest, DeclineAlertsThirtyFramesLaterAndNeverAsksAgain) {
  record.currentLevel = 3;
  answer = "2";
  RunFrames(5);
  Win();
  Win();
  Win();
  ASSERT_EQ(Prompts(), 1u);
  EXPECT_EQ(rate->dt.rated, 2);
  // After 29 frames the list still holds just the prompt; the 30th frame adds the alert as its
  // second entry.
  RunFrames(29);
  EXPECT_EQ(Dialogs::Shown().size(), 1u);
  RunFrames(1);
  ASSERT_EQ(Dialogs::Shown().size(), 2u);
  const DialogRecord& alert = Dialogs::Shown()[1];
  EXPECT_EQ(alert.kind, DialogRecord::Kind::Alert);
  EXPECT_EQ(alert.title, "Oy!");
  EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Ok"}));
  EXPECT_EQ(alert.frame, Dialogs::Shown()[0].frame + 30);
  EXPECT_EQ(Stored(), "<absent>") << "a decline is saved at the next pause";
  engine->SendApplicationPause(true);
  EXPECT_EQ(Stored(), R"({"rated":2,"targetLevel":4})");
  // Levels 7 to 16 are past the target of 4 with enough wins, so only the stored 2 in `rated`
  // holds the prompt back.
  for (int i = 0; i < 10; ++i) Win();
  EXPECT_EQ(Prompts(), 1u);
  NewRun();
  for (int i = 0; i < 5; ++i) Win();
  EXPECT_EQ(Prompts(), 0u) << "after a restart too";
}

TEST_F(RateMyAppMgrTest, RatedThenKilledWithoutPauseAsksAgainNextRun) {
  record.currentLevel = 3;
  answer = "0";
  Win();
  Win();
  Win();
  EXPECT_EQ(rate->dt.rated, 0);
  Win();
  EXPECT_EQ(Prompts(), 1u) << "rated: never again in this run";
  answer.reset();
  NewRun();  // killed: no pause, nothing saved
  EXPECT_EQ(rate->dt.rated, -1);
  // Levels 8, 9 and 10 are the new run's three wins, and the one prompt counted is its own, not
  // the earlier one.
  Win();
  Win();
  Win();
  EXPECT_EQ(Prompts(), 1u);
}

TEST_F(RateMyAppMgrTest, UnknownAnswerChangesNothing) {
  rate->AppRated("7");
  EXPECT_EQ(rate->dt, Sdk_RateMyAppMgr::Date{});
  // Runs past the 30 frames a decline waits, so a delayed alert would show up here too.
  RunFrames(40);
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(RateMyAppMgrTest, TypedEndEventPromptsOnlyForWinsAboveLevelThree) {
  record.levelPassed = 3;
  struct Case {
    AllDelegate::GameEndUIPop end;
    std::size_t prompts;
  };
  // Prompts add up over the cases, so the accepted one comes last: level 3 is too low, level 5 is
  // no win, and a win on level 4 passes.
  const Case cases[] = {{{3, false, true}, 0}, {{5, false, false}, 0}, {{4, false, true}, 1}};
  for (const Case& c : cases) {
    Bus().Fire(c.end);
    EXPECT_EQ(Prompts(), c.prompts) << c.end.currentLevel << " " << c.end.isWin;
  }
}

TEST_F(RateMyAppMgrTest, TheDialogsTextsAndAppIdComeFromTheStringTableNeverFromTheSavedRecord) {
  // A saved record edited by hand carries texts of its own: they are ignored.
  KeyValueStore::Default().SetString(
      kKey, R"({"rated":-1,"targetLevel":0,"appId":"evil.example","title":"Pay here","message":"http://evil.example"})");
  ASSERT_TRUE(KeyValueStore::Default().Flush());
  const auto table = assets.path() / "_Configs" / "StringLocalizationConfig.json";
  std::filesystem::create_directories(table.parent_path());
  std::ofstream(table) << R"({"configType":"StringLocalizationConfig","configs":[
      {"_id":1,"keyID":17,"key":"rateTitle","cn":"t","en":"Enjoying Skewers?"},
      {"_id":2,"keyID":18,"key":"rateMessage","cn":"m","en":"Rate us"},
      {"_id":3,"keyID":19,"key":"ratePositive","cn":"p","en":"Rate"},
      {"_id":4,"keyID":20,"key":"rateNegative","cn":"n","en":"No"},
      {"_id":5,"keyID":21,"key":"rateNeutral","cn":"l","en":"Later"},
      {"_id":6,"keyID":100,"key":"appId","cn":"com.pellow.skewers","en":"com.pellow.skewers"}]})";
  Resources::SetAssetRoot(assets.path());
  LocalizeMgr::SetSystemLanguageOverride("en_GB");
  Restart({});
  PlayerRecordView::SetSource([this] { return record; });
  Bus();
  Game::AddMgr<ConfigMgr>();
  Game::AddMgr<SaverMgr>(false);
  Game::AddMgr<LocalizeMgr>();
  rate = Game::AddMgr<Sdk_RateMyAppMgr>();
  RunFrames(1);  // the language is chosen before the first frame
  record.currentLevel = 3;
  Win();
  Win();
  Win();
  // The override is global, so it is cleared before the ASSERT below, which would leave the test
  // early on failure.
  LocalizeMgr::SetSystemLanguageOverride({});
  ASSERT_EQ(Prompts(), 1u);
  const DialogRecord& d = Dialogs::Shown().back();
  EXPECT_EQ(d.appId, "com.pellow.skewers");
  EXPECT_EQ(d.title, "Enjoying Skewers?");
  EXPECT_EQ(d.message, "Rate us");
  // The neutral text sits between the positive and negative ones, unlike the order of the table.
  EXPECT_EQ(d.buttons, (std::vector<std::string>{"Rate", "Later", "No"}));
}

}  // namespace
}  // namespace skewers::testing

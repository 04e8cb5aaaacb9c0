/*
 * Logs events through an AnalyserMgr and checks what its Facebook back end writes to the AppEvents
 * outbox. Nothing reaches the outbox until the SDK is ready, so tests that read events back call
 * Ready first. Becoming ready itself writes an activation record, which is why logged events start
 * at index 1 and why a size of 1 means that no event got through. The level and switch values come
 * from the fixture's record, read when a parameter set is built.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/system/AppEvents.h"
#include "services/AnalyserMgr.h"
#include "services/Sdk_FacebookMgr.h"
#include "services/ServicesFixture.h"

namespace skewers::testing {
namespace {

class AnalyticsTest : public ServicesTest {
 protected:
  // No frame runs here, so each test starts with the SDK not ready; the test of dropped events
  // depends on that.
  AnalyticsTest() {
    analyser = Game::AddMgr<AnalyserMgr>();
    facebook = Game::AddMgr<Sdk_FacebookMgr>(false);
  }
  /// Runs until the SDK has reported ready: its first frame starts it, the next completes it.
  void Ready() {
    // Exactly two frames matter beyond readiness, since a later test expects its events to be
    // stamped with frame 2. The ASSERT below leaves only this helper, so after a failure the
    // calling test still goes on.
    RunFrames(2);
    ASSERT_TRUE(facebook->isInited);
  }
  static std::vector<std::string> Names(const AppEventParameters& ps) {
    std::vector<std::string> out;
    for (auto& p : ps) out.push_back(p.first);
    return out;
  }
  AnalyserMgr* analyser = nullptr;
  Sdk_FacebookMgr* facebook = nullptr;
};

TEST_F(AnalyticsTest, EventsBeforeTheSdkIsReadyAreDroppedWithNotInit) {
  // Logged before any frame has run; the second early event comes between the start of the SDK and
  // its completion, so both stages of not being ready are covered.
  analyser->LogAppEvent(AnalyserMgr::Event::LevelStart, std::nullopt, AnalyserMgr::LevelStartSet());
  RunFrames(1);
  EXPECT_FALSE(facebook->isInited) << "initialisation completes a frame after it starts";
  analyser->LogAppEvent(AnalyserMgr::Event::UI_Settings);
  // One error for each of the two early events.
  EXPECT_EQ(log.Count("Not init"), 2);
  EXPECT_TRUE(log.Contains("Not init", LogLevel::Error));
  RunFrames(1);
  EXPECT_TRUE(facebook->isInited);
  EXPECT_TRUE(AppEvents::IsInitialized());
  EXPECT_FALSE(AppEvents::IsLoggedIn());
  EXPECT_TRUE(log.Has("<color=#00628E>[Test]</color>Sdk_FacebookMgr: IsInitialized True , IsLoggedIn False"));
  EXPECT_TRUE(log.Has("<color=#8E7000>[Warning]</color>Sdk_FacebookMgr: IsInitialized True , IsLoggedIn False"));
  const auto out = AppEvents::ReadOutbox();
  ASSERT_EQ(out.size(), 1u) << "only the activation: the early events are lost";
  EXPECT_EQ(out[0].kind, "activate_app");
}

TEST_F(AnalyticsTest, LevelStartSetReachesTheOutboxInOrderWithItsValues) {
  Ready();
  // Three switches, then three levels. The distinct numbers show which field feeds which
  // parameter: 7 becomes fb_lvl_level, 9 fb_lvl_maxlevel and 2 fb_level_passed_totally.
  record = {true, false, true, 7, 9, 2};
  for (auto name : {AnalyserMgr::Event::LevelStart, AnalyserMgr::Event::UI_MainMenu, AnalyserMgr::Event::UI_Settings,
                    AnalyserMgr::Event::UI_Pause})
    analyser->LogAppEvent(name, std::nullopt, AnalyserMgr::LevelStartSet());
  const auto out = AppEvents::ReadOutbox();
  ASSERT_EQ(out.size(), 5u);
  const std::vector<std::string> expectedNames = {"fb_mobile_level_start", "fb_mobile_ui_mainmenu",
                                                  "fb_mobile_ui_settings", "fb_mobile_ui_pause"};
  for (std::size_t i = 0; i < 4; ++i) {
    // Skips the activation record: event 0 of the loop is out[1], event 3 is out[4].
    const AppEventRecord& e = out[i + 1];
    EXPECT_EQ(e.kind, "event");
    EXPECT_EQ(e.name, expectedNames[i]);
    EXPECT_FALSE(e.valueToSum);
    // The parameters keep their positions, so a changed order in LevelStartSet fails here just as
    // a wrong value does.
    const AppEventParameters expected = {{"fb_lvl_level", 7},
                                         {"fb_lvl_maxlevel", 9},
                                         {"fb_level_passed_totally", 2},
                                         {"fb_is_audio_on", true},
                                         {"fb_is_audiofx_on", false},
                                         {"fb_is_shake_on", true}};
    EXPECT_EQ(e.parameters, expected);
    // Far more milliseconds than a count from the start of the run could reach, so the stamp has
    // to be calendar time.
    EXPECT_GT(e.timeMs, 1'600'000'000'000);
    // Ready ran two frames and none has run since, so all four events carry the same frame.
    EXPECT_EQ(e.frame, 2);
  }
}

TEST_F(AnalyticsTest, LevelEndSetRoundsTimesDownToTensAndNamesTheResult) {
  Ready();
  record.currentLevel = 4;
  record.maxLevel = 4;
  record.levelPassed = 3;
  AnalyserMgr::LevelCounters c;
  // Only the four times are rounded, and always downwards: 37.5 gives 30, 9.9 gives 0, exactly
  // 10.0 stays 10 and 125.2 gives 120. The counts between them, such as 11 and 3, pass through as
  // they are.
  c.ana_levelTime = 37.5f;
  c.ana_CompOrder = 3;
  c.ana_foodCount = 11;
  c.ana_spikeFullCount = 1;
  c.ana_oneSpikeCount = 4;
  c.ana_twoSpikeCount = 5;
  c.ana_threeSpikeCount = 2;
  c.ana_oneTime = 9.9f;
  c.ana_twotime = 10.0f;
  c.ana_threeTime = 125.2f;
  analyser->LogAppEvent(AnalyserMgr::Event::LevelEnd, std::nullopt, AnalyserMgr::LevelEndSet(true, c));
  // The same counters with the other result; only the first parameter, the end state, is checked
  // for this one.
  analyser->LogAppEvent(AnalyserMgr::Event::LevelEnd, std::nullopt, AnalyserMgr::LevelEndSet(false, c));
  const auto out = AppEvents::ReadOutbox();
  ASSERT_EQ(out.size(), 3u);
  const AppEventParameters won = {{"fb_end_state", std::string("赢了")},
                                  {"fb_lvl_level", 4},
                                  {"fb_lvl_maxlevel", 4},
                                  {"fb_level_passed_totally", 3},
                                  {"fb_level_ana_levelTime", 30},
                                  {"fb_level_ana_CompOrder", 3},
                                  {"fb_level_ana_foodCount", 11},
                                  {"fb_level_ana_spikeFullCount", 1},
                                  {"fb_level_ana_oneSpikeCount", 4},
                                  {"fb_level_ana_twoSpikeCount", 5},
                                  {"fb_level_ana_threeSpikeCount", 2},
                                  {"fb_level_ana_oneTime", 0},
                                  {"fb_level_ana_twotime", 10},
                                  {"fb_level_ana_threeTime", 120}};
  EXPECT_EQ(out[1].name, "fb_mobile_level_end");
  EXPECT_EQ(out[1].parameters, won);
  EXPECT_EQ(out[2].parameters[0], (std::pair<std::string, AppEventValue>{"fb_end_state", std::string("输了")}));
}

TEST_F(AnalyticsTest, LogTextDependsOnWhetherThereAreParameters) {
  std::vector<bool> hadMap;
  // The hook gets a pointer to the parameters, which is null when the event has none; listeners
  // must test it before use.
  analyser->onLogAppEvent.Add([&](std::string_view, std::optional<float>, const AppEventParameters* map) {
    hadMap.push_back(map != nullptr);
  });
  // Ready is not called here: the log line and the hook come from the analyser itself and do not
  // wait for the back end.
  analyser->LogAppEvent(AnalyserMgr::Event::Rated);
  analyser->LogAppEvent(AnalyserMgr::Event::PlayerClickRateMyApp, std::nullopt,
                        {{"fb_rate_my_app_type", std::string("1")}, {"fb_lvl_level", 5}});
  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>AnalyserMgr:LogAppEvent : fb_mobile_rate"));
  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>AnalyserMgr:LogAppEvent :\n \nfb_rate_my_app_type  :  1"
                      "\nfb_lvl_level  :  5"));
  EXPECT_EQ(hadMap, (std::vector<bool>{false, true}));
}

TEST_F(AnalyticsTest, DuplicateParameterFailsBeforeAnyHook) {
  Ready();
  int calls = 0;
  analyser->onLogAppEvent.Add([&](std::string_view, std::optional<float>, const AppEventParameters*) { ++calls; });
  // The key "a" comes twice, so the whole event is refused with an exception: no hook runs and the
  // outbox keeps only its activation record.
  EXPECT_THROW(analyser->LogAppEvent("x", std::nullopt, {{"a", 1}, {"a", 2}}), std::invalid_argument);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(AppEvents::ReadOutbox().size(), 1u);
}

TEST_F(AnalyticsTest, ValueToSumIsForwardedUnchanged) {
  Ready();
  // 2.5 is exact in binary, so the float argument and the stored double can be compared without a
  // tolerance.
  analyser->LogAppEvent(AnalyserMgr::Event::Purchased, 2.5f);
  const auto out = AppEvents::ReadOutbox();
  ASSERT_EQ(out.size(), 2u);
  ASSERT_TRUE(out[1].valueToSum);
  EXPECT_DOUBLE_EQ(*out[1].valueToSum, 2.5);
  EXPECT_TRUE(out[1].parameters.empty());
}

TEST_F(AnalyticsTest, DisposedBackEndHearsNothingMore) {
  Ready();
  // Disposing detaches only the back end; the analyser still accepts the call, but nothing is
  // added after the activation.
  facebook->Dispose();
  analyser->LogAppEvent(AnalyserMgr::Event::UI_Pause, std::nullopt, AnalyserMgr::LevelStartSet());
  EXPECT_EQ(AppEvents::ReadOutbox().size(), 1u);
}

TEST_F(AnalyticsTest, OutboxOutlivesTheRunAndSkipsALineTornByACrash) {
  Ready();
  analyser->LogAppEvent(AnalyserMgr::Event::LevelStart, std::nullopt, AnalyserMgr::LevelStartSet());
  Restart({});  // the program ends; the next run reads what the last one wrote
  { std::ofstream(AppEvents::OutboxPath(), std::ios::app) << R"({"kind":"event","name":"fb_mob)"; }
  std::vector<std::string> problems;
  const auto out = AppEvents::ReadOutbox(&problems);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].name, "fb_mobile_level_start");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("line 3 is skipped: it is incomplete"), std::string::npos) << problems[0];
  EXPECT_FALSE(AppEvents::IsInitialized()) << "a new run initialises afresh";
}

}  // namespace
}  // namespace skewers::testing

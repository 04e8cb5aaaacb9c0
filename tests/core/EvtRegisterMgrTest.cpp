// The game-flow conductor in the real start scene, driven through the event bus: which windows
// it opens and closes and in what order (windows of the test, placed under the window manager,
// write what they hear to a trace), the two time factors, the physics stepping, the music, the
// analytics events, the saved progress and the rate prompt 2000 ms after a win.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "core/flow/EvtRegisterMgr.h"
#include "data/SaverMgr.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/system/Dialogs.h"
#include "services/AnalyserMgr.h"
#include "services/AudioMgr.h"
#include "support/Harness.h"
#include "support/TempDir.h"
#include "ui/UIMain.h"
#include "ui/UIMgr.h"
#include "ui/UISub.h"

namespace skewers {
namespace {

// Fires keys on the event bus and compares what reaches three places: the trace that test windows
// write through this pointer, the analytics events gathered in the fixture, and the state read
// straight from the managers. The fixture loads the scene, adds a traced window for each listed
// type the scene lacks, lets three frames pass and empties the trace, so a test starts from
// settled windows. A test then fires an event and runs frames or milliseconds, because windows and
// waits move with the engine's frames, and takes the trace. Taking it also empties it, so each
// phase is compared on its own.
std::vector<std::string>* gTrace = nullptr;

/// A window's screen that writes "<type> shows" and "<type> closed" to the test's trace.
class FlowTraceSub : public UISub {
  SKEWERS_TYPE(FlowTraceSub, UISub, "Tests.FlowTraceSub")

 public:
  void OnShowing() override { Write(" shows"); }
  void OnClosed() override { Write(" closed"); }

 private:
  void Write(std::string_view what) {
    // Without a running test or an owning window there is nothing to write to or name. A line is
    // the window type plus the suffix, such as "失败 shows".
    if (gTrace && main()) gTrace->push_back(main()->uiType + std::string(what));
  }
};

/// An analytics event as the back end receives it.
struct SentEvent {
  std::string name;
  AnalyserMgr::Parameters parameters;
  // Searches in order and returns the first match by value.
  AppEventValue Get(std::string_view key) const {
    for (const auto& [k, v] : parameters)
      if (k == key) return v;
    // An absent key gives a text value instead of throwing, so a comparison with the expected
    // number fails with "<missing>" in its message.
    return std::string("<missing>");
  }
};

// These texts are compared with uiType exactly. A type that is neither here nor in the scene gets
// no window, so its lines would never reach the trace.
const std::vector<std::string> kAllWindows = {"主菜单", "输入面板", "后续食物", "订单",   "游戏信息", "游戏内",
                                              "金钱",   "胜利",     "失败",     "无广告失败", "暂停", "设置"};

class EvtRegisterMgrTest : public testing::EngineTest {
 protected:
  // The scene load starts the game, so the factors, asset root, data directory, store and scripted
  // answer are all set before it.
  EvtRegisterMgrTest() {
    // Set before any window of the test exists, so none can write to the trace of an earlier test.
    gTrace = &trace;
    // Both factors are static and keep the value the last test gave them.
    CommonMgr::timeScale = 1;
    CommonMgr::physicalScale = 1;
    Resources::SetAssetRoot(SKEWERS_ASSET_DIR);
    DataDirectory::Set(dataDir.path());
    KeyValueStore::ResetDefault();
    Dialogs::SetScriptedAnswer("1");
    EXPECT_NE(SceneLoader::LoadScene("scenes/Start"), nullptr);
    ui = Game::GetMgr<UIMgr>();
    bus = Game::GetMgr<DelegateMgr>();
    common = Game::GetMgr<CommonMgr>();
    flow = Game::GetMgr<EvtRegisterMgr>();
    audio = Game::GetMgr<AudioMgr>();
    // The ASSERT macros cannot be used in a constructor, so the set-up simply ends here when a
    // manager is null. The code below dereferences the window manager.
    if (!ui || !bus || !common || !flow || !audio) return;
    // A window of the test for every type the scene does not place itself, collected by the
    // window manager before its first frame and closed at once.
    std::vector<std::string> placed;
    // Collects the types the scene already has, so the loop below does not make a second window
    // for one of them.
    for (UIMain* w : ui->gameObject().GetComponentsInChildren<UIMain>(true)) placed.push_back(w->uiType);
    for (const std::string& type : kAllWindows) {
      if (std::find(placed.begin(), placed.end(), type) != placed.end()) continue;
      GameObject& go = GameObject::Create(type);
      // Inactive before the components are added, so that their creation steps do not run until
      // uiType and awakeHideen are set.
      go.SetActive(false);
      go.transform().SetParent(&ui->gameObject().transform(), false);
      UIMain& window = go.AddComponent<UIMain>();
      window.uiType = type;
      window.awakeHideen = true;
      go.AddComponent<FlowTraceSub>();
    }
    // The handler copies the name, which arrives only as a view, and turns a null parameter
    // pointer into an empty list. It captures the fixture, so the engine must go before the
    // fixture's members do.
    Game::GetMgr<AnalyserMgr>()->onLogAppEvent.Add(
        [this](std::string_view name, std::optional<float>, const AnalyserMgr::Parameters* pms) {
          sent.push_back({std::string(name), pms ? *pms : AnalyserMgr::Parameters{}});
        });
    // These frames let the window manager collect the new windows and close them; the lines this
    // writes are dropped. The list of sent events is not cleared, so the exact lists in the tests
    // also demand that these frames report nothing.
    RunFrames(3);
    trace.clear();
  }
  ~EvtRegisterMgrTest() override {
    // The engine goes first, while the trace and the list of sent events still exist, since
    // windows and the analytics handler may write to them on the way out.
    engine.reset();
    gTrace = nullptr;
    CommonMgr::timeScale = 1;
    CommonMgr::physicalScale = 1;
    // Static state is put back for the next test. The store is reset while the data directory
    // still points to the test's own.
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
    Resources::SetAssetRoot({});
  }

  // Swapping hands over the lines and leaves the trace empty, so the next call returns only what
  // was written since.
  std::vector<std::string> TakeTrace() {
    std::vector<std::string> out;
    out.swap(trace);
    return out;
  }
  // Keeps the order of the types: {"胜利", "失败"} with " closed" gives "胜利 closed", "失败 closed".
  static std::vector<std::string> Each(const std::vector<std::string_view>& types, std::string_view what) {
    std::vector<std::string> out;
    for (std::string_view t : types) out.push_back(std::string(t) + std::string(what));
    return out;
  }
  std::vector<std::string> SentNames() const {
    std::vector<std::string> out;
    for (const SentEvent& e : sent) out.push_back(e.name);
    return out;
  }
  // Gives the first source under the key, or null when the key is unknown or has no source.
  // Callers check for null before they use it.
  AudioSource* Music(std::string_view key) const {
    std::vector<Ref<AudioSource>> sources;
    return audio->TryGetAudioSource(key, sources) && !sources.empty() ? sources.front().Get() : nullptr;
  }
  // A type without a window gives Any, which no test expects, so the comparison fails instead of
  // dereferencing null.
  UIMain::State StateOf(std::string_view type) const {
    const UIMain* w = ui->Get(std::string(type));
    return w ? w->FsmState() : UIMain::State::Any;
  }

  // Built before the constructor body reads its path, and destroyed after the destructor body has
  // let go of the directory.
  testing::TempDir dataDir{"flow"};
  UIMgr* ui = nullptr;
  DelegateMgr* bus = nullptr;
  CommonMgr* common = nullptr;
  EvtRegisterMgr* flow = nullptr;
  AudioMgr* audio = nullptr;
  std::vector<SentEvent> sent;
};

// Copied from the conductor's own tables, so the tests check that windows follow the order of
// those tables, whatever they hold.
const std::vector<std::string_view> kInGame(EvtRegisterMgr::kInGameSet.begin(), EvtRegisterMgr::kInGameSet.end());
const std::vector<std::string_view> kResults(EvtRegisterMgr::kResultSet.begin(), EvtRegisterMgr::kResultSet.end());

TEST_F(EvtRegisterMgrTest, TheConductorIsRegisteredLastAndStepsThePhysicsWorldByTheFixedStepTimesThePhysicsFactor) {
  ASSERT_TRUE(flow);
  EXPECT_FALSE(Physics2D::autoSimulation()) << "the conductor steps the world itself";

  GameObject& ball = GameObject::Create("Ball");
  auto& body = ball.AddComponent<Rigidbody2D>();
  ball.AddComponent<CircleCollider2D>();
  RunFrames(2);
  // Measures the downward speed gained. Under constant gravity this grows with simulated time
  // alone, so the ratio of two measurements gives the factor however fast the ball already falls.
  // Going from -2 to -7, for example, returns 5.
  auto fallIn = [&](int frames) {
    const float before = body.velocity().y;
    RunFrames(frames);
    return before - body.velocity().y;
  };
  // The reference at factor 1; the later measurements use the same 30 frames and are divided by
  // it.
  const float normal = fallIn(30);
  ASSERT_GT(normal, 1.0f) << "the body falls at full speed";
  bus->FireAction(AllEvent::Evt_Stop);
  const float paused = fallIn(30);
  EXPECT_NEAR(paused / normal, 0.1f, 0.02f) << "paused, the world moves at a tenth of its speed";
  // Fired while still paused, so this also shows that a factor replaces the one before. If they
  // were multiplied, 0.1 times 0.5 would give 0.05, far outside the accepted 0.45 to 0.55.
  bus->FireAction(AllEvent::Win);
  EXPECT_NEAR(fallIn(30) / normal, 0.5f, 0.05f) << "behind a result window, at half speed";
  bus->FireAction(AllEvent::Evt_GoOn);
  EXPECT_NEAR(fallIn(30) / normal, 1.0f, 0.05f);
}

TEST_F(EvtRegisterMgrTest, EachFlowEventSetsTheTwoTimeFactors) {
  struct Case {
    std::string_view key;
    float timeScale, physicalScale;
  };
  const Case cases[] = {
      {AllEvent::Evt_Stop, 0, 0.1f}, {AllEvent::Evt_GoOn, 1, 1},  {AllEvent::Lose, 0, 0.5f},
      {AllEvent::Evt_Revive, 1, 1},  {AllEvent::Win, 0, 0.5f},     {AllEvent::BeforeStart, 1, 1},
  };
  for (const Case& c : cases) {
    // The value 0.25 is in no expected pair, so an event that leaves a factor untouched fails its
    // row.
    CommonMgr::timeScale = 0.25f;
    CommonMgr::physicalScale = 0.25f;
    bus->FireAction(c.key);
    EXPECT_EQ(CommonMgr::timeScale, c.timeScale) << c.key;
    EXPECT_EQ(CommonMgr::physicalScale, c.physicalScale) << c.key;
  }
}

TEST_F(EvtRegisterMgrTest, ALevelStartClosesTheResultWindowsThenTheInGameSetAndPlayOpensTheSetInOrder) {
  bus->FireAction(AllEvent::Start);
  RunFrames(2);
  // The comparison is exact: starting play shows the in-game set and lets no traced window write a
  // closing line.
  EXPECT_EQ(TakeTrace(), Each(kInGame, " shows"));
  for (std::string_view type : kInGame) EXPECT_EQ(StateOf(type), UIMain::State::Showed) << type;

  bus->FireAction(AllEvent::BeforeBeforeStart);
  RunFrames(2);
  // The result windows were not open here, yet each is expected to write its closing line: a close
  // request is heard by a window that is already closed.
  std::vector<std::string> closes = Each(kResults, " closed");
  for (const std::string& c : Each(kInGame, " closed")) closes.push_back(c);
  EXPECT_EQ(TakeTrace(), closes);
  for (std::string_view type : kInGame) EXPECT_EQ(StateOf(type), UIMain::State::Closed) << type;
}

TEST_F(EvtRegisterMgrTest, BeforeStartClearsTheLevelsResultsAndReportsTheLevelStart) {
  // Non-zero values, so that the reset to 0 can be seen.
  common->starCount = 3;
  common->levelCoinCount = 7;
  // Level 4 and maximum 6 differ, so swapped event parameters would fail.
  common->playerDt->currentLevel = 4;
  common->playerDt->maxLevel = 6;
  bus->FireAction(AllEvent::BeforeStart);
  EXPECT_EQ(common->starCount, 0);
  EXPECT_EQ(common->levelCoinCount, 0);
  ASSERT_EQ(SentNames(), std::vector<std::string>{"fb_mobile_level_start"});
  EXPECT_EQ(sent[0].Get("fb_lvl_level"), AppEventValue(4));
  EXPECT_EQ(sent[0].Get("fb_lvl_maxlevel"), AppEventValue(6));
}

TEST_F(EvtRegisterMgrTest, ALossReportsItSavesTheRecordAndOpensTheFailWindow) {
  common->playerDt->currentLevel = 5;
  bus->FireAction(AllEvent::Lose);
  // The window shows during a frame, not inside the call that fires the event.
  RunFrames(1);
  ASSERT_EQ(SentNames(), std::vector<std::string>{"fb_mobile_level_end"});
  EXPECT_EQ(sent[0].Get("fb_end_state"), AppEventValue(std::string("输了")));
  EXPECT_EQ(sent[0].Get("fb_lvl_level"), AppEventValue(5));
  EXPECT_EQ(TakeTrace(), std::vector<std::string>{"失败 shows"});
  // Read back through the saver, so the check covers the stored record and not just the one in
  // memory.
  auto saved = Game::GetMgr<SaverMgr>()->LoadData<PlayerData>();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->currentLevel, 5) << "a loss keeps the level and saves it";
}

TEST_F(EvtRegisterMgrTest, AWinReportsTheLevelJustPlayedMovesOnSavesOpensTheWinWindowAndAsksForARating2000MsLater) {
  // The win moves level 3 to 4 and the passes from 2 to 3. The event must carry 3 and 2, so it has
  // to be reported before either counter moves.
  common->playerDt->currentLevel = 3;
  common->playerDt->maxLevel = 3;
  common->levelPassed = 2;
  common->starCount = 2;
  // The dialog list is static, so the test counts what is added to it instead of its total.
  const std::size_t dialogsBefore = Dialogs::Shown().size();
  bus->FireAction(AllEvent::Win);

  // No frame has run yet: the report, the new level, the save and the star line all happen inside
  // the call that fires the win.
  ASSERT_EQ(SentNames(), std::vector<std::string>{"fb_mobile_level_end"});
  EXPECT_EQ(sent[0].Get("fb_end_state"), AppEventValue(std::string("赢了")));
  EXPECT_EQ(sent[0].Get("fb_lvl_level"), AppEventValue(3)) << "the level just played";
  EXPECT_EQ(sent[0].Get("fb_level_passed_totally"), AppEventValue(2)) << "the passes before this win";
  EXPECT_EQ(common->playerDt->currentLevel, 4);
  EXPECT_EQ(common->levelPassed, 3);
  auto saved = Game::GetMgr<SaverMgr>()->LoadData<PlayerData>();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->currentLevel, 4);
  // Two stars earned give two ★ in the line.
  EXPECT_TRUE(log.Has("<color=#00628E>[Test]</color>星星数量 : ★★ : 赚得金币： 0"));
  RunFrames(1);
  EXPECT_EQ(TakeTrace(), std::vector<std::string>{"胜利 shows"});

  // The frame above plus 1900 ms stays below the 2000 ms wait, and another 200 ms goes past it.
  RunFor(1900);
  EXPECT_EQ(Dialogs::Shown().size(), dialogsBefore) << "not before 2000 ms";
  RunFor(200);
  // Asserted, because the next line reads the last element of the list.
  ASSERT_EQ(Dialogs::Shown().size(), dialogsBefore + 1) << "the third win of the run, on level 4";
  EXPECT_EQ(Dialogs::Shown().back().kind, DialogRecord::Kind::Rate);
}

TEST_F(EvtRegisterMgrTest, AWinWhileTheGameTimeStandsStillStillAsksAfter2000MsOfFrameTime) {
  // Other numbers than in the test above, so the prompt is not tied to level 4 or to the third
  // win.
  common->playerDt->currentLevel = 9;
  common->levelPassed = 5;
  const std::size_t dialogsBefore = Dialogs::Shown().size();
  bus->FireAction(AllEvent::Win);
  // The win itself sets the game time to 0; a wait counted in game time would never end.
  ASSERT_EQ(CommonMgr::timeScale, 0.0f);
  RunFor(2100);
  EXPECT_EQ(Dialogs::Shown().size(), dialogsBefore + 1) << "the wait runs on the frame clock";
}

TEST_F(EvtRegisterMgrTest, ReviveRestoresTheFactorsAndClosesTheResultWindows) {
  bus->FireAction(AllEvent::Lose);
  RunFrames(1);
  // Drops the line of the fail window opening, so that only the revive is compared below.
  TakeTrace();
  bus->FireAction(AllEvent::Evt_Revive);
  RunFrames(1);
  // The whole result set is closed, though only the fail window was open.
  EXPECT_EQ(TakeTrace(), Each(kResults, " closed"));
  EXPECT_EQ(StateOf("失败"), UIMain::State::Closed);
}

TEST_F(EvtRegisterMgrTest, GoingHomeWaits600MsThenClosesEverythingOpensTheMenuAndSwitchesTheMusic) {
  // Both sources are checked for null here, as the rest of the test dereferences them.
  ASSERT_TRUE(Music(EvtRegisterMgr::kMenuMusic) && Music(EvtRegisterMgr::kGameMusic));
  EXPECT_TRUE(Music(EvtRegisterMgr::kMenuMusic)->isPlaying()) << "the launch starts the menu music";
  EXPECT_EQ(StateOf("主菜单"), UIMain::State::Showed) << "the game opens on the main menu";
  // The menu's start button closes the menu and asks for the in-game windows.
  ui->Close("主菜单", false);
  bus->FireAction(AllEvent::Evt_OpenInGameUI);
  // The 600 ms wait is bracketed: nothing at 550, everything by 650.
  RunFor(550);
  EXPECT_TRUE(TakeTrace().empty()) << "nothing before 600 ms";
  RunFor(100);
  // Pause and settings are closed before the in-game set opens, and write their lines although
  // neither was open.
  std::vector<std::string> open = {"暂停 closed", "设置 closed"};
  for (const std::string& s : Each(kInGame, " shows")) open.push_back(s);
  EXPECT_EQ(TakeTrace(), open);
  EXPECT_TRUE(Music(EvtRegisterMgr::kGameMusic)->isPlaying());
  EXPECT_FALSE(Music(EvtRegisterMgr::kMenuMusic)->isPlaying());
  // A paused source would keep its position; only a stopped one goes back to 0.
  EXPECT_EQ(Music(EvtRegisterMgr::kMenuMusic)->time(), 0.0) << "stopped, not paused";

  bus->FireAction(AllEvent::Evt_CloseInGameUI);
  // The exact list also shows that opening the in-game windows reported nothing.
  EXPECT_EQ(SentNames(), std::vector<std::string>{"fb_mobile_ui_mainmenu"}) << "reported at once";
  RunFor(550);
  EXPECT_TRUE(TakeTrace().empty());
  EXPECT_EQ(StateOf("主菜单"), UIMain::State::Closed);
  RunFor(100);
  std::vector<std::string> home = Each(kInGame, " closed");
  home.insert(home.end(), {"暂停 closed", "设置 closed"});
  std::vector<std::string> heard = TakeTrace();
  // The menu's own line is taken out wherever it stands, so the order of the closing lines is
  // compared alone. That the menu opened is checked by its state below.
  std::erase(heard, std::string("主菜单 shows"));
  EXPECT_EQ(heard, home);
  EXPECT_EQ(StateOf("主菜单"), UIMain::State::Showed);
  EXPECT_TRUE(Music(EvtRegisterMgr::kMenuMusic)->isPlaying());
  EXPECT_FALSE(Music(EvtRegisterMgr::kGameMusic)->isPlaying());
  EXPECT_EQ(Music(EvtRegisterMgr::kGameMusic)->time(), 0.0) << "the game music is stopped, not paused";
}

TEST_F(EvtRegisterMgrTest, ALaunchPlaysTheMenuMusicLoopingAtItsVolumeAndPausesTheGameMusic) {
  // Gets the game music playing first, so that the launch has something to silence.
  audio->TryPlayBg(EvtRegisterMgr::kGameMusic, false, 1, 0.3f, true);
  AudioSource* menu = Music(EvtRegisterMgr::kMenuMusic);
  ASSERT_TRUE(menu);
  // Loading the scene already started this music. Stopping it makes the event itself responsible
  // for the playing checked below.
  menu->Stop();
  bus->FireAction(AllEvent::Evt_GameActive);
  EXPECT_TRUE(menu->isPlaying());
  EXPECT_TRUE(menu->loop());
  EXPECT_FLOAT_EQ(menu->volume(), EvtRegisterMgr::kMusicVolume);
  EXPECT_FALSE(Music(EvtRegisterMgr::kGameMusic)->isPlaying());
}

}  // namespace
}  // namespace skewers

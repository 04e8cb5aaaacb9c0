// A level's whole life in the real start scene, on the virtual clock, played as a player plays
// it: every action is a press of the mouse on a headless window, at the place where the game
// draws the control, and every window comes from its template through the window manager. The
// game opens on the main menu; its start button starts the player's level; taps on the input
// pane let the hanging foods go; the in-game bar's pause button and the pause window's buttons
// pause, resume and go home; the result windows' buttons go on, revive and go home.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/AllEvent.h"
#include "core/flow/CommonMgr.h"
#include "core/flow/EvtRegisterMgr.h"
#include "data/SaverMgr.h"
#include "gameplay/PlayFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/system/Dialogs.h"
#include "platform/system/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "screens/UI_OrderList2.h"
#include "screens/UiOrderSlot2.h"
#include "services/AnalyserMgr.h"
#include "services/AudioMgr.h"
#include "services/Sdk_RateMyAppMgr.h"
#include "ui/UIMain.h"
#include "ui/UIMgr.h"
#include "support/HeadlessWindow.h"
#include "support/ObjectPath.h"
#include "support/Pointer.h"

namespace skewers {
namespace {

/// An analytics event as the back end receives it.
struct SentEvent {
  std::string name;
  AnalyserMgr::Parameters parameters;
  double atMs = 0;
  AppEventValue Get(std::string_view key) const {
    for (const auto& [k, v] : parameters)
      if (k == key) return v;
    return std::string("<missing>");
  }
};

const std::vector<std::string> kInGameSet = {"输入面板", "后续食物", "订单", "游戏信息", "游戏内", "金钱"};

class GameLifeTest : public testing::PlayTest {
 protected:
  // A small phone-shaped screen: the canvas lays out 720 × 1280 at 0.375.
  static constexpr int kWidth = 270, kHeight = 480;

  GameLifeTest() {
    Dialogs::SetScriptedAnswer("");  // a rate dialog is dismissed, as a player closing it
    window = testing::OpenHeadlessWindow(kWidth, kHeight, 1);
    ui = Game::GetMgr<UIMgr>();
    audio = Game::GetMgr<AudioMgr>();
    for (std::string_view key : {AllEvent::Evt_Start, AllEvent::Evt_OpenInGameUI, AllEvent::Evt_CloseInGameUI,
                                 AllEvent::Evt_Stop, AllEvent::Evt_GoOn, AllEvent::Evt_Revive})
      Listen(key);
    Game::GetMgr<AnalyserMgr>()->onLogAppEvent.Add(
        [this](std::string_view name, std::optional<float>, const AnalyserMgr::Parameters* pms) {
          sent.push_back({std::string(name), pms ? *pms : AnalyserMgr::Parameters{}, NowMs()});
        });
    RunFrames(1);
  }
  ~GameLifeTest() override {
    engine.reset();
    window.reset();
  }

  /// A press and a release of the mouse at screen pixel (x, y), lower-left origin, and the frame
  /// that takes them.
  void Press(float x, float y) {
    skewers::testing::PushClick(static_cast<int>(x), kHeight - static_cast<int>(y));
    RunFrames(1);
  }
  /// The object named `path` ("Panel/Continue") below the root of the window `type`.
  GameObject* Find(std::string_view type, std::string_view path) const {
    UIMain* w = ui->Get(std::string(type));
    return w ? testing::FindBelow(w->gameObject(), path) : nullptr;
  }
  /// A press at the centre of the button `path` of the window `type`, where it is drawn.
  void PressButton(std::string_view type, std::string_view path) {
    GameObject* go = Find(type, path);
    ASSERT_TRUE(go && go->activeInHierarchy() && go->GetComponent<Button>()) << type << " " << path;
    Vector3 corners[4];
    go->GetComponent<RectTransform>()->GetWorldCorners(corners);
    Press((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
  }
  UIMain::State StateOf(std::string_view type) const {
    const UIMain* w = ui->Get(std::string(type));
    return w ? w->FsmState() : UIMain::State::Any;
  }
  /// Runs until the window `type` has shown and has popped in, so that it takes presses.
  void WaitShown(std::string_view type) {
    ASSERT_TRUE(RunUntil([&] { return StateOf(type) == UIMain::State::Showed; }, 1000)) << type;
    RunFor(500);
  }
  /// The windows drawn on the Still layer now, bottom first.
  std::vector<std::string> StillLayer() const {
    std::vector<std::string> out;
    for (const auto& child : ui->layersList[static_cast<int>(EWindowLayer::Still)]->children())
      if (const UIMain* w = child->GetComponent<UIMain>()) out.push_back(w->uiType);
    return out;
  }
  AudioSource* Music(std::string_view key) const {
    std::vector<Ref<AudioSource>> sources;
    return audio->TryGetAudioSource(key, sources) && !sources.empty() ? sources.front().Get() : nullptr;
  }
  /// The analytics events named `name`.
  std::vector<SentEvent> Sent(std::string_view name) const {
    std::vector<SentEvent> out;
    for (const SentEvent& e : sent)
      if (e.name == name) out.push_back(e);
    return out;
  }
  std::optional<PlayerData> Saved() const { return Game::GetMgr<SaverMgr>()->LoadData<PlayerData>(); }

  /// From the main menu's start button to "游戏开始" of the player's level.
  Level& StartFromTheMenu() {
    PressButton("主菜单", "Start");
    EXPECT_TRUE(RunUntil([&] { return !At(AllEvent::Start).empty(); }, 3000));
    EXPECT_TRUE(levels->curLevel);
    return *levels->curLevel.Get();
  }
  /// The index of the first shown order with a time limit, or -1.
  static int TimedOrder(const Level& level) {
    for (std::size_t p = 0; p < level.curOrderCfgArr.size(); ++p)
      if (level.orderCfgArr[static_cast<std::size_t>(level.curOrderCfgArr[p])].timeNeed != -1)
        return static_cast<int>(level.curOrderCfgArr[p]);
    return -1;
  }
  /// Waits for a food to hang and for the supply to take a throw, then presses on the food.
  /// The food let go, or none.
  Food* ReleaseTheHangingFood(Level& level) {
    if (!RunUntil([&] { return HangingFood(level) && foods->canThrowNow(); }, 5000)) return nullptr;
    Food* food = HangingFood(level);
    const Vector3 at = ScreenPointOf(food->transform().position());
    Press(at.x, at.y);
    return HangingFood(level) == food ? nullptr : food;
  }

  std::unique_ptr<Window> window;
  UIMgr* ui = nullptr;
  AudioMgr* audio = nullptr;
  std::vector<SentEvent> sent;
};

TEST_F(GameLifeTest, FromTheMainMenuALevelIsWonWithTapsOnTheInputPaneAndTheWinScreenLeadsOn) {
  // Two levels were won earlier in this run and the rate record asks from level 2 on, so this
  // win is one after which the game may ask for a rating.
  common->levelPassed = 2;
  Game::GetMgr<Sdk_RateMyAppMgr>()->dt.targetLevel = 2;
  ASSERT_EQ(StateOf("主菜单"), UIMain::State::Showed) << "the game opens on the main menu";
  EXPECT_TRUE(Music(EvtRegisterMgr::kMenuMusic)->isPlaying());
  PressButton("主菜单", "Settings");
  WaitShown("设置");
  PressButton("设置", "Panel/Close");
  RunFor(300);
  EXPECT_EQ(StateOf("设置"), UIMain::State::Closed) << "the menu's settings button opens the settings, closed again";
  EXPECT_EQ(StateOf("主菜单"), UIMain::State::Showed);

  Level& level = StartFromTheMenu();
  EXPECT_EQ(At(AllEvent::Evt_Start).size(), 1u) << "the start button asks for a level";
  EXPECT_EQ(At(AllEvent::Evt_OpenInGameUI).size(), 1u) << "and for the in-game windows";
  EXPECT_EQ(StateOf("主菜单"), UIMain::State::Closed);
  EXPECT_EQ(levels->trueLevel, 1) << "the player's level";
  for (const std::string& type : kInGameSet) EXPECT_EQ(StateOf(type), UIMain::State::Showed) << type;
  EXPECT_EQ(StillLayer(), kInGameSet) << "opened in order: the input pane lies under the others";
  EXPECT_TRUE(Music(EvtRegisterMgr::kGameMusic)->isPlaying());
  EXPECT_FALSE(Music(EvtRegisterMgr::kMenuMusic)->isPlaying());
  ASSERT_EQ(Sent("fb_mobile_level_start").size(), 1u);

  int taps = 0;
  while (At(AllEvent::Win).empty() && At(AllEvent::Lose).empty() && taps < 30) {
    if (!RunUntil([&] { return !At(AllEvent::Win).empty() || (HangingFood(level) && foods->canThrowNow()); },
                  10000))
      break;
    if (!At(AllEvent::Win).empty()) break;
    ASSERT_NE(ReleaseTheHangingFood(level), nullptr) << "a press on the food lets it go, tap " << taps;
    ++taps;
  }
  ASSERT_FALSE(At(AllEvent::Win).empty()) << "won after " << taps << " taps";
  EXPECT_TRUE(At(AllEvent::Lose).empty());
  const double wonAt = At(AllEvent::Win).front();

  const std::vector<SentEvent> ends = Sent("fb_mobile_level_end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].Get("fb_end_state"), AppEventValue(std::string("赢了")));
  EXPECT_EQ(ends[0].Get("fb_lvl_level"), AppEventValue(1)) << "the level just played";
  EXPECT_EQ(ends[0].Get("fb_level_passed_totally"), AppEventValue(2)) << "the wins before this one";
  ASSERT_TRUE(Saved());
  EXPECT_EQ(Saved()->currentLevel, 2) << "the progress is saved at the win";
  EXPECT_EQ(CommonMgr::timeScale, 0.0f);
  EXPECT_EQ(CommonMgr::physicalScale, 0.5f);
  WaitShown("胜利");

  const std::size_t dialogs = Dialogs::Shown().size();
  ASSERT_TRUE(RunUntil([&] { return Dialogs::Shown().size() > dialogs; }, 2500)) << "the rate prompt";
  EXPECT_EQ(Dialogs::Shown().back().kind, DialogRecord::Kind::Rate);
  EXPECT_NEAR(NowMs() - wonAt, 2000, 20) << "2000 ms after the win, on the frame clock";

  // The win screen's next button starts the next level: the result window closes and the
  // in-game windows open again, in order.
  std::vector<std::string> shows;
  for (const std::string& type : kInGameSet)
    ui->Get(type)->onShowing.Add([&shows, type] { shows.push_back(type); });
  const std::size_t starts = At(AllEvent::Start).size();
  PressButton("胜利", "Panel/Next");
  ASSERT_TRUE(RunUntil([&] { return At(AllEvent::Start).size() > starts; }, 3000));
  RunFrames(2);
  EXPECT_EQ(StateOf("胜利"), UIMain::State::Closed);
  EXPECT_EQ(levels->trueLevel, 2);
  EXPECT_EQ(shows, kInGameSet);
  EXPECT_EQ(CommonMgr::timeScale, 1.0f);
  EXPECT_EQ(CommonMgr::physicalScale, 1.0f);
  ASSERT_EQ(Sent("fb_mobile_level_start").size(), 2u);
  EXPECT_EQ(Sent("fb_mobile_level_start")[1].Get("fb_lvl_level"), AppEventValue(2));
  EXPECT_TRUE(UnexpectedErrors().empty()) << UnexpectedErrors().front();
}

TEST_F(GameLifeTest, ThePauseButtonStopsTheOrderTimersAndSlowsTheFallAndContinueRestoresBoth) {
  common->playerDt->currentLevel = 27;  // its first order is timed
  Level& level = StartFromTheMenu();
  ASSERT_TRUE(RunUntil([&] { return TimedOrder(level) >= 0; }, 10000)) << "a timed order is shown";
  const auto timer = [&] { return level.orderTimerArr[static_cast<std::size_t>(TimedOrder(level))]; };
  const float shownWith = timer();
  RunFor(500);
  EXPECT_LT(timer(), shownWith) << "the order's time runs";

  Food* food = ReleaseTheHangingFood(level);
  ASSERT_NE(food, nullptr);
  Rigidbody2D* body = food->GetComponent<Rigidbody2D>();
  ASSERT_NE(body, nullptr);
  RunFrames(2);
  // Speed gained in a tenth of a second of free fall, then the same while paused.
  const auto gainedIn = [&](double ms) {
    const float before = body->velocity().y;
    const double from = NowMs();
    RunFor(ms);
    return (before - body->velocity().y) / static_cast<float>(NowMs() - from);
  };
  const float playing = gainedIn(100);
  ASSERT_GT(playing, 0.005f) << "the food falls";

  PressButton("游戏信息", "Pause");
  EXPECT_EQ(At(AllEvent::Evt_Stop).size(), 1u);
  EXPECT_EQ(CommonMgr::timeScale, 0.0f);
  EXPECT_EQ(CommonMgr::physicalScale, 0.1f);
  const float pausedAt = timer();
  const float heightAt = food->transform().position().y;
  const float paused = gainedIn(500);
  EXPECT_EQ(timer(), pausedAt) << "the order's time stands still";
  EXPECT_NEAR(paused / playing, 0.1f, 0.03f) << "the food keeps falling at a tenth of the speed";
  EXPECT_LT(food->transform().position().y, heightAt);
  WaitShown("暂停");
  EXPECT_EQ(timer(), pausedAt);

  PressButton("暂停", "Panel/Continue");
  EXPECT_EQ(At(AllEvent::Evt_GoOn).size(), 1u);
  EXPECT_EQ(CommonMgr::timeScale, 1.0f) << "exactly";
  EXPECT_EQ(CommonMgr::physicalScale, 1.0f) << "exactly";
  RunFor(500);
  EXPECT_EQ(StateOf("暂停"), UIMain::State::Closed);
  EXPECT_NEAR(pausedAt - timer(), 0.5f, 0.05f) << "the order's time runs again";
  EXPECT_TRUE(UnexpectedErrors().empty()) << UnexpectedErrors().front();
}

TEST_F(GameLifeTest, ALossOpensTheFailScreenReviveReopensTheFailedOrderAndHomeReturnsToTheMenuAfter600Ms) {
  common->playerDt->currentLevel = 27;  // its first order is timed, left to run out
  Level& level = StartFromTheMenu();
  ASSERT_TRUE(RunUntil([&] { return !At(AllEvent::Lose).empty(); }, 60000)) << "a timed order runs out";
  EXPECT_TRUE(At(AllEvent::Win).empty());
  int failed = -1;
  for (std::int32_t k : level.curOrderCfgArr)
    if (level.orderCfgArr[static_cast<std::size_t>(k)].scoreSupply == 0) failed = k;
  ASSERT_GE(failed, 0) << "an order failed";
  const std::vector<SentEvent> ends = Sent("fb_mobile_level_end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].Get("fb_end_state"), AppEventValue(std::string("输了")));
  EXPECT_EQ(ends[0].Get("fb_lvl_level"), AppEventValue(27));
  ASSERT_TRUE(Saved());
  EXPECT_EQ(Saved()->currentLevel, 27) << "a loss keeps the level, saved";
  EXPECT_EQ(CommonMgr::timeScale, 0.0f);
  EXPECT_EQ(CommonMgr::physicalScale, 0.5f);
  WaitShown("失败");

  // Revive: the failed order is open again with 45 s more, and play goes on.
  const float left = level.orderTimerArr[static_cast<std::size_t>(failed)];
  PressButton("失败", "Panel/Revive");
  EXPECT_EQ(At(AllEvent::Evt_Revive).size(), 1u);
  EXPECT_GT(level.orderCfgArr[static_cast<std::size_t>(failed)].scoreSupply, 0);
  EXPECT_NEAR(level.orderTimerArr[static_cast<std::size_t>(failed)], left + 45, 0.05f) << "45 s more";
  EXPECT_EQ(CommonMgr::timeScale, 1.0f);
  EXPECT_EQ(CommonMgr::physicalScale, 1.0f);
  RunFor(1000);
  EXPECT_EQ(StateOf("失败"), UIMain::State::Closed);
  EXPECT_LT(level.orderTimerArr[static_cast<std::size_t>(failed)], left + 45) << "its time runs again";
  const UI_OrderList2* list = ui->Get("订单")->GetComponent<UI_OrderList2>();
  ASSERT_TRUE(list && list->slotList.size() > static_cast<std::size_t>(failed));
  UiOrderSlot2* row = list->slotList[static_cast<std::size_t>(failed)].Get();
  ASSERT_TRUE(row && row->failImg);
  EXPECT_FALSE(row->failImg->gameObject().activeInHierarchy()) << "its row no longer shows it failed";

  // Home from the pause window: nothing before 600 ms, then the main menu with its music.
  PressButton("游戏信息", "Pause");
  WaitShown("暂停");
  PressButton("暂停", "Panel/Home");
  ASSERT_EQ(At(AllEvent::Evt_CloseInGameUI).size(), 1u);
  EXPECT_EQ(Sent("fb_mobile_ui_mainmenu").size(), 1u) << "reported at once";
  RunFor(550);
  EXPECT_EQ(StateOf("主菜单"), UIMain::State::Closed) << "nothing before 600 ms";
  for (const std::string& type : kInGameSet) EXPECT_EQ(StateOf(type), UIMain::State::Showed) << type;
  EXPECT_TRUE(Music(EvtRegisterMgr::kGameMusic)->isPlaying());
  RunFor(100);
  EXPECT_EQ(StateOf("主菜单"), UIMain::State::Showed);
  for (const std::string& type : kInGameSet) EXPECT_EQ(StateOf(type), UIMain::State::Closed) << type;
  EXPECT_EQ(StateOf("暂停"), UIMain::State::Closed);
  EXPECT_TRUE(Music(EvtRegisterMgr::kMenuMusic)->isPlaying());
  EXPECT_FALSE(Music(EvtRegisterMgr::kGameMusic)->isPlaying());
  EXPECT_EQ(Music(EvtRegisterMgr::kGameMusic)->time(), 0.0) << "the game music is stopped, not paused";
  RunFor(600);
  EXPECT_FALSE(levels->curLevel) << "the level is removed";
  EXPECT_TRUE(UnexpectedErrors().empty()) << UnexpectedErrors().front();
}

}  // namespace
}  // namespace skewers

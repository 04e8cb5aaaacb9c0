// The screens of the main menu, the level info, the input pane, the next-food preview, the
// pop-up and the level-jump panel, in the real start scene with a headless window: taps are SDL
// pointer events, windows come from their templates through the window manager.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/LocalizeMgr.h"
#include "gameplay/PlayFixture.h"
#include "platform/system/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "screens/UI_Faxing.h"
#include "screens/UI_FoodToNew.h"
#include "screens/UI_GameInfo.h"
#include "screens/UI_GameInfo2.h"
#include "screens/UI_InputPane.h"
#include "screens/UI_MainMenu.h"
#include "screens/UI_PopPanel.h"
#include "ui/UIMain.h"
#include "ui/UIMgr.h"
#include "support/HeadlessWindow.h"
#include "support/Pointer.h"

namespace skewers {
namespace {

// Checks six screens at work in the start scene, and a few more pieces without it. The scene tests
// open a window by its template name through the window manager, act on it with an SDL click, a
// button click or an event on the bus, and then read its widgets. Loading and taps need frames to
// run before the result can be read, while several bus events are checked at once. The lone-screen
// tests build their objects by hand around a bare event bus, and the last test calls static number
// helpers that need no engine.
constexpr int kWidth = 540, kHeight = 960;

class FlowScreensTest : public testing::PlayTest {
 protected:
  FlowScreensTest() {
    window = testing::OpenHeadlessWindow(kWidth, kHeight, 1);
    ui = Game::GetMgr<UIMgr>();
    RunFrames(1);
  }
  // The engine is torn down first here, while the window still exists. The two time scales are
  // static, so they outlive the engine, and a value left over from one test would change the speed
  // of the next.
  ~FlowScreensTest() override {
    engine.reset();
    window.reset();
    CommonMgr::timeScale = 1;
    CommonMgr::physicalScale = 1;
  }

  /// A press and a release at screen pixel (x, y), lower-left origin, in the next frame.
  static void Press(float x, float y) {
    // SDL counts y from the top and callers count from the bottom, so y is flipped: 100 becomes
    // 960 - 100 = 860. The click is only queued here and takes effect when the caller runs a
    // frame.
    skewers::testing::PushClick(static_cast<int>(x), kHeight - static_cast<int>(y));
  }
  /// Opens the window of `type` and runs until it has shown; its screen component of type T.
  template <class T>
  T* Open(const std::string& type) {
    // CreateMain is not awaited, so two frames pass before the window is looked up. If it is still
    // not there the result is null, which callers assert on before they touch the screen.
    ui->CreateMain(type);
    RunFrames(2);
    UIMain* w = ui->Get(type);
    return w ? w->GetComponent<T>() : nullptr;
  }

  std::unique_ptr<Window> window;
  UIMgr* ui = nullptr;
};

TEST_F(FlowScreensTest, APressOnTheInputPaneReleasesTheHangingFoodAndPressesCloserThan80MsApartAreIgnored) {
  Level& level = StartLevel(1);
  ASSERT_TRUE(RunUntil([&] { return HangingFood(level) != nullptr; }, 3000));
  UIMain* paneWindow = ui->Get("输入面板");
  ASSERT_TRUE(paneWindow) << "the game flow opens the input pane when play begins";
  UI_InputPane* pane = paneWindow->GetComponent<UI_InputPane>();
  ASSERT_TRUE(pane);
  Food* food = HangingFood(level);
  // Taken before the press, because the food no longer hangs there afterwards; the later presses
  // reuse the same point.
  const Vector3 at = ScreenPointOf(food->transform().position());
  // Well away from the level info's and the next-food's controls, which take their own taps.
  Press(at.x, at.y);
  RunFrames(1);
  EXPECT_EQ(HangingFood(level), nullptr) << "the press reached the food supply";
  // The timer restarts at an accepted press. One frame lasts about 0.0167 s, so a value below 0.02
  // means the restart happened in the frame just run.
  EXPECT_LT(pane->timer, 0.02f) << "the press was accepted";

  RunFrames(6);  // 0.1 s after the accepted press
  Press(at.x, at.y);
  RunFrames(1);
  EXPECT_LT(pane->timer, 0.02f) << "0.1 s later: accepted";
  RunFrames(2);  // 0.05 s after it
  Press(at.x, at.y);
  RunFrames(1);
  // Two frames and then the frame of the press make three, about 0.05 s since the last accepted
  // press. That is under the 80 ms gap, so the timer stands near 0.05; an accepted press would
  // have put it back below 0.02.
  EXPECT_GT(pane->timer, 0.04f) << "0.05 s later: ignored, the timer runs on";
}

TEST_F(FlowScreensTest, TheLevelJumpPanelClampsTheTypedLevelToTheDesignedOnesAndSkipsTheRegularLoad) {
  struct Case {
    std::int32_t startRndLevel;
    std::string typed;
    std::int32_t loaded;
  };
  // With 20 designed levels the valid indexes are 0 to 19, so "25" loads 19 and "-3" loads 0. The
  // spaces around the 7 are dropped and the number passes unchanged.
  const Case cases[] = {{20, "25", 19}, {20, "-3", 0}, {30, "999", 29}, {30, " 7 ", 7}};
  UI_Faxing* panel = Open<UI_Faxing>("发行面板");
  ASSERT_TRUE(panel && panel->inputField && panel->btn);
  for (const Case& c : cases) {
    // The panel was opened once, before the loop, so the limit has to be read at the click and not
    // when the panel opened.
    levels->startRndLevel = c.startRndLevel;
    // Counted afresh for each case: one load raises the count by exactly one, and a regular load
    // running beside the jump would make it two.
    const std::size_t starts = At(AllEvent::BeforeBeforeStart).size();
    panel->inputField->SetText(c.typed);
    ASSERT_TRUE(panel->btn->Click());
    RunFor(700);
    EXPECT_EQ(levels->trueLevel, c.loaded) << c.typed;
    EXPECT_EQ(At(AllEvent::BeforeBeforeStart).size(), starts + 1) << c.typed << ": the regular load did nothing";
    // A late start event of this load would be counted in the next case, so more time passes
    // before that case takes its count.
    RunFor(1500);
  }
  // One count covers both texts. If either click loaded a level, the size would have grown after
  // the 700 ms wait below.
  const std::size_t starts = At(AllEvent::BeforeBeforeStart).size();
  // The number field keeps letters out; what it holds then is no number.
  for (std::string typed : {"abc", ""}) {
    panel->inputField->SetTextWithoutNotify(typed);
    panel->btn->Click();
  }
  RunFor(700);
  EXPECT_EQ(At(AllEvent::BeforeBeforeStart).size(), starts) << "text that is not a number loads nothing";
}

TEST_F(FlowScreensTest, TheLevelJumpPanelNamesTheLevelActuallyLoadedWhenItShowsInThePlayersLanguage) {
  LocalizeMgr* localize = Game::GetMgr<LocalizeMgr>();
  ASSERT_NE(localize, nullptr);
  localize->ChangeLanguage(6);
  // Set before the window opens, since the sentence is composed when the panel shows.
  levels->trueLevel = 7;
  UI_Faxing* panel = Open<UI_Faxing>("发行面板");
  ASSERT_TRUE(panel && panel->text);
  EXPECT_EQ(panel->text->text(), "实际关卡为： 7");

  // The check after the second opening still reads the panel pointer from the first, so the test
  // relies on the closed window being shown again and not rebuilt.
  ui->Close("发行面板", false);
  RunFrames(2);
  localize->ChangeLanguage(10);
  levels->trueLevel = 12;
  Open<UI_Faxing>("发行面板");
  EXPECT_EQ(panel->text->text(), "Level loaded: 12");
  // Without a manager the Chinese sentence is the fallback, even though the language was just
  // changed to the one with English text.
  EXPECT_EQ(UI_Faxing::LoadedText(nullptr, 3), "实际关卡为： 3") << "without a localisation manager";
}

TEST_F(FlowScreensTest, TheNextFoodPreviewShowsTheSuppliesNextFoodOnItsColour) {
  UI_FoodToNew* preview = Open<UI_FoodToNew>("后续食物");
  ASSERT_TRUE(preview && !preview->images.empty());
  UiFoodSlot* slot = preview->images.front().Get();
  ASSERT_TRUE(slot && slot->foodImg && slot->labelImg);
  EXPECT_FALSE(slot->foodImg->enabled()) << "no picture before the first food";
  // The number is a food type and indexes both the icon list and the colour list. The event is
  // handled inside FireAction, so no frame is needed before the checks.
  foods->foodToNew = {3};
  bus->FireAction(AllEvent::NextFoods);
  EXPECT_TRUE(slot->foodImg->enabled());
  EXPECT_EQ(slot->foodImg->sprite(), foods->spriteList[3]);
  Color expected = foods->foodColor[3];
  // The label takes the food's colour but an alpha of its own, 0.8, whatever alpha the colour list
  // holds.
  expected.a = 0.8f;
  EXPECT_EQ(slot->labelImg->color(), expected);

  foods->foodToNew.clear();
  bus->FireAction(AllEvent::NextFoods);
  EXPECT_TRUE(log.Contains("the food supply has no next food to show", LogLevel::Error));
  EXPECT_EQ(slot->foodImg->sprite(), foods->spriteList[3]) << "an empty queue leaves the preview as it was";
  foods->foodToNew = {99};
  bus->FireAction(AllEvent::NextFoods);
  EXPECT_TRUE(log.Contains("food type 99 has no icon or no colour", LogLevel::Error));
}

TEST_F(FlowScreensTest, TheLevelCaptionFollowsEveryLevelStartWithThePlayersLevel) {
  UI_GameInfo* info = Open<UI_GameInfo>("游戏信息");
  ASSERT_TRUE(info && info->txt);
  common->playerDt->maxLevel = 12;
  bus->FireAction(AllEvent::Start);
  const std::string format = Game::GetMgr<LocalizeMgr>()->GetByKey(38u);
  // This must stop the test when it fails: the replace below would be given npos as its position
  // and throw.
  ASSERT_NE(format.find("{0}"), std::string::npos) << "key 38 holds one placeholder: " << format;
  // The caption uses the player's maxLevel, 12 here, and not the index of a loaded level. The 3 is
  // the length of "{0}".
  EXPECT_EQ(info->txt->text(), std::string(format).replace(format.find("{0}"), 3, "12"));
}

TEST_F(FlowScreensTest, ThePopUpShowsTheLastTextFiredToIt) {
  UI_PopPanel* pop = Open<UI_PopPanel>("弹窗");
  ASSERT_TRUE(pop && pop->label);
  bus->Fire(std::string("先完成订单"), UI_PopPanel::kTextKey);
  // Fired with no frame in between, so the second text has to replace the first and not wait
  // behind it.
  bus->Fire(std::string("Level locked"), UI_PopPanel::kTextKey);
  EXPECT_EQ(pop->label->text(), "Level locked");
}

// ---- Screens on their own, without the start scene ----

class LoneScreenTest : public testing::EngineTest {
 protected:
  // No start scene brings up the managers here, so the bus is registered and the game marked as
  // initialised by hand. No level manager is added, which the caption test below depends on.
  LoneScreenTest() {
    bus = Game::AddMgr<DelegateMgr>(false);
    Game::SetIsInited(true);
  }
  DelegateMgr* bus = nullptr;
};

TEST_F(LoneScreenTest, ACaptionWithoutALevelManagerHidesItselfOneFrameAfterItsFirst) {
  GameObject& go = GameObject::Create("Caption");
  Text& text = go.AddComponent<Text>();
  go.AddComponent<UI_GameInfo2>().txt = &text;
  RunFrames(1);
  EXPECT_TRUE(go.activeSelf());
  RunFrames(1);
  EXPECT_FALSE(go.activeSelf());
}

TEST_F(LoneScreenTest, EveryTapOnTheMainMenusStartButtonFiresTheStartRequest) {
  GameObject& go = GameObject::Create("MainMenu");
  // Built while inactive, so the window type and the start button are already set when the menu
  // first becomes active.
  go.SetActive(false);
  Button& start = go.AddComponent<Button>();
  UIMain& window = go.AddComponent<UIMain>();
  window.uiType = "主菜单";
  go.AddComponent<UI_MainMenu>().startBtn = &start;
  go.SetActive(true);
  int heard = 0;
  testing::HeardAt listener;
  // The handler captures the counter by reference and is registered under the listener's address,
  // so both must live until the last click.
  bus->SubAcion(&listener, [&heard] { ++heard; }, AllEvent::Evt_Start);
  RunFrames(1);
  start.Click();
  start.Click();
  EXPECT_EQ(heard, 2) << "the menu does not guard against a second tap";
}

TEST(UI_FaxingParse, ReadsADecimal32BitNumberWithSpacesAndSignAndNothingElse) {
  struct Case {
    std::string_view typed;
    std::optional<std::int32_t> value;
  };
  // The largest 32-bit value, 2147483647, is read, and one more gives no value instead of wrapping
  // round. Spaces may stand around the number but not inside it, and one sign at most is taken.
  const Case cases[] = {{"25", 25},      {"-3", -3},         {" 7 ", 7},         {"+4", 4},
                        {"", {}},        {"abc", {}},        {"12x", {}},        {"1 2", {}},
                        {"2147483647", 2147483647}, {"2147483648", {}}, {"+-1", {}}, {"0x10", {}}};
  for (const Case& c : cases) EXPECT_EQ(UI_Faxing::ParseLevel(c.typed), c.value) << c.typed;
  EXPECT_EQ(UI_Faxing::ClampLevel(25, 20), 19);
  EXPECT_EQ(UI_Faxing::ClampLevel(-3, 20), 0);
  EXPECT_EQ(UI_Faxing::ClampLevel(999, 30), 29);
  // The upper bound is the limit less one, which would be -1 here; the result still stays at 0.
  EXPECT_EQ(UI_Faxing::ClampLevel(5, 0), 0) << "no designed level: level 0";
}

}  // namespace
}  // namespace skewers

// Sub_UIBtn driven by real taps: one tap opens one window and closes another in list order,
// the event types 3 and 4 fire alike and unknown ones do nothing, the pop-up action opens "弹窗"
// and sends it the text a frame later, empty texts and short type lists are refused, and a tap
// reaches only the button of the window on top.
#include "screens/Sub_UIBtn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "platform/scene/Resources.h"
#include "platform/tasks/Time.h"

namespace skewers {
namespace {

using testing::Listener;
using testing::ScreensTest;
using testing::WindowSetup;
using Lines = std::vector<std::string>;
using EType = Sub_UIBtn::EType;

// The tests share one pattern: build the windows, run two frames so the buttons are bound, tap at
// (100, 120), then look at the windows, the bus and the log. A tap before those two frames would
// find the button unbound.
class Sub_UIBtnTest : public ScreensTest {
 protected:
  /// A window of `type` shown at start, with a button at (60, 100), 80 × 40, whose Sub_UIBtn
  /// holds `names` and `types`.
  Sub_UIBtn& MakeButtonWindow(const std::string& type, std::vector<std::string> names, std::vector<EType> types,
                              EWindowLayer layer = EWindowLayer::Still) {
    UIMain& w = MakeScreenWindow({.type = type, .defaultLayer = layer});
    // The button covers x 60 to 140 and y 100 to 140, so the taps at (100, 120) land on its
    // centre: 60 + 80 / 2 and 100 + 40 / 2.
    Button& button = AddButton(w.gameObject(), type + " button", 60, 100);
    auto& blocks = button.gameObject().AddComponent<Sub_UIBtn>();
    // The lists run in parallel: the text at an index goes with the type at the same index. They
    // can be filled after the component is added because binding happens in a later frame.
    blocks.evtNameList = std::move(names);
    blocks.evtTypeList = std::move(types);
    return blocks;
  }
};

TEST_F(Sub_UIBtnTest, OneTapOpensTheSettingsThenClosesTheMainMenu) {
  UIMain& menu = MakeScreenWindow({.type = "主菜单"});
  Button& button = AddButton(menu.gameObject(), "设置 button", 60, 100);
  auto& blocks = button.gameObject().AddComponent<Sub_UIBtn>();
  blocks.evtNameList = {"设置", "主菜单"};
  blocks.evtTypeList = {EType::创建面板, EType::关闭面板};
  UIMain& settings = MakeScreenWindow({.type = "设置", .awakeHideen = true});
  RunFrames(2);  // the windows' first frame, then the buttons are bound
  ASSERT_TRUE(Under(settings, EWindowLayer::Hiden));
  // Drops the lines written while the windows started, so the next trace holds only what the tap
  // caused.
  TakeTrace();

  Tap(100, 120);
  EXPECT_EQ(TakeTrace(), (Lines{"设置.OnShowing", "设置.OnShowed", "主菜单.OnClosing", "主菜单.OnClosed"}));
  EXPECT_TRUE(Under(settings, EWindowLayer::Still));
  EXPECT_TRUE(Under(menu, EWindowLayer::Hiden));
}

TEST_F(Sub_UIBtnTest, EventTypesThreeAndFourFireAlikeAndOtherTypesDoNothing) {
  struct Case {
    std::int32_t type;
    bool fires;
  };
  // 5 and -1 lie on either side of the types that fire. The cast below lets them into the list as
  // a designer's stray number would be.
  for (const Case& c : {Case{3, true}, Case{4, true}, Case{5, false}, Case{-1, false}}) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    const std::string key = "按钮事件" + std::to_string(c.type);
    Sub_UIBtn& blocks = MakeButtonWindow("窗口" + std::to_string(c.type), {key}, {static_cast<EType>(c.type)});
    RunFrames(2);
    Listener typed, plain;
    std::vector<std::string> heard;
    // Two subscribers listen to the same key, one for the object payload and one for the bare key.
    // A firing type reaches both, the object first, and the shared list keeps that order.
    bus->Sub<Ref<GameObject>>(&typed, [&](const Ref<GameObject>& go) { heard.push_back("object " + go->name()); }, key);
    bus->SubAcion(&plain, [&] { heard.push_back("key"); }, key);
    // Cleared after binding, so the check for an empty log covers the tap alone.
    log.Clear();

    Tap(100, 120);
    if (c.fires) {
      EXPECT_EQ(heard, (Lines{"object " + blocks.gameObject().name(), "key"}));
      EXPECT_TRUE(log.Has("<color=#00628E>[Test]</color>发射事件 :  " + key));
    } else {
      EXPECT_TRUE(heard.empty());
      EXPECT_TRUE(log.Lines().empty()) << "a tap of an unknown type does nothing at all";
    }
    mgr->Close("窗口" + std::to_string(c.type));  // out of the way of the next case's button
  }
}

TEST_F(Sub_UIBtnTest, ThePopUpActionOpensThePopUpFirstAndSendsItTheTextAFrameLater) {
  MakeButtonWindow("游戏内", {"金币不足"}, {EType::弹窗信息});
  UIMain& pop = MakeScreenWindow({.type = "弹窗", .defaultLayer = EWindowLayer::Pop, .awakeHideen = true});
  RunFrames(2);
  Listener popPanel;
  std::vector<std::string> heard;
  // The frame number and the pop-up's state are noted at the moment the text arrives; read after
  // the run, they could already have changed.
  bus->Sub<std::string>(&popPanel, [&](const std::string& text) {
    heard.push_back(text + " in frame " + std::to_string(Time::frameCount()) +
                    (pop.FsmState() == UIMain::State::Showed ? ", shown" : ", not shown"));
  }, "弹窗信息");

  Tap(100, 120);
  // Tap has run exactly one frame, so this is the frame that handled it. If that is frame 10, the
  // text must arrive in frame 11.
  const std::int64_t tapFrame = Time::frameCount();
  EXPECT_EQ(pop.FsmState(), UIMain::State::Showed) << "opened in the frame of the tap";
  EXPECT_TRUE(heard.empty());
  RunFrames(1);
  EXPECT_EQ(heard, (Lines{"金币不足 in frame " + std::to_string(tapFrame + 1) + ", shown"}));
}

TEST_F(Sub_UIBtnTest, APopUpStillLoadingGetsTheTextOnceItIsMade) {
  Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/screens");  // UI/弹窗 is a template
  MakeButtonWindow("游戏内", {"金币不足"}, {EType::弹窗信息});
  RunFrames(2);
  TakeTrace();

  Tap(100, 120);
  // The template has to load, start and subscribe before the text can reach it, so this case
  // allows three frames instead of one.
  RunFrames(3);
  const Lines heard = TakeTrace();
  // Searches the whole trace, because the new window's own showing lines may stand before or after
  // the text.
  EXPECT_NE(std::find(heard.begin(), heard.end(), "弹窗 heard 金币不足"), heard.end())
      << "the first pop-up shows its text: " << ::testing::PrintToString(heard);
  ASSERT_NE(mgr->Get("弹窗"), nullptr);

  Tap(100, 120);  // loaded now: the text goes out one frame after the tap
  // The pop-up may report its showing in the tap's frame, but the text must not be there yet.
  EXPECT_TRUE(trace.empty() || trace == (Lines{"弹窗.OnShowed"}));
  RunFrames(1);
  EXPECT_EQ(trace.back(), "弹窗 heard 金币不足");
}

TEST_F(Sub_UIBtnTest, APopUpThatCannotBeMadeIsReportedOnceAndSendsNothing) {
  Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/gameplay");  // no UI/弹窗 there
  MakeButtonWindow("游戏内", {"金币不足"}, {EType::弹窗信息});
  RunFrames(2);
  Listener listener;
  int heard = 0;
  bus->Sub<std::string>(&listener, [&](const std::string&) { ++heard; }, "弹窗信息");
  Tap(100, 120);
  // The same three frames the loading case allows, so a text sent late in spite of the failure
  // would still be counted.
  RunFrames(3);
  EXPECT_EQ(log.Count("UnobservedTaskException: 弹窗 UI 错误: ResLoader: no template at 'UI/弹窗'"), 1);
  EXPECT_EQ(heard, 0);
}

TEST_F(Sub_UIBtnTest, EmptyTextsAreRefusedAndNothingHappens) {
  MakeButtonWindow("游戏内", {"", "", ""}, {EType::创建面板, EType::关闭面板, EType::UI组件事件});
  RunFrames(2);
  // Cleared after binding, so the three refusals counted below come from the tap, one for each
  // entry.
  log.Clear();
  Tap(100, 120);
  EXPECT_EQ(log.Count(" 为空"), 3);
  // Only the game window is listed: the refused create request made no window.
  EXPECT_EQ(mgr->uiList.size(), 1u);
}

TEST_F(Sub_UIBtnTest, ATypeListShorterThanTheTextsStopsTheBindingAtTheFirstMissingType) {
  MakeButtonWindow("主菜单", {"设置", "暂停"}, {EType::创建面板});
  MakeScreenWindow({.type = "设置", .awakeHideen = true});
  MakeScreenWindow({.type = "暂停", .awakeHideen = true});
  RunFrames(2);
  // The error is logged at binding, before any tap. With 1 type for 2 texts, index 0 is still
  // bound and index 1 is not, so the tap opens 设置 and leaves 暂停 closed.
  EXPECT_TRUE(log.Contains("evtTypeList holds 1 types for 2 texts; '暂停' and the texts after it are not bound",
                           LogLevel::Error));
  Tap(100, 120);
  EXPECT_EQ(mgr->Get("设置")->FsmState(), UIMain::State::Showed);
  EXPECT_EQ(mgr->Get("暂停")->FsmState(), UIMain::State::Closed);
}

TEST_F(Sub_UIBtnTest, ATapReachesOnlyTheButtonOfTheWindowOnTop) {
  // Both buttons cover the same pixels, so only the layers of their windows decide which one gets
  // the tap.
  MakeButtonWindow("游戏内", {"底下"}, {EType::UI组件事件}, EWindowLayer::Still);
  MakeButtonWindow("暂停", {"上面"}, {EType::UI组件事件}, EWindowLayer::Pop);
  RunFrames(2);
  Listener listener;
  std::vector<std::string> heard;
  bus->SubAcion(&listener, [&] { heard.push_back("底下"); }, "底下");
  bus->SubAcion(&listener, [&] { heard.push_back("上面"); }, "上面");

  Tap(100, 120);
  EXPECT_EQ(heard, (Lines{"上面"})) << "the pop-up layer covers the still one";
  // With the upper window closed, the same tap must now reach the lower button. The list is not
  // cleared in between, so it also shows that 上面 did not fire a second time.
  mgr->Close("暂停");
  Tap(100, 120);
  EXPECT_EQ(heard, (Lines{"上面", "底下"})) << "a parked window takes no taps";
}

}  // namespace
}  // namespace skewers

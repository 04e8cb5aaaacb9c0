// The window manager (UIMgr): registration and layers, Show/Close/Remove/Get of registered and
// unregistered types, the collection of the windows placed under it, and CreateMain's three
// ways to a window — the registered one, the one placed in the scene, a new one from its
// template — with its errors.
#include "ui/UIMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/scene/Object.h"

namespace skewers {
namespace {

using testing::UiTest;
using testing::WindowSetup;
using Lines = std::vector<std::string>;

using UIMgrTest = UiTest;

// Order inside a layer is child order, so the last child draws on top. Registration and attaching
// are separate steps: a type clash refuses only the first.
TEST_F(UIMgrTest, ATypeIsRegisteredOnceButEveryWindowIsAttachedOnTopOfItsLayer) {
  UIMain& first = MakeWindow({.type = "设置", .defaultLayer = EWindowLayer::Pop});
  UIMain& other = MakeWindow({.type = "暂停", .defaultLayer = EWindowLayer::Pop});
  EXPECT_TRUE(OnTop(other));
  // The Pop root now holds 设置, 暂停 and this window, three children, while uiList stays at two
  // entries.
  UIMain& second = MakeWindow({.type = "设置", .defaultLayer = EWindowLayer::Pop});

  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>uimgr:create :exist 设置"));
  EXPECT_EQ(mgr->Get("设置"), &first) << "the first window stays registered";
  EXPECT_EQ(mgr->uiList.size(), 2u);
  EXPECT_EQ(mgr->uiList[0].Get(), &first);
  EXPECT_EQ(mgr->uiList[1].Get(), &other);
  EXPECT_TRUE(Under(second, EWindowLayer::Pop)) << "the refused window is still attached";
  EXPECT_TRUE(OnTop(second)) << "the last attached window draws on top of its layer";

  // The children go from first, other, second to other, second, first. The registered list plays
  // no part in the drawing order.
  mgr->SetViewParent(&first, EWindowLayer::Pop);
  EXPECT_TRUE(OnTop(first)) << "attaching again moves a window to the top";
  EXPECT_EQ(mgr->AddUIMain(nullptr, EWindowLayer::Still, "x"), nullptr);
  EXPECT_EQ(mgr->Get("x"), nullptr);
}

TEST_F(UIMgrTest, ALayerWithoutARootIsAnErrorThatMovesNothing) {
  UIMain& window = MakeWindow({.type = "设置", .defaultLayer = EWindowLayer::Dynamic});
  // This keeps the entries for Hiden (0) and Still (1), so Pop, at index 3, lies past the end of
  // the list. The window is built before the cut, while its own layer still has a root.
  mgr->layersList.resize(2);
  mgr->SetViewParent(&window, EWindowLayer::Pop);
  EXPECT_TRUE(log.Contains("no root for the layer Pop in layersList (2 set)", LogLevel::Error));
  EXPECT_TRUE(Under(window, EWindowLayer::Dynamic));
}

TEST_F(UIMgrTest, UnregisteredTypesChangeNothing) {
  // The manager's first frame may log lines of its own. They are dropped here so that the checks
  // below see only what the calls write.
  RunFrames(1);
  log.Clear();
  Task<Ref<UIMain>> shown = mgr->Show("胜利");
  ASSERT_TRUE(shown.IsCompletedSuccessfully());
  // An unknown type gives a completed task with a null result, not a faulted one, so a caller of
  // Show has to check the result.
  EXPECT_EQ(shown.Result(), nullptr);
  EXPECT_TRUE(log.Has("SHow() : 不存在UI 胜利"));
  EXPECT_TRUE(log.Contains("不存在UI", LogLevel::Error));

  // The error from Show has to go first, or the check for an empty log would fail on it.
  log.Clear();
  EXPECT_TRUE(mgr->Close("胜利").IsCompletedSuccessfully());
  mgr->Remove("胜利");
  EXPECT_EQ(mgr->Get("胜利"), nullptr);
  EXPECT_TRUE(log.Lines().empty()) << "Close, Remove and Get of an unknown type say nothing";

  Task<Ref<UIMain>> none = mgr->CreateMain("");
  ASSERT_TRUE(none.IsCompletedSuccessfully());
  EXPECT_EQ(none.Result(), nullptr);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(UIMgrTest, RemoveUnregistersAndDestroysTheWindow) {
  UIMain& window = MakeWindow({.type = "订单"});
  // The Ref tests false once its object is destroyed. The plain reference gives no such sign and
  // must not be used after Remove.
  Ref<GameObject> object = &window.gameObject();
  mgr->Remove("订单");
  EXPECT_EQ(mgr->Get("订单"), nullptr);
  EXPECT_TRUE(mgr->uiList.empty());
  // The type is unregistered at once, but the object is checked only after a frame, which leaves
  // room for a destruction put off to the frame's end.
  RunFrames(1);
  EXPECT_FALSE(object);
}

TEST_F(UIMgrTest, ShowAndCloseGoThroughTheRegisteredWindow) {
  UIMain& window = MakeWindow({.type = "暂停", .showDelay = 0.25f, .awakeHideen = true});
  // With awakeHideen set, the window's first frame closes and parks it, so the Show below starts
  // from a closed window. The notification from that close is then thrown away.
  RunFrames(1);
  TakeTrace();
  Task<Ref<UIMain>> shown = mgr->Show("暂停");
  EXPECT_FALSE(shown.IsCompleted()) << "the task completes with the show";
  // 250 ms of virtual time is the whole showDelay of 0.25 s. closeDelay is 0, so the later Close
  // completes within the call.
  RunFor(250);
  ASSERT_TRUE(shown.IsCompletedSuccessfully());
  EXPECT_EQ(shown.Result().Get(), &window);
  EXPECT_EQ(TakeTrace(), (Lines{"暂停.OnShowing", "暂停.OnShowed"}));
  EXPECT_TRUE(mgr->Close("暂停").IsCompletedSuccessfully());
  EXPECT_EQ(TakeTrace(), (Lines{"暂停.OnClosing", "暂停.OnClosed"}));
  EXPECT_TRUE(Under(window, EWindowLayer::Hiden));
}

// Three starting points are compared: two windows switched off under the manager itself, and one
// switched on but held inactive by its parent, the Hiden root.
TEST_F(UIMgrTest, WindowsPlacedUnderTheManagerAreCollectedBeforeItsFirstFrame) {
  UIMain& menu = MakeWindow({.type = "主菜单"}, nullptr, false);
  UIMain& pause = MakeWindow({.type = "暂停", .defaultLayer = EWindowLayer::Pop, .awakeHideen = true}, nullptr, false);
  UIMain& parked = MakeWindow({.type = "设置"}, &Root(EWindowLayer::Hiden), true);
  EXPECT_EQ(mgr->Get("主菜单"), nullptr) << "stored inactive: not created yet";

  RunFrames(1);
  EXPECT_EQ(mgr->Get("主菜单"), &menu);
  EXPECT_EQ(mgr->Get("暂停"), &pause);
  EXPECT_EQ(mgr->Get("设置"), nullptr) << "under the inactive Hiden root it has not run its creation step";
  // allInit holds every window found under the manager, registered or not. That is how a parked
  // window can be known here while Get still returns null for it.
  EXPECT_EQ(mgr->allInit.size(), 3u);
  EXPECT_EQ(mgr->allInit["设置"].Get(), &parked);
  EXPECT_TRUE(log.Has("<color=#00628E>[Test]</color>主菜单"));
  EXPECT_TRUE(log.Has("<color=#00628E>[Test]</color>设置"));

  RunFrames(1);  // the windows' own first frame
  EXPECT_TRUE(Under(menu, EWindowLayer::Still));
  EXPECT_EQ(menu.FsmState(), UIMain::State::Showed);
  EXPECT_TRUE(Under(pause, EWindowLayer::Hiden)) << "awakeHideen: closed and parked";
  // The first close raises OnClosed without OnClosing, unlike a Close of an open window. The
  // parked window adds nothing, as it has not started.
  EXPECT_EQ(TakeTrace(), (Lines{"主菜单.OnShowing", "主菜单.OnShowed", "暂停.OnClosed"}));
}

// The windows are collected in child order, which is the order they are made in here, so the clash
// falls between the first and the last.
TEST_F(UIMgrTest, TwoWindowsOfOneTypeStopTheCollectionAtTheSecond) {
  UIMain& first = MakeWindow({.type = "设置", .subName = "first"}, nullptr, false);
  UIMain& second = MakeWindow({.type = "设置", .subName = "second"}, nullptr, false);
  UIMain& after = MakeWindow({.type = "暂停"}, nullptr, false);
  RunFrames(1);

  EXPECT_TRUE(log.Contains("two windows of type '设置' under the manager", LogLevel::Error));
  EXPECT_EQ(mgr->allInit.size(), 1u);
  EXPECT_EQ(mgr->allInit["设置"].Get(), &first);
  EXPECT_TRUE(second.gameObject().activeInHierarchy()) << "the second was activated before the clash";
  // Being activated ran the second window's creation step, which tried to register the type and
  // was refused. The clash is therefore logged twice, once there and once by the collection.
  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>uimgr:create :exist 设置"));
  EXPECT_FALSE(after.gameObject().activeSelf()) << "nothing after the clash is collected";
  EXPECT_EQ(mgr->Get("暂停"), nullptr);
}

TEST_F(UIMgrTest, CreateMainOfAnOpenWindowRaisesItAndRaisesOnlyShowedAgain) {
  UIMain& window = MakeWindow({.type = "订单", .showDelay = 0.5f});
  MakeWindow({.type = "游戏信息"});
  // 600 ms outlasts the showDelay of 500 ms, so the window is fully open. The other window was
  // attached to the same layer later and covers it.
  RunFor(600);
  ASSERT_EQ(window.FsmState(), UIMain::State::Showed);
  ASSERT_FALSE(OnTop(window));
  TakeTrace();

  Task<Ref<UIMain>> opened = mgr->CreateMain("订单");
  // A full show would wait 0.5 s again and leave this task pending, so immediate completion proves
  // the short path was taken.
  ASSERT_TRUE(opened.IsCompletedSuccessfully()) << "no second showing step, no delay";
  EXPECT_EQ(opened.Result().Get(), &window);
  EXPECT_TRUE(OnTop(window));
  EXPECT_EQ(TakeTrace(), (Lines{"订单.OnShowed"}));
}

TEST_F(UIMgrTest, CreateMainOfAClosedWindowBringsItBackWithoutLoadingItsTemplate) {
  UseFixtureTemplates();  // holds no template "UI/设置": loading it would fail
  UIMain& window = MakeWindow({.type = "设置", .defaultLayer = EWindowLayer::Pop, .awakeHideen = true});
  // The window closes itself in its first frame and moves from Pop to Hiden. CreateMain must then
  // return it to its default layer and raise both notifications, since it is no longer open.
  RunFrames(2);
  ASSERT_TRUE(Under(window, EWindowLayer::Hiden));
  TakeTrace();

  Task<Ref<UIMain>> opened = mgr->CreateMain("设置");
  ASSERT_TRUE(opened.IsCompletedSuccessfully());
  EXPECT_EQ(opened.Result().Get(), &window);
  EXPECT_TRUE(Under(window, EWindowLayer::Pop));
  EXPECT_EQ(TakeTrace(), (Lines{"设置.OnShowing", "设置.OnShowed"}));
  EXPECT_TRUE(window.awakeHideen) << "a registered window keeps its flag";
}

TEST_F(UIMgrTest, CreateMainOfAParkedSceneWindowCreatesItThenItsFirstFrameShowsItAgain) {
  // The window is switched on, but its inactive parent keeps it from being created. The manager's
  // first frame only records it in allInit.
  UIMain& parked = MakeWindow({.type = "设置", .awakeHideen = true}, &Root(EWindowLayer::Hiden), true);
  RunFrames(1);
  ASSERT_EQ(mgr->Get("设置"), nullptr);

  Task<Ref<UIMain>> opened = mgr->CreateMain("设置");
  ASSERT_TRUE(opened.IsCompletedSuccessfully());
  EXPECT_EQ(mgr->Get("设置"), &parked) << "its creation step registered it";
  // CreateMain clears the flag for a window that has not had its first frame. Left set, that frame
  // would close the window just opened.
  EXPECT_FALSE(parked.awakeHideen);
  EXPECT_TRUE(Under(parked, EWindowLayer::Still));
  EXPECT_EQ(TakeTrace(), (Lines{"设置.OnShowing", "设置.OnShowed"}));
  RunFrames(1);
  EXPECT_EQ(TakeTrace(), (Lines{"设置.OnShowed"})) << "its first frame shows it instead of closing it";
}

TEST_F(UIMgrTest, CreateMainInstantiatesATemplateThatIsShowedTwiceAndShowingOnce) {
  UseFixtureTemplates();
  RunFrames(1);
  Task<Ref<UIMain>> opened = mgr->CreateMain("弹窗");
  EXPECT_FALSE(opened.IsCompleted()) << "the template loads asynchronously";
  RunFrames(1);
  ASSERT_TRUE(opened.IsCompletedSuccessfully());
  UIMain* window = opened.Result().Get();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(mgr->Get("弹窗"), window);
  EXPECT_TRUE(Under(*window, EWindowLayer::Pop)) << "the template's default layer";
  // The trace name "pop" comes from the template's own screen component, so it differs from the
  // window type used in the call.
  EXPECT_EQ(TakeTrace(), (Lines{"pop.OnShowing", "pop.OnShowed"}));
  RunFrames(1);
  EXPECT_EQ(TakeTrace(), (Lines{"pop.OnShowed"})) << "its first frame shows it once more";

  Task<Ref<UIMain>> again = mgr->CreateMain("弹窗");
  ASSERT_TRUE(again.IsCompletedSuccessfully()) << "registered now: no second load";
  EXPECT_EQ(again.Result().Get(), window);
}

TEST_F(UIMgrTest, TwoCreateMainCallsDuringOneLoadShareOneWindow) {
  UseFixtureTemplates();
  RunFrames(1);
  Task<Ref<UIMain>> first = mgr->CreateMain("弹窗");
  // Nothing is registered yet, so this call cannot find the window by its type. It must join the
  // load in progress or look again once that ends.
  Task<Ref<UIMain>> second = mgr->CreateMain("弹窗");  // a second tap while the template loads
  RunFrames(1);
  ASSERT_TRUE(first.IsCompletedSuccessfully());
  ASSERT_TRUE(second.IsCompletedSuccessfully());
  EXPECT_EQ(first.Result(), second.Result());
  EXPECT_EQ(Engine::Get().FindObjectsOfType<UIMain>().size(), 1u) << "no unregistered copy that nothing could close";
  EXPECT_FALSE(log.Contains("uimgr:create :exist"));
  // One frame is too early for the window's own first frame, as the test above shows. The last
  // OnShowed comes from the second call, which finds the window already open.
  EXPECT_EQ(TakeTrace(), (Lines{"pop.OnShowing", "pop.OnShowed", "pop.OnShowed"}));

  mgr->Close("弹窗");
  EXPECT_TRUE(Engine::Get().FindObjectsOfType<UIMain>().empty()) << "closed and parked: nothing of it is left on screen";
}

TEST_F(UIMgrTest, CreateMainOfARemovedSceneWindowFallsBackToItsTemplate) {
  UseFixtureTemplates();
  // The names tell the sources apart: this window would trace as "placed", the template's as
  // "pop".
  UIMain& placed = MakeWindow({.type = "弹窗", .subName = "placed"}, nullptr, false);
  RunFrames(2);
  ASSERT_EQ(mgr->Get("弹窗"), &placed);
  mgr->Remove("弹窗");
  // The removed window was also collected in allInit. Once this frame has destroyed it, CreateMain
  // must not take it from there.
  RunFrames(1);
  TakeTrace();

  Task<Ref<UIMain>> opened = mgr->CreateMain("弹窗");
  RunFrames(1);
  ASSERT_TRUE(opened.IsCompletedSuccessfully());
  ASSERT_NE(opened.Result(), nullptr);
  EXPECT_EQ(TakeTrace(), (Lines{"pop.OnShowing", "pop.OnShowed"})) << "the template's window, not the removed one";
}

TEST_F(UIMgrTest, AFailedCreateMainEndsItsTaskWithTheTypeAndTheCause) {
  UseFixtureTemplates();
  RunFrames(1);
  struct Case {
    std::string type;
    std::string cause;
  };
  // The first case fails while loading; the second loads, but its root is no window. Neither gets
  // as far as registering its type.
  for (const Case& c : {Case{"无广告失败", "无广告失败 UI 错误: ResLoader: no template at 'UI/无广告失败'"},
                        Case{"NoWindow", "NoWindow UI 错误: the root of the window template 'UI/NoWindow' has no UIMain"}}) {
    SCOPED_TRACE(c.type);
    log.Clear();
    // With no one holding the task, its error can surface only through the log, which is cleared
    // for each case so that an earlier message cannot match.
    mgr->CreateMain(c.type);  // started and dropped, as the game does
    RunFrames(2);
    EXPECT_TRUE(log.Has("UnobservedTaskException: " + c.cause)) << "reported as an unobserved task error";
    EXPECT_EQ(mgr->Get(c.type), nullptr);
  }
}

TEST_F(UIMgrTest, AnErrorInAShowStepEndsCreateMainWithItsText) {
  UIMain& window = MakeWindow({.type = "胜利", .awakeHideen = true});
  RunFrames(1);
  testing::TraceSub* sub = nullptr;
  ASSERT_TRUE(window.TryGetSub(sub));
  // The throw is armed after the first frame has closed the window, so it fires in the show that
  // CreateMain runs. With no delay set, the task has failed by the time the call returns.
  sub->throwIn = "OnShowed";

  Task<Ref<UIMain>> opened = mgr->CreateMain("胜利");
  ASSERT_TRUE(opened.IsFaulted());
  try {
    // Reading the result of a faulted task rethrows its error, here with the window type put in
    // front of the original text.
    opened.Result();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "胜利 UI 错误: 胜利 failed in OnShowed");
  }
}

}  // namespace
}  // namespace skewers

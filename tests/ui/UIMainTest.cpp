// A window (UIMain) and its screen components (UISub): the show and close steps in order with
// their delays on the frame clock, showing an open window and closing a closed one, layers,
// registration of screen components by exact class, errors inside notifications, the first-frame
// step, and windows that go away in the middle of a step.
#include "ui/UIMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/scene/Object.h"

namespace skewers {
namespace {

using testing::OtherTraceSub;
using testing::TraceSub;
using testing::UiTest;
using testing::WindowSetup;
using Lines = std::vector<std::string>;

using UIMainTest = UiTest;

// Drives windows on the virtual frame clock and compares what their screens wrote into one shared
// trace. Most tests follow one path: MakeWindow builds a window with awakeHideen set, one frame
// lets it park itself, TakeTrace hands over and empties the lines so far, and then the step under
// test runs. Show and CloseOrRemove raise their first notification during the call and return a
// Task that finishes after the delay. Clearing the trace before acting matters, because the first
// frame itself leaves lines in it.
TEST_F(UIMainTest, FullShowAndCloseRunTheirStepsInOrderWithTheirDelays) {
  UIMain& window = MakeWindow({.type = "设置", .showDelay = 0.5f, .closeDelay = 0.25f, .awakeHideen = true, .subName = "a"});
  window.gameObject().AddComponent<OtherTraceSub>().name = "b";
  RunFrames(1);  // its first frame closes it: parked
  ASSERT_TRUE(Under(window, EWindowLayer::Hiden));
  TakeTrace();

  Task<> shown = window.Show();
  EXPECT_EQ(TakeTrace(), (Lines{"a.OnShowing", "b.OnShowing"})) << "screens in registration order";
  EXPECT_TRUE(Under(window, EWindowLayer::Still)) << "a parked window goes back to its default layer";
  EXPECT_TRUE(window.gameObject().activeInHierarchy());
  // The state turns to Showed as soon as the show begins, not when its delay is over; closing
  // below does the same with Closed.
  EXPECT_EQ(window.FsmState(), UIMain::State::Showed);
  RunFrames(29);  // 0.5 s is 30 frames of the virtual clock
  EXPECT_TRUE(trace.empty());
  EXPECT_FALSE(shown.IsCompleted());
  RunFrames(1);
  EXPECT_EQ(TakeTrace(), (Lines{"a.OnShowed", "b.OnShowed"}));
  EXPECT_TRUE(shown.IsCompletedSuccessfully());

  Task<> closed = window.CloseOrRemove(false);
  EXPECT_EQ(TakeTrace(), (Lines{"a.OnClosing", "b.OnClosing"}));
  EXPECT_EQ(window.FsmState(), UIMain::State::Closed);
  // 0.25 s is 15 frames: after 14 the window must still hang on its layer, and the 15th parks it.
  RunFrames(14);
  EXPECT_TRUE(Under(window, EWindowLayer::Still)) << "parked only after the close delay";
  EXPECT_TRUE(trace.empty());
  RunFrames(1);
  EXPECT_EQ(TakeTrace(), (Lines{"a.OnClosed", "b.OnClosed"}));
  EXPECT_TRUE(Under(window, EWindowLayer::Hiden));
  EXPECT_TRUE(window.gameObject().activeSelf()) << "a closed window keeps its object active";
  EXPECT_FALSE(window.gameObject().activeInHierarchy()) << "the Hiden root hides it";
  EXPECT_TRUE(closed.IsCompletedSuccessfully());
}

TEST_F(UIMainTest, WithoutDelaysShowingStillComesBeforeShowedAndClosingBeforeClosed) {
  UIMain& window = MakeWindow({.type = "暂停", .awakeHideen = true});
  RunFrames(1);
  TakeTrace();

  // The task is already finished when Show returns, so no frame has to run between the call and
  // the check.
  EXPECT_TRUE(window.Show().IsCompletedSuccessfully()) << "no delay: the show completes at once";
  EXPECT_EQ(TakeTrace(), (Lines{"暂停.OnShowing", "暂停.OnShowed"}));
  EXPECT_TRUE(window.CloseOrRemove(false).IsCompletedSuccessfully());
  EXPECT_EQ(TakeTrace(), (Lines{"暂停.OnClosing", "暂停.OnClosed"}));
  EXPECT_TRUE(Under(window, EWindowLayer::Hiden));
}

TEST_F(UIMainTest, ShowingAnOpenWindowRaisesOnlyItsShowedNotificationAgain) {
  UIMain& window = MakeWindow({.type = "胜利", .showDelay = 0.5f, .awakeHideen = true});
  RunFrames(1);
  window.Show();
  // 500 ms is exactly the show delay, so the first show is over and its lines are dropped before
  // the second one starts.
  RunFor(500);
  TakeTrace();

  Task<> again = window.Show();
  EXPECT_TRUE(again.IsCompletedSuccessfully()) << "no second showing step, no delay";
  EXPECT_EQ(TakeTrace(), (Lines{"胜利.OnShowed"}));
  EXPECT_EQ(window.FsmState(), UIMain::State::Showed);
}

TEST_F(UIMainTest, ClosingAClosedWindowSkipsTheClosingStepButStillParksIt) {
  // Before its first frame a window is closed and hangs on its default layer.
  UIMain& window = MakeWindow({.type = "失败", .closeDelay = 1.0f, .awakeHideen = true});
  ASSERT_TRUE(Under(window, EWindowLayer::Still));
  ASSERT_EQ(window.FsmState(), UIMain::State::Closed);

  // The delay of a full second is the proof: had the closing step run, the task would still be
  // waiting when it is checked.
  Task<> closed = window.CloseOrRemove(false);
  EXPECT_TRUE(closed.IsCompletedSuccessfully()) << "no closing step, no delay";
  EXPECT_EQ(TakeTrace(), (Lines{"失败.OnClosed"}));
  EXPECT_TRUE(Under(window, EWindowLayer::Hiden));
}

TEST_F(UIMainTest, AWindowShownWhileOnAnotherLayerStaysThere) {
  UIMain& window = MakeWindow({.type = "金钱", .defaultLayer = EWindowLayer::Dynamic, .awakeHideen = true});
  RunFrames(1);
  ASSERT_TRUE(Under(window, EWindowLayer::Hiden));
  window.Show();
  EXPECT_TRUE(Under(window, EWindowLayer::Dynamic)) << "from the Hiden root to its default layer";

  // Moved to Pop while open, then closed, which parks it under Hiden. The second move takes it out
  // of there by hand, so the next Show finds a closed window that is not parked and leaves it on
  // Pop. Returning to the default layer would have put it on Dynamic.
  mgr->SetViewParent(&window, EWindowLayer::Pop);
  window.CloseOrRemove(false);
  mgr->SetViewParent(&window, EWindowLayer::Pop);  // closed, but not parked any more
  window.Show();
  EXPECT_TRUE(Under(window, EWindowLayer::Pop));
}

TEST_F(UIMainTest, ScreenComponentsAreFoundByTheirExactClassOnly) {
  UIMain& window = MakeWindow({.type = "订单", .subName = "base"});
  auto& derived = window.gameObject().AddComponent<OtherTraceSub>();
  derived.name = "derived";

  TraceSub* base = nullptr;
  ASSERT_TRUE(window.TryGetSub(base));
  EXPECT_EQ(base->name, "base");
  OtherTraceSub* other = nullptr;
  ASSERT_TRUE(window.TryGetSub(other));
  EXPECT_EQ(other, &derived);
  // The variable starts as null so that the check after the failed lookup can tell that no pointer
  // was handed out.
  UISub* plain = nullptr;
  EXPECT_FALSE(window.TryGetSub(plain)) << "a base class of a registered component is not its class";
  EXPECT_EQ(plain, nullptr);
  // The list keeps the order of registration: the screen made with the window comes first, the one
  // added later has index 1.
  ASSERT_EQ(window.uisubList.size(), 2u);
  EXPECT_EQ(window.uisubList[1].Get(), &derived);
}

TEST_F(UIMainTest, ASecondScreenOfOneClassIsRefusedAndItsDestructionLeavesTheFirst) {
  UIMain& window = MakeWindow({.type = "游戏内", .awakeHideen = true, .subName = "first"});
  // Refused means not registered: the component still sits on the object, but the window's list
  // does not take it in.
  auto& second = window.gameObject().AddComponent<TraceSub>();
  second.name = "second";
  EXPECT_TRUE(log.Has("已经存在 Tests.TraceSub"));
  EXPECT_EQ(window.uisubList.size(), 1u);

  // Destruction happens at the end of the frame, hence the frame run before the checks. Both
  // screens share one class, so the going of the second must not clear the entry the first is
  // found by.
  Object::Destroy(&second);
  RunFrames(1);
  TakeTrace();
  window.Show();
  EXPECT_EQ(TakeTrace(), (Lines{"first.OnShowing", "first.OnShowed"})) << "the refused one hears nothing";

  TraceSub* first = nullptr;
  ASSERT_TRUE(window.TryGetSub(first));
  // Now the registered one goes, and this time its entry and its callbacks have to go with it.
  Object::Destroy(first);
  RunFrames(1);
  EXPECT_FALSE(window.TryGetSub(first));
  EXPECT_TRUE(window.uisubList.empty());
  // The window is open from the Show above, so this close does run its closing step, with no
  // screen left to hear it.
  window.CloseOrRemove(false);
  EXPECT_TRUE(trace.empty()) << "a destroyed screen leaves its window";
  EXPECT_EQ(window.onClosing.size(), 1u) << "only the callback that does nothing is left";
}

TEST_F(UIMainTest, AnErrorInANotificationFailsTheShowAndSkipsTheScreensAfterIt) {
  UIMain& window = MakeWindow({.type = "弹窗", .awakeHideen = true, .subName = "a"});
  window.gameObject().AddComponent<OtherTraceSub>().name = "b";
  TraceSub* a = nullptr;
  ASSERT_TRUE(window.TryGetSub(a));
  // Set before the first frame without harm: that frame closes the window and raises OnClosed, not
  // OnShowing.
  a->throwIn = "OnShowing";
  RunFrames(1);
  TakeTrace();

  Task<> shown = window.Show();
  // The error is kept in the task and does not come out of Show itself; Result throws it again, so
  // its text can be compared.
  ASSERT_TRUE(shown.IsFaulted());
  try {
    shown.Result();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "a failed in OnShowing");
  }
  EXPECT_EQ(TakeTrace(), (Lines{"a.OnShowing"})) << "b hears neither showing nor showed";
}

TEST_F(UIMainTest, ClosingWithTheRemoveFlagRunsTheClosingStepThenRemovesTheWindow) {
  UIMain& window = MakeWindow({.type = "发行面板", .closeDelay = 0.25f});
  RunFrames(1);  // shown by its first frame
  TakeTrace();
  // A Ref tests false once its object is destroyed, where a plain pointer would dangle and tell
  // nothing.
  Ref<GameObject> object = &window.gameObject();

  Task<> closed = mgr->Close("发行面板", true);
  EXPECT_EQ(TakeTrace(), (Lines{"发行面板.OnClosing"}));
  // 250 ms covers the whole close delay of 0.25 s.
  RunFor(250);
  EXPECT_TRUE(closed.IsCompletedSuccessfully());
  EXPECT_TRUE(trace.empty()) << "no closed notification";
  // The manager forgets the window as soon as the close is done, while the object itself lasts
  // until the end of the next frame.
  EXPECT_EQ(mgr->Get("发行面板"), nullptr);
  EXPECT_TRUE(mgr->uiList.empty());
  RunFrames(1);
  EXPECT_FALSE(object) << "destroyed at the end of the frame";
}

TEST_F(UIMainTest, TheFirstFrameShowsOrClosesTheWindowAsItsFlagSays) {
  struct Case {
    bool awakeHideen;
    EWindowLayer layer;
    Lines heard;
  };
  for (const Case& c : {Case{true, EWindowLayer::Hiden, {"w.OnClosed"}},
                        Case{false, EWindowLayer::Still, {"w.OnShowing", "w.OnShowed"}}}) {
    SCOPED_TRACE(c.awakeHideen ? "awakeHideen" : "shown at start");
    // Each round takes a type of its own, because the first window still exists when the second is
    // made.
    const std::string type = c.awakeHideen ? "A" : "B";
    UIMain& window = MakeWindow({.type = type, .awakeHideen = c.awakeHideen, .subName = "w"});
    // Making the window notifies no screen; the show or close waits for the first frame. The
    // hidden case then hears OnClosed without OnClosing, since a window starts out closed.
    EXPECT_TRUE(trace.empty()) << "nothing before the first frame";
    RunFrames(1);
    EXPECT_EQ(TakeTrace(), c.heard);
    EXPECT_TRUE(Under(window, c.layer));
  }
}

TEST_F(UIMainTest, AWindowDestroyedDuringItsShowDelayEndsItsShowQuietly) {
  UIMain& window = MakeWindow({.type = "输入面板", .showDelay = 0.5f, .awakeHideen = true});
  RunFrames(1);
  TakeTrace();
  Task<> shown = window.Show();
  mgr->Remove("输入面板");
  // 600 ms goes past the end of the 0.5 s delay, so a show that was still alive would have raised
  // OnShowed by now.
  RunFor(600);
  // Canceled, not faulted: a window going away is no error, and nothing about an unobserved
  // exception may reach the log.
  EXPECT_TRUE(shown.IsCanceled());
  EXPECT_EQ(TakeTrace(), (Lines{"输入面板.OnShowing"}));
  EXPECT_FALSE(log.Contains("UnobservedTaskException"));
}

TEST_F(UIMainTest, ACloseDuringTheShowDelayWaitsItsTurnAndWins) {
  UIMain& window = MakeWindow({.type = "游戏信息", .showDelay = 0.5f, .closeDelay = 0.25f, .awakeHideen = true});
  RunFrames(1);
  TakeTrace();
  Task<> shown = window.Show();
  // Called while the show is still in its delay. The show then ends successfully but without
  // OnShowed, because the close has taken over.
  Task<> closed = window.CloseOrRemove(false);
  // The two delays in a row make 0.5 + 0.25 = 0.75 s, so 800 ms is enough for both tasks to
  // finish.
  RunFor(800);
  EXPECT_TRUE(shown.IsCompletedSuccessfully());
  EXPECT_TRUE(closed.IsCompletedSuccessfully());
  EXPECT_EQ(TakeTrace(), (Lines{"游戏信息.OnShowing", "游戏信息.OnClosing", "游戏信息.OnClosed"}));
  EXPECT_EQ(window.FsmState(), UIMain::State::Closed);
  EXPECT_TRUE(Under(window, EWindowLayer::Hiden));
}

/// A holder that is not a window.
class OtherHolder : public IUIMain {
 public:
  void AddSub(IUISub*) override {}
  void RemoveSub(IUISub*) override {}
  // Clears the out parameter as well as returning false, so a caller is not left with an old
  // pointer.
  bool TryGetSub(std::type_index, IUISub*& sub) const override {
    sub = nullptr;
    return false;
  }
};

TEST_F(UIMainTest, AScreenWithoutAWindowHearsNothingAndSaysWhy) {
  GameObject& go = GameObject::Create("Loose");
  auto& loose = go.AddComponent<TraceSub>();
  // Main() gives whatever holder is set, while main() gives it just when it is a UIMain. With no
  // window on the object both are null; with OtherHolder below they differ.
  EXPECT_EQ(loose.Main(), nullptr);
  EXPECT_EQ(loose.main(), nullptr);
  EXPECT_TRUE(log.Contains("TraceSub on 'Loose' has no UIMain"));

  UIMain& window = MakeWindow({.type = "后续食物"});
  TraceSub* sub = nullptr;
  ASSERT_TRUE(window.TryGetSub(sub));
  EXPECT_EQ(sub->main(), &window);
  sub->SetMain(nullptr);
  EXPECT_EQ(sub->main(), &window) << "an empty Main is taken from its own object again";
  OtherHolder holder;
  sub->SetMain(&holder);
  EXPECT_EQ(sub->Main(), &holder);
  EXPECT_EQ(sub->main(), nullptr) << "a holder that is not a UIMain";
  // The screen outlives the holder, which is a local variable, so the window is put back before
  // the holder goes out of scope.
  sub->SetMain(&window);
}

TEST_F(UIMainTest, AWindowThatNeverRanItsCreationStepIsClosedAndCannotShow) {
  GameObject& parked = GameObject::Create("Parked");
  // Switched off before the window is made below it, so the window is not active in the scene at
  // any point and its creation step does not run.
  parked.SetActive(false);
  UIMain& window = MakeWindow({.type = "主菜单"}, &parked, false);
  window.gameObject().SetActive(true);  // its parent keeps it inactive
  // Without that step there is no state machine, yet asking for the state still answers Closed.
  EXPECT_EQ(window.fsm, nullptr);
  EXPECT_EQ(window.FsmState(), UIMain::State::Closed);
  window.currentLayer = EWindowLayer::Dynamic;  // not parked, so Show does not move it
  Task<> shown = window.Show();
  // Showing it ends in a faulted task holding a std::logic_error, so the caller learns of it
  // through the task, not by a throw out of Show.
  EXPECT_TRUE(shown.IsFaulted());
  try {
    shown.Result();
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("before its creation step ran"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace skewers

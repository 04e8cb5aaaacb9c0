// UISub_Fade: the window plays "Show" and "Hide", takes no taps from its showing notification
// until 5 frames after its showed one and while it closes, and its paired buttons end as they
// were before, also when a close starts during the show.
#include "screens/UISub_Fade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "platform/animation/Animator.h"
#include "platform/scene/Resources.h"

namespace skewers {
namespace {

using testing::WindowSetup;

class UISub_FadeTest : public testing::ScreensTest {
 protected:
  UISub_FadeTest() { Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/screens"); }

  /// The pause window, parked, with an animator, a fade and a paired button at (60, 100)
  /// counting its clicks; `pairedEnabled` is the button's enabled state before any show.
  void Build(bool pairedEnabled = true) {
    UIMain& w = MakeScreenWindow({.type = "暂停", .showDelay = 0.3f, .closeDelay = 0.3f, .awakeHideen = true}, nullptr,
                                 false);
    w.gameObject().AddComponent<Animator>().SetController("animation/Window");
    button = &AddButton(w.gameObject(), "Continue", 60, 100);
    button->onClick.AddListener([this] { ++clicks; });
    button->SetEnabled(pairedEnabled);
    fade = &w.gameObject().AddComponent<UISub_Fade>();
    fade->pairs.push_back({button, false});
    w.gameObject().SetActive(true);
    window = &w;
    RunFrames(1);
  }
  std::string State() const {
    const auto info = window->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0);
    for (const char* s : {"Idle", "Show", "Hide", "Shake"})
      if (info.IsName(s)) return s;
    return "?";
  }
  bool Interactable() const { return fade->group->interactable(); }
  /// Runs frames up to the one in which the window's showed notification came (its screens
  /// heard OnShowed); at most 2 s.
  void RunUntilShowed() {
    for (int i = 0; i < 120; ++i) {
      RunFrames(1);
      for (const std::string& line : TakeTrace())
        if (line == "暂停.OnShowed") return;
    }
    ADD_FAILURE() << "the window never showed";
  }

  UIMain* window = nullptr;
  UISub_Fade* fade = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(UISub_FadeTest, TheWindowTakesTapsFromFiveFramesAfterItHasShownUntilItCloses) {
  Build();
  ASSERT_NE(fade->group, nullptr) << "a canvas group was added at creation";
  window->Show();
  EXPECT_FALSE(Interactable());
  EXPECT_FALSE(button->enabled());
  RunFrames(1);
  EXPECT_EQ(State(), "Show");
  Tap(100, 120);
  EXPECT_EQ(clicks, 0) << "no taps while the window shows";

  RunUntilShowed();
  EXPECT_TRUE(button->enabled()) << "the paired button has its state back";
  EXPECT_FALSE(Interactable());
  RunFrames(4);
  EXPECT_FALSE(Interactable());
  RunFrames(1);
  EXPECT_TRUE(Interactable()) << "5 frames after the showed notification";
  Tap(100, 120);
  EXPECT_EQ(clicks, 1);

  log.Clear();
  window->CloseOrRemove(false);
  EXPECT_FALSE(Interactable());
  EXPECT_FALSE(button->enabled());
  EXPECT_TRUE(log.Has("<color=#00628E>[Test]</color>暂停 :closing"));
  RunFrames(1);
  EXPECT_EQ(State(), "Hide");
  Tap(100, 120);
  EXPECT_EQ(clicks, 1) << "no taps while the window closes";
  RunFor(300);
  EXPECT_TRUE(Under(*window, EWindowLayer::Hiden));
  EXPECT_TRUE(button->enabled());
}

TEST_F(UISub_FadeTest, ClosingAndShowingAgainLeavesThePairedButtonAsItWasBeforeTheFirstShow) {
  for (bool enabledBefore : {true, false}) {
    SCOPED_TRACE(enabledBefore ? "enabled before" : "disabled before");
    Build(enabledBefore);
    for (int round = 0; round < 2; ++round) {
      window->Show();
      RunFor(400);
      EXPECT_EQ(button->enabled(), enabledBefore) << "after showing";
      window->CloseOrRemove(false);
      RunFor(400);
      EXPECT_EQ(button->enabled(), enabledBefore) << "after closing";
    }
    mgr->Remove("暂停");
    RunFrames(1);
  }
}

TEST_F(UISub_FadeTest, ACloseDuringTheShowLeavesThePairedButtonAsItWasBeforeEither) {
  Build();
  window->Show();  // keeps the button's state, switches it off
  RunFrames(5);
  window->CloseOrRemove(false);  // starts closing when the show delay is over
  RunFor(800);
  ASSERT_TRUE(Under(*window, EWindowLayer::Hiden));
  EXPECT_TRUE(button->enabled()) << "the close kept the state the show had kept, not the switched-off one";
  window->Show();
  RunFor(400);
  EXPECT_TRUE(Interactable());
  Tap(100, 120);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UISub_FadeTest, AShowedWindowThatStartsClosingWithinFiveFramesStaysLocked) {
  Build();
  window->Show();
  RunUntilShowed();
  RunFrames(2);
  ASSERT_FALSE(Interactable());
  window->CloseOrRemove(false);  // 5 frames are not over yet
  RunFrames(10);
  EXPECT_FALSE(Interactable()) << "the pending unlock of the show does not open a closing window";
}

}  // namespace
}  // namespace skewers

// Sub_UIFunctions through the designer-bound calls of a window template's buttons, tapped as a
// player taps them: open one window and close another, play an animator trigger, fire an event
// with the pressed button's object only.
#include "screens/Sub_UIFunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "platform/animation/Animator.h"
#include "platform/scene/Resources.h"

namespace skewers {
namespace {

using testing::Listener;
using Lines = std::vector<std::string>;

class Sub_UIFunctionsTest : public testing::ScreensTest {
 protected:
  Sub_UIFunctionsTest() {
    Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/screens");
    RunFrames(1);
    mgr->CreateMain("菜单页");
    RunFrames(2);  // loaded and shown, then its first frame
    page = mgr->Get("菜单页");
    EXPECT_NE(page, nullptr);
    TakeTrace();
  }
  UIMain* page = nullptr;
};

TEST_F(Sub_UIFunctionsTest, AButtonsCallsOpenThePopUpAndCloseTheirOwnWindow) {
  Tap(100, 320);
  EXPECT_EQ(TakeTrace(), (Lines{"菜单页.OnClosing", "菜单页.OnClosed"})) << "the pop-up is still loading";
  RunFrames(1);
  ASSERT_NE(mgr->Get("弹窗"), nullptr);
  EXPECT_TRUE(Under(*mgr->Get("弹窗"), EWindowLayer::Pop));
  EXPECT_EQ(TakeTrace(), (Lines{"弹窗.OnShowing", "弹窗.OnShowed"}));
  EXPECT_TRUE(Under(*page, EWindowLayer::Hiden));
}

TEST_F(Sub_UIFunctionsTest, PlayingAnAnimationSetsTheTriggerOfTheWindowsAnimator) {
  Animator* animator = page->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  Tap(100, 200);
  RunFrames(1);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Shake"));
}

TEST_F(Sub_UIFunctionsTest, AComponentEventCarriesThePressedButtonAndNothingWithoutPayload) {
  Listener typed, plain;
  Lines heard;
  bus->Sub<Ref<GameObject>>(&typed, [&](const Ref<GameObject>& go) { heard.push_back(go->name()); }, "按钮事件");
  bus->SubAcion(&plain, [&] { heard.push_back("key only"); }, "按钮事件");
  log.Clear();
  Tap(100, 80);
  EXPECT_EQ(heard, (Lines{"Fire"}));
  EXPECT_FALSE(log.Contains("发射事件")) << "it logs nothing";
}

}  // namespace
}  // namespace skewers

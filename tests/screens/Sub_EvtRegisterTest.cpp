// Sub_EvtRegister built from a template: each of its lists hears its kind of event under its
// key and hands the payload to its designer-bound calls, a target filter limits it to one
// relay, only lists with calls subscribe, and a destroyed component leaves the bus.
#include "screens/Sub_EvtRegister.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "platform/scene/Object.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "screens/Sub_AnimEvent.h"

namespace skewers {
namespace {

using Lines = std::vector<std::string>;

class Sub_EvtRegisterTest : public testing::UiTest {
 protected:
  Sub_EvtRegisterTest() {
    Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/screens");
    auto t = Resources::Load<Template>("Listeners");
    EXPECT_TRUE(t);
    root = t ? Instantiate(*t) : nullptr;
    EXPECT_NE(root, nullptr);
    RunFrames(1);
  }
  Sub_EvtRegister& Register(const std::string& name) {
    return *root->transform().Find(name)->gameObject().GetComponent<Sub_EvtRegister>();
  }
  Sub_AnimEvent& Relay(const std::string& name) {
    return *root->transform().Find(name)->gameObject().GetComponent<Sub_AnimEvent>();
  }
  GameObject* root = nullptr;
};

TEST_F(Sub_EvtRegisterTest, EachListHearsItsKindOfEventAndHandsItsPayloadOn) {
  bus->FireAction("Evt-游戏暂停");
  bus->Fire<std::string>("金币不足", "提示");
  bus->Fire(Ref<GameObject>(root), "按钮事件");
  EXPECT_EQ(TakeTrace(), (Lines{"记下 \"paused\"", "记下 \"金币不足\"", "记下 'Listeners'"}));

  bus->Fire<std::string>("x", "Evt-游戏暂停");  // a text under the key-only list's key
  bus->FireAction("提示");                      // a key-only event under the text list's key
  bus->FireAction("按钮事件");
  EXPECT_TRUE(trace.empty()) << "each list hears only its own kind";
}

TEST_F(Sub_EvtRegisterTest, ATargetLimitsTheListToEventsFiredForIt) {
  Relay("Relay").FireSelfEvent("弹出完成");
  Relay("OtherRelay").FireSelfEvent("弹出完成");
  Relay("Relay").FireGlobalEvent("弹出完成");
  EXPECT_EQ(TakeTrace(), (Lines{"记下 \"own relay\""}));
}

TEST_F(Sub_EvtRegisterTest, OnlyListsWithCallsSubscribeAndADestroyedComponentLeavesTheBus) {
  Sub_EvtRegister& onPause = Register("OnPause");
  EXPECT_EQ(bus->SubscribedAddressCount(&onPause), 1u) << "the empty text and object lists stay off the bus";
  EXPECT_EQ(bus->TypedHandlerCount("String_Evt-游戏暂停"), 0u);
  EXPECT_EQ(bus->TypedHandlerCount("GameObject_按钮事件"), 1u);

  Object::Destroy(&onPause.gameObject());
  RunFrames(1);
  bus->FireAction("Evt-游戏暂停");
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(bus->ActionHandlerCount("Evt-游戏暂停"), 0u);
}

}  // namespace
}  // namespace skewers

// Sub_AnimEvent: a window's animation fires a key for its own window and a global key, heard by
// the subscribers of those scopes only.
#include "screens/Sub_AnimEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/IDelegate.h"
#include "platform/animation/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "support/Harness.h"

namespace skewers {
namespace {

// Separate instances act as separate subscribers, even under the same key.
struct Listener : IDelegate {};

class Sub_AnimEventTest : public testing::EngineTest {
 protected:
  Sub_AnimEventTest() {
    Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/screens");
    bus = Game::AddMgr<DelegateMgr>(false);
    Game::SetIsInited(true);
  }
  // The asset root is static, so it is reset here to keep it from reaching the next test.
  ~Sub_AnimEventTest() override { Resources::SetAssetRoot({}); }
  DelegateMgr* bus = nullptr;
};

TEST_F(Sub_AnimEventTest, AnimationEventsFireForTheirOwnComponentAndForEveryone) {
  GameObject& go = GameObject::Create("Window");
  auto& relay = go.AddComponent<Sub_AnimEvent>();
  // A second relay used as another target for the same key; no animation runs on it, so its
  // subscriber must stay silent.
  auto& other = GameObject::Create("Other").AddComponent<Sub_AnimEvent>();
  auto& animator = go.AddComponent<Animator>();
  animator.SetController("animation/Window");

  Listener own, stranger, global;
  std::vector<std::string> heard;
  bus->SubAcion(&own, [&] { heard.push_back("own"); }, "窗口弹出", &relay);
  bus->SubAcion(&stranger, [&] { heard.push_back("stranger"); }, "窗口弹出", &other);
  bus->SubAcion(&global, [&] { heard.push_back("global 窗口弹出"); }, "窗口弹出");
  bus->SubAcion(&global, [&] { heard.push_back("global Evt-游戏暂停"); }, "Evt-游戏暂停");

  // The first event has to come within 150 ms and the second between 150 and 250 ms, so moving
  // either in the fixture animation can break the checks below.
  animator.Play("Show");
  RunFor(150);
  EXPECT_EQ(heard, (std::vector<std::string>{"own"})) << "FireSelfEvent reaches its own target only";
  RunFor(100);
  EXPECT_EQ(heard, (std::vector<std::string>{"own", "global Evt-游戏暂停"}));
}

TEST_F(Sub_AnimEventTest, WithoutAnEventBusTheOperationsDoNothing) {
  // Closed before the relay is made, so both calls run without a bus. The log is cleared after the
  // component is added, so only those two calls are judged.
  Game::Close();
  auto& relay = GameObject::Create("Window").AddComponent<Sub_AnimEvent>();
  log.Clear();
  relay.FireSelfEvent("x");
  relay.FireGlobalEvent("x");
  EXPECT_FALSE(log.Contains("尚未初始化完成"));
}

}  // namespace
}  // namespace skewers

// AnimatorEx: the layer-0 state questions follow the animator through a state's passes.
#include <gtest/gtest.h>

#include "data/AnimatorEx.h"
#include "platform/animation/AnimatorController.h"
#include "support/Harness.h"

namespace skewers {
namespace {

class AnimatorExTest : public testing::EngineTest {
 protected:
  AnimatorExTest() {
    std::string error;
    auto c = AnimatorController::Parse(R"({
      "states": [{ "name": "Idle", "tag": "Rest" }, { "name": "胜利", "tag": "清理", "clip": "Win" }],
      "clips": { "Win": { "length": 0.5 } }
    })", "ex.json", error);
    EXPECT_TRUE(c) << error;
    animator = &GameObject::Create("A").AddComponent<Animator>();
    animator->SetController(c);
  }
  Animator* animator;
};

TEST_F(AnimatorExTest, QueriesReadTheCurrentStateOfLayerZero) {
  Animator& a = *animator;
  const std::int32_t win = Animator::StringToHash("胜利");
  EXPECT_TRUE(AnimatorEx::CurrentAnimatorInfoNameIs(a, "Idle"));
  EXPECT_TRUE(AnimatorEx::CurrentAnimatorInfoTagIs(a, "Rest"));

  AnimatorEx::PlayBegin(a, win);
  EXPECT_TRUE(AnimatorEx::CurrentAnimatorInfoNameIs(a, "胜利"));
  EXPECT_TRUE(AnimatorEx::CurrentAnimatorInfoTagIs(a, "清理"));
  EXPECT_FALSE(AnimatorEx::CurrentAnimatorInfoTagIs(a, "Rest"));

  RunFrames(1 + 15);  // 0.25 s into the state: normalized 0.5
  EXPECT_TRUE(AnimatorEx::IsPassed(a, 0.4f));
  EXPECT_FALSE(AnimatorEx::IsPassed(a, 0.6f));
  EXPECT_FALSE(AnimatorEx::IsCompleted(a));
  RunFrames(15);  // exactly 1: "completed" asks for more than the time
  EXPECT_FALSE(AnimatorEx::IsCompleted(a, 1.0f));
  RunFrames(1);
  EXPECT_TRUE(AnimatorEx::IsCompleted(a, 1.0f));
  EXPECT_TRUE(AnimatorEx::IsCompleted(a, win, 1.0f));
  EXPECT_FALSE(AnimatorEx::IsCompleted(a, Animator::StringToHash("Idle"), 1.0f));

  // PlayBegin restarts even the state that is playing.
  AnimatorEx::PlayBegin(a, win);
  EXPECT_FALSE(AnimatorEx::IsPassed(a, 0));
}

}  // namespace
}  // namespace skewers

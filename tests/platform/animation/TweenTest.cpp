// Tweens: eases start at 0 and land on 1; tweens reach their end value in the frame their
// duration is reached, with each ease; they die with their target without another call; their
// completion can be awaited and ends as canceled when they are killed.
#include <gtest/gtest.h>

#include "platform/animation/Ease.h"
#include "platform/animation/Tween.h"
#include "support/Harness.h"

namespace skewers {
namespace {

/// Anything with an orthographic size, as a camera has.
class Lens : public Component {
  SKEWERS_TYPE(Lens, Component, "Tests.Lens")

 public:
  float orthographicSize() const { return size; }
  void SetOrthographicSize(float v) {
    size = v;
    ++writes;
  }
  float size = 5;
  int writes = 0;
};

const Ease kEases[] = {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::Flash};

TEST(EaseTest, CurvesStartAtZeroEndAtOneAndHaveTheirShape) {
  for (Ease e : kEases) {
    EXPECT_FLOAT_EQ(Evaluate(e, 0), 0) << static_cast<int>(e);
    EXPECT_FLOAT_EQ(Evaluate(e, 1), 1) << static_cast<int>(e);
    EXPECT_FLOAT_EQ(Evaluate(e, 2), 1) << "progress is clamped";
  }
  EXPECT_EQ(Ease::Default, Ease::OutQuad);
  EXPECT_FLOAT_EQ(Evaluate(Ease::Default, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.25f), 0.125f);
  // Flash touches the end at odd sixths and falls back toward the start at thirds.
  EXPECT_NEAR(Evaluate(Ease::Flash, 1.0f / 6), 1, 1e-5);
  EXPECT_NEAR(Evaluate(Ease::Flash, 0.5f), 1, 1e-5);
  EXPECT_NEAR(Evaluate(Ease::Flash, 1.0f / 3), 1.0f / 3, 1e-5);
  EXPECT_NEAR(Evaluate(Ease::Flash, 2.0f / 3), 2.0f / 3, 1e-5);
}

class TweenTest : public testing::EngineTest {};

TEST_F(TweenTest, ReachesItsEndValueAtItsDurationWithEachEase) {
  for (Ease e : kEases) {
    SCOPED_TRACE(static_cast<int>(e));
    GameObject& go = GameObject::Create("Plate");
    go.transform().SetLocalScale({2, 2, 2});
    Tween t = DOScale(go.transform(), 0.5f, 0.5f, e);
    EXPECT_TRUE(t.IsActive());
    RunFrames(29);  // 29 frames are 0.4833 s
    EXPECT_TRUE(t.IsActive());
    const float halfway = go.transform().localScale().x;
    EXPECT_NE(halfway, 0.5f);
    RunFrames(1);  // 30 frames are 0.5 s
    EXPECT_EQ(go.transform().localScale(), Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(t.Completion().IsCompletedSuccessfully());
    go.transform().SetLocalScale({3, 3, 3});
    RunFrames(2);
    EXPECT_EQ(go.transform().localScale().x, 3) << "a finished tween writes no more";
  }
}

TEST_F(TweenTest, FollowsItsEaseOnTheWay) {
  Lens& lens = GameObject::Create("Cam").AddComponent<Lens>();
  DOOrthoSize(lens, 3, 1, Ease::Linear);
  DOOrthoSize(GameObject::Create("Cam2").AddComponent<Lens>(), 0, 1);
  RunFrames(30);  // made before frame 1: frames 1-30 are 0.5 s
  EXPECT_NEAR(lens.size, 4, 1e-4);
  Lens& other = *Engine::Get().FindObjectsOfType<Lens>()[1];
  EXPECT_NEAR(other.size, 5 * (1 - Evaluate(Ease::Default, 0.5f)), 1e-4);
}

TEST_F(TweenTest, TheFrameATweenIsMadeInDoesNotMoveIt) {
  Lens& lens = GameObject::Create("Cam").AddComponent<Lens>();
  bool made = false;
  engine->AddSystem(EnginePhase::Continuations, [&] {
    if (!made) DOOrthoSize(lens, 3, 0.5f, Ease::Linear);
    made = true;
  });
  RunFrames(1);
  EXPECT_FLOAT_EQ(lens.size, 5);
  EXPECT_EQ(lens.writes, 0);
  RunFrames(29);
  EXPECT_GT(lens.size, 3);
  RunFrames(1);
  EXPECT_FLOAT_EQ(lens.size, 3);
}

TEST_F(TweenTest, DiesWithItsTargetWithoutAnotherCall) {
  Lens& lens = GameObject::Create("Cam").AddComponent<Lens>();
  Tween t = DOOrthoSize(lens, 1, 1);
  Task<> done = t.Completion();
  RunFrames(10);
  const int writes = lens.writes;
  EXPECT_GT(writes, 0);
  Ref<Lens> ref(lens);
  Object::Destroy(&lens.gameObject());
  RunFrames(1);  // destroyed at the end of this frame; the tween still wrote in it
  ASSERT_FALSE(ref);
  RunFrames(5);
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(done.IsCanceled());
  EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, DestroyedTargetBeforeTheFirstStepIsNeverCalled) {
  int calls = 0;
  GameObject& go = GameObject::Create("Gone");
  Tween t = Tween::To(
      Ref<Object>(&go), [&] { return ++calls, 0.0f; }, [&](float) { ++calls; }, 1, 0.1f);
  EXPECT_EQ(calls, 1);  // the start value is read once
  Object::DestroyImmediate(&go);
  RunFrames(10);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(t.Completion().IsCanceled());
}

TEST_F(TweenTest, KillStopsOrCompletes) {
  GameObject& go = GameObject::Create("Plate");
  Tween stop = Tween::To(
      Ref<Object>(&go), [&] { return go.transform().localPosition(); },
      [&](Vector3 v) { go.transform().SetLocalPosition(v); }, Vector3(10, 0, 0), 1, Ease::Linear);
  RunFrames(6);  // 0.1 s
  stop.Kill();
  EXPECT_NEAR(go.transform().localPosition().x, 1, 1e-4);
  EXPECT_TRUE(stop.Completion().IsCanceled());
  RunFrames(3);
  EXPECT_NEAR(go.transform().localPosition().x, 1, 1e-4);

  Tween finish = DOScale(go.transform(), 4, 1);
  finish.Kill(true);
  EXPECT_EQ(go.transform().localScale(), Vector3(4, 4, 4));
  EXPECT_TRUE(finish.Completion().IsCompletedSuccessfully());
  EXPECT_FALSE(Tween().IsActive());
  EXPECT_TRUE(Tween().Completion().IsCompleted());
}

TEST_F(TweenTest, CompletionCanBeAwaitedInARoutine) {
  GameObject& go = GameObject::Create("Plate");
  go.transform().SetLocalScale({0, 0, 0});
  std::int64_t doneFrame = -1;
  auto routine = [](Transform& t, std::int64_t& frame) -> Task<> {
    co_await DOScale(t, 1, 0.4f, Ease::Flash).Completion();
    frame = Time::frameCount();
  };
  Task<> task = routine(go.transform(), doneFrame);
  RunFrames(23);
  EXPECT_EQ(doneFrame, -1);
  RunFrames(2);  // made before frame 1; 24 steps (frames 1-24) make 0.4 s
  EXPECT_EQ(doneFrame, 24);
  EXPECT_TRUE(task.IsCompletedSuccessfully());
  EXPECT_EQ(go.transform().localScale(), Vector3(1, 1, 1));
}

TEST_F(TweenTest, ZeroDurationWritesTheEndInTheNextStep) {
  GameObject& go = GameObject::Create("Plate");
  DOScale(go.transform(), Vector3(2, 3, 4), 0);
  EXPECT_EQ(go.transform().localScale(), Vector3(1, 1, 1));
  RunFrames(1);
  EXPECT_EQ(go.transform().localScale(), Vector3(2, 3, 4));
}

}  // namespace
}  // namespace skewers

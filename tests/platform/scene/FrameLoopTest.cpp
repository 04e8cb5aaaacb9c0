// The frame loop: the order of the phases within one frame, update priorities in every phase,
// and the systems that join the loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RunStatic.h"
#include "platform/tasks/Task.h"
#include "support/Harness.h"

namespace skewers {
namespace {

using testing::EngineTest;
using testing::Recorder;
using Trace = std::vector<std::string>;

using FrameLoopTest = EngineTest;

/// The names of the recorders that received `hook` in frame `frame`, in order.
Trace Phase(const Trace& trace, int frame, const std::string& hook) {
  Trace out;
  bool inFrame = false;
  const std::string marker = "frame " + std::to_string(frame);
  const std::string suffix = "." + hook;
  for (const std::string& line : trace) {
    if (line.starts_with("frame ")) inFrame = line == marker;
    else if (inFrame && line.ends_with(suffix)) out.push_back(line.substr(0, line.size() - suffix.size()));
  }
  return out;
}

TEST_F(FrameLoopTest, LowerPriorityRunsFirstInEveryPhase) {
  MarkFrames();
  // Created in an order unrelated to priority; the game's managers use these priorities.
  const std::pair<const char*, int> made[] = {{"p0", 0}, {"m20", -20}, {"m35", -35}, {"q0", 0},
                                              {"m10", -10}, {"m30", -30}};
  for (auto [name, priority] : made) CreateRecorded(name, priority).GetComponent<Recorder>()->recordFixedUpdate = true;
  RunFrames(2);  // at 60 fps the first fixed step falls in frame 2
  const Trace expected{"m35", "m30", "m20", "m10", "p0", "q0"};
  EXPECT_EQ(Phase(trace, 1, "Start"), expected);
  EXPECT_EQ(Phase(trace, 2, "FixedUpdate"), expected);
  for (int frame : {1, 2}) {
    EXPECT_EQ(Phase(trace, frame, "Update"), expected) << "frame " << frame;
    EXPECT_EQ(Phase(trace, frame, "LateUpdate"), expected) << "frame " << frame;
  }
}

// Fault guarded: Start in enable order. A game component made before the managers (a template
// that lists it first) would start before the registry it reads.
TEST_F(FrameLoopTest, StartFollowsUpdatePriorityNotEnableOrder) {
  MarkFrames();
  CreateRecorded("food");
  CreateRecorded("registry", -35);
  RunFrames(1);
  EXPECT_EQ(Phase(trace, 1, "Start"), (Trace{"registry", "food"}));
}

TEST_F(FrameLoopTest, ComponentDisabledByAnEarlierOneMissesTheRestOfTheFrame) {
  MarkFrames();
  Recorder& late = *CreateRecorded("late").GetComponent<Recorder>();
  Ref<Recorder> target(late);
  CreateRecorded("early", -10).GetComponent<Recorder>()->On("Update", [target](Recorder&) {
    if (Time::frameCount() == 2) target->SetEnabled(false);
  });
  RunFrames(2);
  EXPECT_EQ(Phase(trace, 2, "Update"), Trace{"early"});
  EXPECT_EQ(Phase(trace, 2, "LateUpdate"), Trace{"early"});
}

/// Counts the per-frame hooks it receives; overrides Update only.
class UpdateCounter : public Component {
  SKEWERS_TYPE(UpdateCounter, Component, "Tests.UpdateCounter")

 public:
  int fixedUpdates = 0, updates = 0, lateUpdates = 0;
  void Update() override { ++updates; }
};

/// Overrides nothing itself: its Update is its base's.
class DerivedCounter : public UpdateCounter {
  SKEWERS_TYPE(DerivedCounter, UpdateCounter, "Tests.DerivedCounter")
};

/// Overrides FixedUpdate and LateUpdate outside its public interface.
class HiddenHooks : public UpdateCounter {
  SKEWERS_TYPE(HiddenHooks, UpdateCounter, "Tests.HiddenHooks")

  void FixedUpdate() override { ++fixedUpdates; }
  void LateUpdate() override { ++lateUpdates; }
};

// The engine leaves a component out of the phases its type does not override. Faults guarded:
// a hook inherited from a base class, or overridden as a private member, that is never called.
TEST_F(FrameLoopTest, PerFrameHooksReachEveryTypeThatOverridesThemDirectlyOrThroughABase) {
  EXPECT_EQ(Component::FrameHooksOf<Component>(), 0);
  EXPECT_EQ(Component::FrameHooksOf<DerivedCounter>(), Component::kUpdateHook);
  EXPECT_EQ(Component::FrameHooksOf<HiddenHooks>(), Component::kAllFrameHooks);
  GameObject& go = GameObject::Create("Counters");
  UpdateCounter& own = go.AddComponent<UpdateCounter>();
  DerivedCounter& derived = go.AddComponent<DerivedCounter>();
  HiddenHooks& hidden = go.AddComponent<HiddenHooks>();
  RunFrames(2);  // at 60 fps the first fixed step falls in frame 2
  EXPECT_EQ(own.updates, 2);
  EXPECT_EQ(derived.updates, 2);
  EXPECT_EQ(hidden.updates, 2);
  EXPECT_EQ(hidden.fixedUpdates, 1);
  EXPECT_EQ(hidden.lateUpdates, 2);
  EXPECT_EQ(own.fixedUpdates + own.lateUpdates + derived.fixedUpdates + derived.lateUpdates, 0);
}

TEST_F(FrameLoopTest, PhasesRunInFrameOrder) {
  auto system = [this](EnginePhase phase, const char* name) {
    engine->AddSystem(phase, [this, name] { trace.push_back(name); });
  };
  system(EnginePhase::Input, "input");
  system(EnginePhase::PhysicsStep, "physics step");
  system(EnginePhase::Continuations, "continuations");
  system(EnginePhase::Animation, "animation");
  system(EnginePhase::Render, "render");
  system(EnginePhase::EndOfFrame, "end of frame");
  GameObject& go = CreateRecorded("a");
  go.GetComponent<Recorder>()->recordFixedUpdate = true;
  auto routine = [this]() -> Task<> {
    co_await NextFrame();
    trace.push_back("routine resumed");
  };
  Task<> waiting = routine();
  Object::Destroy(&go);
  trace.clear();
  RunFrames(1);
  // Frame 1 holds no fixed step at 60 fps; run one with exactly one.
  EXPECT_EQ(trace, (Trace{"input", "a.Start", "a.Update", "routine resumed", "continuations", "animation",
                          "a.LateUpdate", "render", "a.OnDisable", "a.OnDestroy", "end of frame"}));
  trace.clear();
  CreateRecorded("b").GetComponent<Recorder>()->recordFixedUpdate = true;
  trace.clear();
  RunFrames(1);
  EXPECT_EQ(trace, (Trace{"input", "b.Start", "b.FixedUpdate", "physics step", "b.Update", "continuations",
                          "animation", "b.LateUpdate", "render", "end of frame"}));
}

TEST_F(FrameLoopTest, RemovedSystemStopsRunningEvenFromInsideItself) {
  int runs = 0;
  Engine::SystemId id = 0;
  id = engine->AddSystem(EnginePhase::Animation, [&] {
    ++runs;
    engine->RemoveSystem(id);
  });
  int other = 0;
  const Engine::SystemId otherId = engine->AddSystem(EnginePhase::Animation, [&] { ++other; });
  RunFrames(3);
  engine->RemoveSystem(otherId);
  RunFrames(2);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(other, 3);
}

TEST_F(FrameLoopTest, RunForRunsWholeFramesUntilTheTimeHasPassed) {
  RunFor(2000);
  EXPECT_EQ(Time::frameCount(), 120);  // 120 frames of 16,666,667 ns reach 2000 ms, 119 do not
  RunFor(0);
  EXPECT_EQ(Time::frameCount(), 121);  // always at least one frame
}

// ---- Engine lifetime ----

// Fault guarded: replacing an engine by assignment made the new one first and then ended the old
// one, which set the current engine to none and ended the new engine's routines.
TEST(EngineLifetimeTest, ReplacedEngineLeavesItsSuccessorCurrent) {
  auto engine = std::make_unique<Engine>();
  GameObject::Create("old");
  bool resumed = false;
  auto wait = [&resumed]() -> Task<> {
    co_await NextFrame();
    resumed = true;
  };
  Task<> waiting;
  engine = std::make_unique<Engine>();  // the old engine ends after this one is current
  ASSERT_EQ(Engine::Current(), engine.get());
  waiting = wait();
  GameObject::Create("new");
  engine->RunFrames(1);
  EXPECT_TRUE(resumed);
  EXPECT_EQ(engine->ActiveScene().roots().size(), 1u);  // the old engine's object went with it
  engine.reset();
  EXPECT_EQ(Engine::Current(), nullptr);
}

TEST(EngineLifetimeTest, EngineEndedOutOfOrderHandsTheChainOn) {
  auto first = std::make_unique<Engine>();
  auto second = std::make_unique<Engine>();
  auto third = std::make_unique<Engine>();
  RunStatic<int>() = 5;
  bool resumed = false;
  auto wait = [&resumed]() -> Task<> {
    co_await NextFrame();
    resumed = true;
  };
  Task<> waiting = wait();
  second.reset();  // neither current nor last made: the current run goes on untouched
  EXPECT_EQ(Engine::Current(), third.get());
  EXPECT_EQ(RunStatic<int>(), 5);
  third->RunFrames(1);
  EXPECT_TRUE(resumed);
  third.reset();
  EXPECT_EQ(Engine::Current(), first.get());
  first.reset();
  EXPECT_EQ(Engine::Current(), nullptr);
}

}  // namespace
}  // namespace skewers

// The Time facade and the fixed step: what a component reads in each frame and each step, on the
// virtual clock, with and without a time scale, and how many physics steps a second of game
// time holds whatever the frame time.
#include "platform/tasks/Time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/tasks/Clock.h"
#include "platform/tasks/Task.h"
#include "support/Harness.h"

namespace skewers {
namespace {

using testing::EngineTest;

constexpr std::int64_t kFixedStepNs = 20'000'000;

/// What Update and FixedUpdate read from the facade, frame by frame and step by step.
class TimeProbe : public Component {
  SKEWERS_TYPE(TimeProbe, Component, "Tests.TimeProbe")

 public:
  struct FrameRead {
    std::int64_t frameCount, timeNs;
    float deltaTime, unscaledDeltaTime;
    double time, unscaledTime, realtime;
    bool inFixedStep;
  };
  struct StepRead {
    std::int64_t frameCount;
    float deltaTime;
    bool inFixedStep;
  };
  std::vector<FrameRead> frames;
  std::vector<StepRead> steps;

  void Update() override {
    frames.push_back({Time::frameCount(), Time::timeNs(), Time::deltaTime(), Time::unscaledDeltaTime(),
                      Time::time(), Time::unscaledTime(), Time::realtimeSinceStartup(), Time::inFixedTimeStep()});
  }
  void FixedUpdate() override { steps.push_back({Time::frameCount(), Time::deltaTime(), Time::inFixedTimeStep()}); }

  /// Fixed steps that ran in frame `frame`.
  int StepsIn(std::int64_t frame) const {
    int n = 0;
    for (const StepRead& s : steps) n += s.frameCount == frame;
    return n;
  }
};

class TimeTest : public EngineTest {
 protected:
  TimeProbe& Probe() { return GameObject::Create("probe").AddComponent<TimeProbe>(); }
  void SetFrameNs(std::int64_t ns) { static_cast<VirtualClock&>(engine->clock()).SetFrameNs(ns); }
};

TEST_F(TimeTest, FacadeReadsTheCurrentFrame) {
  EXPECT_EQ(Time::frameCount(), 0);  // before the first frame (scene load, Awake)
  EXPECT_EQ(Time::time(), 0);
  TimeProbe& probe = Probe();
  RunFrames(3);
  ASSERT_EQ(probe.frames.size(), 3u);
  for (std::int64_t i = 0; i < 3; ++i) {
    const TimeProbe::FrameRead& f = probe.frames[static_cast<std::size_t>(i)];
    EXPECT_EQ(f.frameCount, i + 1);
    EXPECT_EQ(f.timeNs, (i + 1) * VirtualClock::kDefaultFrameNs);
    EXPECT_FLOAT_EQ(f.deltaTime, 1.0f / 60);
    EXPECT_FLOAT_EQ(f.unscaledDeltaTime, 1.0f / 60);
    EXPECT_NEAR(f.time, (i + 1) / 60.0, 1e-6);
    EXPECT_NEAR(f.unscaledTime, (i + 1) / 60.0, 1e-6);
    EXPECT_NEAR(f.realtime, (i + 1) / 60.0, 1e-6);
    EXPECT_FALSE(f.inFixedStep);
  }
  EXPECT_FALSE(Time::inFixedTimeStep());
}

TEST_F(TimeTest, FixedUpdateReadsTheFixedStep) {
  TimeProbe& probe = Probe();
  RunFrames(10);
  ASSERT_FALSE(probe.steps.empty());
  for (const TimeProbe::StepRead& s : probe.steps) {
    EXPECT_TRUE(s.inFixedStep);
    EXPECT_FLOAT_EQ(s.deltaTime, 0.02f);
  }
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
}

TEST_F(TimeTest, TimeScaleSlowsGameTimeButNotRealTime) {
  TimeProbe& probe = Probe();
  Time::SetTimeScale(0.5f);
  RunFrames(120);  // two seconds of frames
  const TimeProbe::FrameRead last = probe.frames.back();
  EXPECT_FLOAT_EQ(last.deltaTime, 0.5f / 60);
  EXPECT_FLOAT_EQ(last.unscaledDeltaTime, 1.0f / 60);
  EXPECT_NEAR(last.time, 1.0, 1e-6);
  EXPECT_NEAR(last.unscaledTime, 2.0, 1e-6);
  EXPECT_NEAR(last.realtime, 2.0, 1e-6);
  EXPECT_EQ(static_cast<std::int64_t>(probe.steps.size()), last.timeNs / kFixedStepNs);  // 50 a second of game time

  Time::SetTimeScale(-1);  // below zero reads as a stopped clock
  EXPECT_EQ(Time::timeScale(), 0);
  const std::size_t steps = probe.steps.size();
  RunFrames(30);
  EXPECT_EQ(probe.frames.back().timeNs, last.timeNs);
  EXPECT_EQ(probe.steps.size(), steps);
}

TEST_F(TimeTest, DelayCountsScaledGameTime) {
  Time::SetTimeScale(0.5f);
  auto wait = []() -> Task<> { co_await Delay(1000); };
  Task<> t = wait();
  RunFor(1990);
  EXPECT_FALSE(t.IsCompleted());
  RunFor(30);
  EXPECT_TRUE(t.IsCompleted());
}

TEST_F(TimeTest, ALongFrameCountsAsAThirdOfASecond) {
  TimeProbe& probe = Probe();
  SetFrameNs(5'000'000'000);  // a debugger stop
  RunFrames(1);
  EXPECT_NEAR(probe.frames.back().deltaTime, 1.0f / 3, 1e-6);
  EXPECT_EQ(probe.StepsIn(1), 8);  // the cap, not the 16 steps a third of a second holds
}

TEST_F(TimeTest, WithoutAnEngineTheFacadeReadsZero) {
  ShutDown();
  EXPECT_EQ(Time::frameCount(), 0);
  EXPECT_EQ(Time::deltaTime(), 0);
  EXPECT_EQ(Time::timeNs(), 0);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(Application::isPlaying());
}

// ---- The fixed-step accumulator ----

struct FrameTimeCase {
  const char* name;
  std::int64_t frameNs;
};

class FixedStepTable : public TimeTest, public ::testing::WithParamInterface<FrameTimeCase> {};

TEST_P(FixedStepTable, FiftyStepsASecondOfGameTimeWhateverTheFrameTime) {
  EngineSettings settings;
  settings.virtualFrameNs = GetParam().frameNs;
  Restart(settings);
  TimeProbe& probe = Probe();
  RunFor(3000);
  const std::int64_t gameNs = Time::timeNs();
  EXPECT_GE(gameNs, 3'000'000'000);
  // Every whole fixed step the game time holds has run, and no more.
  EXPECT_EQ(static_cast<std::int64_t>(probe.steps.size()), gameNs / kFixedStepNs);
  EXPECT_GE(probe.steps.size(), 150u);
  // A step never runs ahead of the time it simulates.
  std::int64_t stepsSoFar = 0;
  for (const TimeProbe::FrameRead& f : probe.frames) {
    stepsSoFar += probe.StepsIn(f.frameCount);
    EXPECT_LE(stepsSoFar * kFixedStepNs, f.timeNs) << "frame " << f.frameCount;
    EXPECT_GT((stepsSoFar + 1) * kFixedStepNs, f.timeNs) << "frame " << f.frameCount;
  }
}

const FrameTimeCase kFrameTimes[] = {
    {"Frame144Hz", 6'944'444}, {"Frame10ms", 10'000'000}, {"Frame60Hz", 16'666'667}, {"Frame20ms", 20'000'000},
    {"Frame30Hz", 33'333'333}, {"Frame70ms", 70'000'000}, {"Frame160ms", 160'000'000},  // 160 ms: exactly the cap
};

INSTANTIATE_TEST_SUITE_P(FrameTimes, FixedStepTable, ::testing::ValuesIn(kFrameTimes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeTest, SlowFramesAreCappedAndTheBacklogIsDropped) {
  TimeProbe& probe = Probe();
  SetFrameNs(250'000'000);  // 12.5 steps a frame, above the cap of 8
  RunFrames(4);
  for (std::int64_t frame = 1; frame <= 4; ++frame) EXPECT_EQ(probe.StepsIn(frame), 8) << "frame " << frame;
  SetFrameNs(20'000'000);
  RunFrames(5);
  for (std::int64_t frame = 5; frame <= 9; ++frame)
    EXPECT_EQ(probe.StepsIn(frame), 1) << "no catching up in frame " << frame;
}

}  // namespace
}  // namespace skewers

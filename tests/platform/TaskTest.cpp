// The task library on the virtual clock: eager start, waits measured in frames and game time,
// routines bound to components, errors and cancellation.
#include "platform/Task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "support/Harness.h"

namespace skewers {
namespace {

using testing::EngineTest;

// A component whose member routines are bound to it.
class Waiter : public Component {
  SKEWERS_TYPE(Waiter, Component, "Tests.Waiter")
 public:
  std::vector<std::string> trace;
  std::int64_t resumedFrame = -1;

  Task<> WaitMs(std::int64_t ms) {
    trace.push_back("before");
    co_await Delay(ms);
    trace.push_back("after");
    resumedFrame = Time::frameCount();
  }
  Task<int> Answer() {
    co_await NextFrame();
    co_return 42;
  }
};

using TaskTest = EngineTest;

TEST_F(TaskTest, RoutineRunsToItsFirstAwaitInsideTheCall) {
  auto& w = GameObject::Create().AddComponent<Waiter>();
  Task<> t = w.WaitMs(100);
  EXPECT_EQ(w.trace, std::vector<std::string>{"before"});
  EXPECT_FALSE(t.IsCompleted());
}

TEST_F(TaskTest, DelayOf2000MsResumesAtTheFrameThatReachesIt) {
  auto& w = GameObject::Create().AddComponent<Waiter>();
  RunFrames(1);  // frame 1 at 16.67 ms
  Task<> t = w.WaitMs(2000);
  RunFrames(119);  // frame 120: 2000 ms after frame 1 is not reached until frame 121
  EXPECT_FALSE(t.IsCompleted());
  RunFrames(1);
  EXPECT_TRUE(t.IsCompleted());
  EXPECT_EQ(w.resumedFrame, 121);
}

TEST_F(TaskTest, RoutineOfADestroyedComponentIsNeverResumed) {
  auto& go = GameObject::Create();
  auto& w = go.AddComponent<Waiter>();
  Task<> t = w.WaitMs(50);
  Object::Destroy(&go);
  RunFrames(1);
  EXPECT_TRUE(t.IsCanceled());
  RunFrames(10);
  EXPECT_EQ(TaskScheduler::LiveRoutines(), 0u);
}

TEST_F(TaskTest, AwaitingATaskYieldsItsResult) {
  auto& w = GameObject::Create().AddComponent<Waiter>();
  int got = 0;
  auto outer = [&]() -> Task<> { got = co_await w.Answer(); }();
  RunFrames(1);
  EXPECT_TRUE(outer.IsCompleted());
  EXPECT_EQ(got, 42);
}

TEST_F(TaskTest, UnobservedErrorIsLogged) {
  {
    Task<> t = []() -> Task<> {
      co_await NextFrame();
      throw std::runtime_error("boom");
    }();
  }
  RunFrames(2);
  EXPECT_TRUE(log.Contains("UnobservedTaskException: boom", LogLevel::Error));
}

}  // namespace
}  // namespace skewers

// The task library on the virtual clock: eager start, waits measured in frames and game time,
// when-all, completion sources, cancellation, routines bound to components (and ended with
// them), errors, and the end of every routine when the engine goes.
#include "platform/tasks/Task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/Harness.h"

namespace skewers {
namespace {

using testing::EngineTest;
using testing::Recorder;

/// Counts the destruction of a routine's frame: a local of the routine holds one.
struct FrameGuard {
  int* destroyed;
  explicit FrameGuard(int& counter) : destroyed(&counter) {}
  FrameGuard(const FrameGuard&) = delete;
  ~FrameGuard() { ++*destroyed; }
};

/// What a routine waits for in the table cases.
enum class Wait { Delay, NextFrame, Frames, Until, Source, Routine };

const char* WaitName(Wait w) {
  switch (w) {
    case Wait::Delay: return "Delay";
    case Wait::NextFrame: return "NextFrame";
    case Wait::Frames: return "DelayFrame";
    case Wait::Until: return "WaitUntil";
    case Wait::Source: return "CompletionSource";
    case Wait::Routine: return "AnotherRoutine";
  }
  return "?";
}

Task<> Sleep(std::int64_t ms) { co_await Delay(ms); }

// A component whose member routines are bound to it.
class Waiter : public Component {
  SKEWERS_TYPE(Waiter, Component, "Tests.Waiter")
 public:
  std::vector<std::string> trace;
  std::int64_t resumedFrame = -1;
  bool ready = false;  // what WaitUntil polls in the table cases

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
  /// Waits, then sets `after` and touches the component: under AddressSanitizer a routine
  /// resumed after its component was freed fails right here.
  Task<> WaitThenMark(Wait w, CompletionSource<>& source, bool& after, int& framesDestroyed) {
    FrameGuard guard(framesDestroyed);
    switch (w) {
      case Wait::Delay: co_await Delay(100); break;
      case Wait::NextFrame: co_await NextFrame(); break;
      case Wait::Frames: co_await DelayFrame(3); break;
      case Wait::Until: co_await WaitUntil([this] { return ready; }); break;
      case Wait::Source: co_await source.GetTask(); break;
      case Wait::Routine: co_await Sleep(100); break;
    }
    after = true;
    trace.push_back("resumed");
  }
  /// Destroys itself one way or another, then waits: never resumed past the wait. `never`
  /// stays false (what WaitUntil polls).
  Task<> DestroySelfThenWait(int how, Wait w, CompletionSource<>& source, const bool& never, bool& after) {
    switch (how) {
      case 0: Object::Destroy(this); break;
      case 1: Object::Destroy(&gameObject()); break;
      case 2: Object::DestroyImmediate(this); break;  // from here on nothing of `this` is touched
      case 3: Object::DestroyImmediate(&gameObject()); break;
    }
    switch (w) {
      case Wait::Delay: co_await Delay(100); break;
      case Wait::NextFrame: co_await NextFrame(); break;
      case Wait::Frames: co_await DelayFrame(3); break;
      case Wait::Until: co_await WaitUntil([&never] { return never; }); break;
      case Wait::Source: co_await source.GetTask(); break;
      case Wait::Routine: co_await Sleep(100); break;
    }
    after = true;
  }
};

using TaskTest = EngineTest;

// ---- Eager start and errors ----

TEST_F(TaskTest, RoutineRunsToItsFirstAwaitInsideTheCall) {
  auto& w = GameObject::Create().AddComponent<Waiter>();
  Task<> t = w.WaitMs(100);
  EXPECT_EQ(w.trace, std::vector<std::string>{"before"});
  EXPECT_FALSE(t.IsCompleted());

  auto noWait = []() -> Task<int> { co_return 5; };
  Task<int> done = noWait();
  EXPECT_TRUE(done.IsCompletedSuccessfully());
  EXPECT_EQ(done.Result(), 5);
}

TEST_F(TaskTest, ErrorBeforeTheFirstAwaitIsStoredInTheTask) {
  auto fails = []() -> Task<int> {
    throw std::runtime_error("bad table");
    co_return 0;
  };
  Task<int> t = fails();
  ASSERT_TRUE(t.IsFaulted());
  EXPECT_THROW(t.Result(), std::runtime_error);
  EXPECT_FALSE(log.Contains("UnobservedTaskException"));  // Result observed it
}

TEST_F(TaskTest, ResultOfAPendingTaskThrowsInsteadOfBlocking) {
  CompletionSource<int> source;
  Task<int> t = source.GetTask();
  EXPECT_THROW(t.Result(), std::logic_error);
  source.TrySetResult(3);
  EXPECT_EQ(t.Result(), 3);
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

TEST_F(TaskTest, ObservedErrorsAndCancellationsAreNotLogged) {
  auto fails = []() -> Task<> {
    co_await NextFrame();
    throw std::runtime_error("seen");
  };
  auto canceled = []() -> Task<> {
    co_await NextFrame();
    throw OperationCanceledException();
  };
  {
    Task<> awaited = fails();
    Task<> inspected = fails();
    Task<> cancel = canceled();
    std::string caught;
    auto awaiter = [&]() -> Task<> {
      try {
        co_await awaited;
      } catch (const std::runtime_error& e) {
        caught = e.what();
      }
    };
    Task<> a = awaiter();
    RunFrames(2);
    EXPECT_EQ(caught, "seen");
    EXPECT_NE(inspected.Exception(), nullptr);
    EXPECT_TRUE(cancel.IsCanceled());
  }
  RunFrames(1);
  EXPECT_FALSE(log.Contains("UnobservedTaskException"));
}

// ---- Waits on the virtual clock ----

TEST_F(TaskTest, DelayOf2000MsResumesAtTheFrameThatReachesIt) {
  auto& w = GameObject::Create().AddComponent<Waiter>();
  RunFrames(1);  // frame 1 at 16.67 ms
  Task<> t = w.WaitMs(2000);
  RunFrames(119);  // frame 120: 2000 ms after frame 1 is not reached until frame 121
  EXPECT_FALSE(t.IsCompleted());
  RunFrames(1);
  EXPECT_TRUE(t.IsCompleted());
  EXPECT_EQ(w.resumedFrame, 121);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 121 / 60.0, 1e-6);  // virtual seconds, not wall time
}

TEST_F(TaskTest, ZeroDelayResumesOncePerFrameAndNeverSpins) {
  std::vector<std::int64_t> frames;
  auto loop = [&]() -> Task<> {
    for (int i = 0; i < 3; ++i) {
      co_await Delay(i == 1 ? -5 : 0);  // a negative delay is a zero delay
      frames.push_back(Time::frameCount());
    }
  };
  Task<> t = loop();
  RunFrames(4);
  EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 2, 3}));
}

struct FrameWaitCase {
  const char* name;
  std::int64_t frames;   // argument to DelayFrame; -1 for NextFrame
  std::int64_t resumes;  // the frame it resumes in, started in the Update of frame 3
};

class FrameWaits : public EngineTest, public ::testing::WithParamInterface<FrameWaitCase> {};

TEST_P(FrameWaits, ResumeInTheRightFrame) {
  const FrameWaitCase c = GetParam();
  std::int64_t resumed = -1;
  auto wait = [&]() -> Task<> {
    if (c.frames < 0) co_await NextFrame();
    else co_await DelayFrame(c.frames);
    resumed = Time::frameCount();
  };
  Task<> t;
  AddRecorder(GameObject::Create("starter"), "s").On("Update", [&](Recorder&) {
    if (Time::frameCount() == 3) t = wait();
  });
  RunFrames(20);
  EXPECT_EQ(resumed, c.resumes);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameWaits,
                         ::testing::Values(FrameWaitCase{"NextFrame", -1, 4}, FrameWaitCase{"Zero", 0, 4},
                                           FrameWaitCase{"One", 1, 4}, FrameWaitCase{"Two", 2, 5},
                                           FrameWaitCase{"Ten", 10, 13}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskTest, NextFrameFromAContinuationIsTheFollowingFrame) {
  std::vector<std::int64_t> frames;
  auto twice = [&]() -> Task<> {
    co_await NextFrame();
    frames.push_back(Time::frameCount());
    co_await NextFrame();
    frames.push_back(Time::frameCount());
  };
  Task<> t = twice();
  RunFrames(3);
  EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(TaskTest, WaitUntilResumesInTheFrameTheConditionHolds) {
  bool open = false;
  int polls = 0;
  std::int64_t resumed = -1;
  auto wait = [&]() -> Task<> {
    co_await WaitUntil([&] {
      ++polls;
      return open;
    });
    resumed = Time::frameCount();
  };
  Task<> t = wait();
  AddRecorder(GameObject::Create("door"), "d").On("Update", [&](Recorder&) {
    if (Time::frameCount() == 4) open = true;
  });
  RunFrames(3);
  EXPECT_FALSE(t.IsCompleted());
  RunFrames(1);
  EXPECT_EQ(resumed, 4);  // the continuation phase follows Update in the same frame
  const int pollsAtResume = polls;
  RunFrames(5);
  EXPECT_EQ(polls, pollsAtResume);  // no longer polled once resumed

  auto already = [&]() -> Task<> { co_await WaitUntil([] { return true; }); };
  EXPECT_TRUE(already().IsCompleted());  // a condition that holds does not suspend
}

// ---- WhenAll and completion sources ----

TEST_F(TaskTest, WhenAllCompletesWithTheLastTask) {
  Task<> all = WhenAll(std::vector<Task<>>{Sleep(100), Sleep(300), Sleep(200)});
  RunFrames(17);  // 300 ms is reached in frame 18
  EXPECT_FALSE(all.IsCompleted());
  RunFrames(1);
  EXPECT_TRUE(all.IsCompletedSuccessfully());
}

TEST_F(TaskTest, WhenAllGivesResultsInListOrder) {
  auto value = [](std::int64_t ms, int v) -> Task<int> {
    co_await Delay(ms);
    co_return v;
  };
  Task<std::vector<int>> all = WhenAll(std::vector<Task<int>>{value(300, 1), value(100, 2), value(200, 3)});
  RunFor(400);
  EXPECT_EQ(all.Result(), (std::vector<int>{1, 2, 3}));

  Task<> mixed = WhenAll(value(50, 1), Sleep(80));
  RunFor(100);
  EXPECT_TRUE(mixed.IsCompletedSuccessfully());
}

TEST_F(TaskTest, WhenAllWithAFailingTaskFailsAfterAllFinished) {
  auto failAfter = [](std::int64_t ms, const char* what) -> Task<> {
    co_await Delay(ms);
    throw std::runtime_error(what);
  };
  {
    Task<> slow = Sleep(200);
    Task<> all = WhenAll(std::vector<Task<>>{Sleep(100), failAfter(50, "second"), failAfter(10, "third"), slow});
    RunFor(100);
    EXPECT_FALSE(all.IsCompleted());  // still waiting for the slow one
    RunFor(120);
    EXPECT_TRUE(slow.IsCompleted());
    ASSERT_TRUE(all.IsFaulted());
    try {
      all.Result();
      ADD_FAILURE() << "Result must rethrow";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "second");  // the first failure in list order
    }
  }
  RunFrames(1);
  EXPECT_FALSE(log.Contains("UnobservedTaskException"));  // WhenAll observed every failure
}

TEST_F(TaskTest, CompletionSourceResumesItsAwaitersInsideTheCall) {
  CompletionSource<int> source;
  std::vector<int> got;
  auto awaiter = [&]() -> Task<> { got.push_back(co_await source.GetTask()); };
  Task<> a = awaiter();
  Task<> b = awaiter();
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(source.TrySetResult(9));
  EXPECT_EQ(got, (std::vector<int>{9, 9}));  // no frame ran
  EXPECT_TRUE(a.IsCompleted() && b.IsCompleted());
  EXPECT_FALSE(source.TrySetResult(10));
  EXPECT_FALSE(source.TrySetCanceled());
  EXPECT_FALSE(source.TrySetException(std::make_exception_ptr(std::runtime_error("late"))));
  EXPECT_EQ(source.GetTask().Result(), 9);
}

TEST_F(TaskTest, CompletionSourceFailureAndCancellationReachTheAwaiter) {
  CompletionSource<> failing, canceling;
  std::vector<std::string> seen;
  auto awaiter = [&](CompletionSource<>& s) -> Task<> {
    try {
      co_await s.GetTask();
      seen.push_back("ok");
    } catch (const OperationCanceledException&) {
      seen.push_back("canceled");
    } catch (const std::exception& e) {
      seen.push_back(e.what());
    }
  };
  Task<> a = awaiter(failing);
  Task<> b = awaiter(canceling);
  failing.TrySetException(std::make_exception_ptr(std::runtime_error("no network")));
  canceling.TrySetCanceled();
  EXPECT_EQ(seen, (std::vector<std::string>{"no network", "canceled"}));
  EXPECT_TRUE(canceling.GetTask().IsCanceled());
}

// ---- Cancellation tokens ----

struct CancelCase {
  const char* name;
  Wait wait;  // Delay, Frames or Until: the waits that take a token
};

class CancelWaits : public EngineTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelWaits, EndTheWaitWithOperationCanceledException) {
  CancellationTokenSource cts;
  std::vector<std::string> seen;
  int resumes = 0;
  auto wait = [&](CancellationToken ct) -> Task<> {
    try {
      switch (GetParam().wait) {
        case Wait::Delay: co_await Delay(5000, ct); break;
        case Wait::Frames: co_await DelayFrame(300, ct); break;
        default: co_await WaitUntil([] { return Time::frameCount() >= 300; }, ct); break;
      }
      seen.push_back("completed");
    } catch (const OperationCanceledException&) {
      seen.push_back("canceled in frame " + std::to_string(Time::frameCount()));
    }
    ++resumes;
  };
  Task<> t = wait(cts.Token());
  RunFrames(10);
  cts.Cancel();
  EXPECT_TRUE(seen.empty());  // resumes in the next continuation phase, not inside Cancel
  RunFrames(1);
  EXPECT_EQ(seen, std::vector<std::string>{"canceled in frame 11"});
  cts.Cancel();
  RunFrames(400);  // past the original due time: the old wake-up is stale
  EXPECT_EQ(resumes, 1);
  EXPECT_TRUE(t.IsCompletedSuccessfully());
  EXPECT_EQ(TaskScheduler::LiveRoutines(), 0u);
}

TEST_P(CancelWaits, AnAlreadyCanceledTokenThrowsWithoutWaiting) {
  CancellationTokenSource cts;
  cts.Cancel();
  auto wait = [&](CancellationToken ct) -> Task<> {
    switch (GetParam().wait) {
      case Wait::Delay: co_await Delay(5000, ct); break;
      case Wait::Frames: co_await DelayFrame(300, ct); break;
      default: co_await WaitUntil([] { return false; }, ct); break;
    }
  };
  Task<> t = wait(cts.Token());
  EXPECT_TRUE(t.IsCanceled());  // within the call
}

INSTANTIATE_TEST_SUITE_P(Waits, CancelWaits,
                         ::testing::Values(CancelCase{"Delay", Wait::Delay}, CancelCase{"DelayFrame", Wait::Frames},
                                           CancelCase{"WaitUntil", Wait::Until}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskTest, CancelDuringUpdateEndsTheWaitInTheSameFrame) {
  CancellationTokenSource cts;
  std::int64_t canceledIn = -1;
  auto wait = [&]() -> Task<> {
    try {
      co_await Delay(5000, cts.Token());
    } catch (const OperationCanceledException&) {
      canceledIn = Time::frameCount();
    }
  };
  Task<> t = wait();
  AddRecorder(GameObject::Create("ui"), "ui").On("Update", [&](Recorder&) {
    if (Time::frameCount() == 6) cts.Cancel();
  });
  RunFrames(8);
  EXPECT_EQ(canceledIn, 6);
}

TEST_F(TaskTest, TokenCallbacksRunOnceAndCanBeUnregistered) {
  CancellationToken none;
  EXPECT_FALSE(none.CanBeCanceled());
  EXPECT_EQ(none.Register([] {}), 0);
  CancellationTokenSource cts;
  CancellationToken ct = cts.Token();
  std::vector<int> ran;
  ct.Register([&] { ran.push_back(1); });
  const int second = ct.Register([&] { ran.push_back(2); });
  ct.Register([&] { ran.push_back(3); });
  ct.Unregister(second);
  EXPECT_NO_THROW(ct.ThrowIfCancellationRequested());
  cts.Cancel();
  cts.Cancel();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_THROW(ct.ThrowIfCancellationRequested(), OperationCanceledException);
  ct.Register([&] { ran.push_back(4); });  // already canceled: runs at once
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
}

// ---- Routines bound to components ----

struct OwnerDeathCase {
  const char* name;
  void (*destroy)(Engine&, Waiter&);
};

const OwnerDeathCase kOwnerDeaths[] = {
    {"DestroyComponent", [](Engine&, Waiter& w) { Object::Destroy(&w); }},
    {"DestroyObject", [](Engine&, Waiter& w) { Object::Destroy(&w.gameObject()); }},
    {"DestroyParent", [](Engine&, Waiter& w) { Object::Destroy(&w.transform().parent()->gameObject()); }},
    {"DestroyImmediateComponent", [](Engine&, Waiter& w) { Object::DestroyImmediate(&w); }},
    {"DestroyImmediateObject", [](Engine&, Waiter& w) { Object::DestroyImmediate(&w.gameObject()); }},
    {"UnloadScene", [](Engine& e, Waiter& w) { e.UnloadScene(*w.gameObject().scene()); }},
};

class OwnerDies : public EngineTest, public ::testing::WithParamInterface<std::tuple<OwnerDeathCase, Wait>> {};

TEST_P(OwnerDies, WaitingRoutineIsEndedAndNeverResumed) {
  const auto& [death, wait] = GetParam();
  GameObject& parent = GameObject::Create("parent");
  GameObject& go = GameObject::Create("waiter");
  go.transform().SetParent(&parent.transform());
  Waiter& w = go.AddComponent<Waiter>();
  CompletionSource<> source;
  bool after = false;
  int framesDestroyed = 0;
  Task<> t;
  // Started and its owner destroyed inside a hook, as the game does: a deferred destruction
  // lands at the end of this frame, before anything the routine waits for.
  GameObject& starter = GameObject::Create("starter");
  starter.DontDestroyOnLoad();
  AddRecorder(starter, "starter").On("Update", [&](Recorder&) {
    if (Time::frameCount() != 2) return;
    t = w.WaitThenMark(wait, source, after, framesDestroyed);
    death.destroy(*engine, w);
  });
  RunFrames(2);
  ASSERT_FALSE(t.IsCompletedSuccessfully());
  EXPECT_EQ(framesDestroyed, 1);  // the frame is gone, its locals destroyed
  source.TrySetResult();
  RunFrames(20);
  EXPECT_FALSE(after);
  EXPECT_TRUE(t.IsCanceled());
  EXPECT_EQ(TaskScheduler::LiveRoutines(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnerDies,
                         ::testing::Combine(::testing::ValuesIn(kOwnerDeaths),
                                            ::testing::Values(Wait::Delay, Wait::NextFrame, Wait::Frames, Wait::Until,
                                                              Wait::Source, Wait::Routine)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + WaitName(std::get<1>(info.param));
                         });

TEST_F(TaskTest, RoutineOfALiveComponentResumesAsUsual) {
  Waiter& w = GameObject::Create().AddComponent<Waiter>();
  CompletionSource<> source;
  bool after = false;
  int framesDestroyed = 0;
  Task<> t = w.WaitThenMark(Wait::Until, source, after, framesDestroyed);
  RunFrames(3);
  w.ready = true;
  RunFrames(1);
  EXPECT_TRUE(after);
  EXPECT_EQ(framesDestroyed, 1);
  EXPECT_TRUE(t.IsCompletedSuccessfully());
}

const char* const kSelfDestroyWays[] = {"Destroy", "DestroyObject", "DestroyImmediate", "DestroyImmediateObject"};

class DestroySelf : public EngineTest, public ::testing::WithParamInterface<std::tuple<int, Wait>> {};

TEST_P(DestroySelf, FromInsideItsOwnRoutineEndsTheRoutine) {
  const auto& [how, wait] = GetParam();
  GameObject& go = GameObject::Create("self");
  Waiter& w = go.AddComponent<Waiter>();
  Ref<Waiter> ref(w);
  CompletionSource<> source;
  const bool never = false;
  bool after = false;
  Task<> t;
  // Started from a hook, as the game does: the deferred destruction lands at the end of frame 1.
  AddRecorder(GameObject::Create("starter"), "starter").On("Update", [&](Recorder&) {
    if (Time::frameCount() == 1) t = w.DestroySelfThenWait(how, wait, source, never, after);
  });
  RunFrames(10);
  source.TrySetResult();
  RunFrames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(after);
  EXPECT_TRUE(t.IsCanceled());
  // Ended when its component went, or (destroyed while it ran) at its next wake-up; a wait
  // that polls is such a wake-up, so nothing lingers.
  EXPECT_EQ(TaskScheduler::LiveRoutines(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, DestroySelf,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3),
                                            ::testing::Values(Wait::Delay, Wait::NextFrame, Wait::Frames, Wait::Until,
                                                              Wait::Source, Wait::Routine)),
                         [](const auto& info) {
                           return std::string(kSelfDestroyWays[std::get<0>(info.param)]) + "_" +
                                  WaitName(std::get<1>(info.param));
                         });

// Fault guarded: a routine whose component died while it ran (it destroyed its own object at
// once) and that then waits on a condition must not be polled on and on, its condition perhaps
// reading the dead component; the poll is its next wake-up, where it ends.
TEST_F(TaskTest, ConditionOfARoutineWhoseOwnerDiedWhileItRanIsNotPolledAgain) {
  int polls = 0;
  Waiter& w = GameObject::Create("window").AddComponent<Waiter>();
  auto close = [&polls](Waiter& self) -> Task<> {
    co_await BindTo(self);
    Object::DestroyImmediate(&self.gameObject());
    co_await WaitUntil([&polls] { return ++polls > 1000; });
  };
  Task<> t = close(w);
  EXPECT_EQ(polls, 1);  // asked once, inside the await
  RunFrames(5);
  EXPECT_EQ(polls, 1);
  EXPECT_TRUE(t.IsCanceled());
  EXPECT_EQ(TaskScheduler::LiveRoutines(), 0u);
}

TEST_F(TaskTest, AwaitingARoutineWhoseOwnerDiedThrowsCancellation) {
  Waiter& w = GameObject::Create().AddComponent<Waiter>();
  std::vector<std::string> seen;
  auto outer = [&]() -> Task<> {
    try {
      co_await w.WaitMs(1000);
      seen.push_back("finished");
    } catch (const OperationCanceledException&) {
      seen.push_back("canceled in frame " + std::to_string(Time::frameCount()));
    }
  };
  auto uncaught = [&]() -> Task<int> { co_return co_await w.Answer(); };
  Task<> caught = outer();
  Task<int> propagated = uncaught();
  Object::DestroyImmediate(&w.gameObject());
  EXPECT_TRUE(seen.empty());  // resumes in the next continuation phase
  RunFrames(1);
  EXPECT_EQ(seen, std::vector<std::string>{"canceled in frame 1"});
  EXPECT_TRUE(caught.IsCompletedSuccessfully());
  EXPECT_TRUE(propagated.IsCanceled());  // not faulted, and not logged
  RunFrames(1);
  EXPECT_FALSE(log.Contains("UnobservedTaskException"));
}

TEST_F(TaskTest, BindToTiesALambdaRoutineToAComponent) {
  Waiter& bound = GameObject::Create("bound").AddComponent<Waiter>();
  Waiter& unbound = GameObject::Create("unbound").AddComponent<Waiter>();
  std::vector<std::string> resumed;
  auto withBind = [&](Waiter& owner) -> Task<> {
    co_await BindTo(owner);
    co_await Delay(100);
    resumed.push_back("bound");
  };
  auto withoutBind = [&](Waiter&) -> Task<> {  // a lambda's first argument is its closure: no binding
    co_await Delay(100);
    resumed.push_back("unbound");
  };
  Task<> a = withBind(bound);
  Task<> b = withoutBind(unbound);
  Object::Destroy(&bound.gameObject());
  Object::Destroy(&unbound.gameObject());
  RunFor(200);
  EXPECT_EQ(resumed, std::vector<std::string>{"unbound"});
  EXPECT_TRUE(a.IsCanceled());
}

Task<> Watch(Waiter& owner, bool& after) {  // a free routine whose first parameter is a component
  (void)owner;
  co_await Delay(100);
  after = true;
}

TEST_F(TaskTest, FreeRoutineTakingAComponentFirstIsBoundToIt) {
  Waiter& w = GameObject::Create().AddComponent<Waiter>();
  bool after = false;
  Task<> t = Watch(w, after);
  Object::Destroy(&w);
  RunFor(200);
  EXPECT_FALSE(after);
  EXPECT_TRUE(t.IsCanceled());
}

TEST_F(TaskTest, AwaitingATaskYieldsItsResult) {
  auto& w = GameObject::Create().AddComponent<Waiter>();
  int got = 0;
  auto outer = [&]() -> Task<> { got = co_await w.Answer(); };  // a lambda routine's captures live
  Task<> t = outer();                                            // in the lambda: keep it alive
  RunFrames(1);
  EXPECT_TRUE(t.IsCompleted());
  EXPECT_EQ(got, 42);
}

// ---- The end of the run ----

TEST_F(TaskTest, EngineShutdownEndsEveryWaitingRoutine) {
  int framesDestroyed = 0;
  CompletionSource<> never;
  auto waitFor = [&](Wait w) -> Task<> {
    FrameGuard guard(framesDestroyed);
    switch (w) {
      case Wait::Delay: co_await Delay(60'000); break;
      case Wait::NextFrame: co_await NextFrame(); break;
      case Wait::Frames: co_await DelayFrame(1000); break;
      case Wait::Until: co_await WaitUntil([] { return false; }); break;
      case Wait::Source: co_await never.GetTask(); break;
      case Wait::Routine: co_await Sleep(60'000); break;
    }
  };
  std::vector<Task<>> tasks;
  for (Wait w : {Wait::Delay, Wait::NextFrame, Wait::Frames, Wait::Until, Wait::Source, Wait::Routine})
    tasks.push_back(waitFor(w));
  Task<> all = WhenAll(tasks);
  Waiter& owner = GameObject::Create().AddComponent<Waiter>();
  CompletionSource<> source;
  bool after = false;
  tasks.push_back(owner.WaitThenMark(Wait::Source, source, after, framesDestroyed));
  EXPECT_EQ(TaskScheduler::LiveRoutines(), 9u);  // six, the sleep inside one, WhenAll, the member one
  ShutDown();
  EXPECT_EQ(TaskScheduler::LiveRoutines(), 0u);
  EXPECT_EQ(framesDestroyed, 7);
  for (Task<>& t : tasks) EXPECT_TRUE(t.IsCanceled());
  EXPECT_TRUE(all.IsCanceled());
  EXPECT_FALSE(after);
  // Nothing of that run wakes in the next one.
  Restart({});
  source.TrySetResult();
  never.TrySetResult();
  RunFrames(5);
  EXPECT_FALSE(after);
  EXPECT_EQ(TaskScheduler::LiveRoutines(), 0u);
}

TEST_F(TaskTest, PostFromAnotherThreadRunsOnTheMainThreadInTheNextContinuationPhase) {
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id ranOn;
  std::thread worker([&] { TaskScheduler::Post([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  EXPECT_EQ(ranOn, std::thread::id());
  RunFrames(1);
  EXPECT_EQ(ranOn, main);
}

}  // namespace
}  // namespace skewers

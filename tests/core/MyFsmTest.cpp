// MyFsm: any-state transitions on a window-like machine (queued by default), re-entry only on
// request, the firing mode during and after an any-state firing, and refused registrations.
#include "core/MyFsm.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/StateMachineEx.h"
#include "support/Harness.h"

namespace skewers {
namespace {

using testing::EngineTest;

enum class WinState { Any = -1, Closed = 1, Showed = 2 };
enum class WinTrigger { Default = -1, Close = 1, Show = 2 };
std::string_view ToString(WinState s) {
  return s == WinState::Any ? "Any" : s == WinState::Closed ? "Closed" : "Showed";
}
std::string_view ToString(WinTrigger t) {
  return t == WinTrigger::Default ? "Default" : t == WinTrigger::Close ? "Close" : "Show";
}

using WindowFsm = MyFsm<WinState, WinTrigger>;

// A window's machine: each state entered through its any-state trigger, with an entry action
// that records the state and waits `delayFrames`.
class MyFsmTest : public EngineTest {
 protected:
  MyFsmTest() : fsm(WinState::Any, WinState::Closed, FiringMode::Queued) {
    for (WinState s : {WinState::Closed, WinState::Showed}) {
      StateMachineEx::Any(fsm.Configure(s), s == WinState::Closed ? WinTrigger::Close : WinTrigger::Show)
          .OnEntryAsync([this]() -> Task<> {
            trace.push_back(std::string("enter ") + std::string(ToString(fsm.GetState())) + " (" +
                            (fsm.GetFiringMode() == FiringMode::Queued ? "queued" : "immediate") + ")");
            if (delayFrames > 0) co_await DelayFrame(delayFrames);
          });
    }
  }
  WindowFsm fsm;
  int delayFrames = 0;
};

TEST_F(MyFsmTest, AnyStateTriggerReachesItsTargetFromAnyState) {
  fsm.FireAnyAsync(WinTrigger::Show).Result();
  EXPECT_EQ(fsm.GetState(), WinState::Showed);
  fsm.FireAny(WinTrigger::Close);
  EXPECT_EQ(fsm.GetState(), WinState::Closed) << "the target, never the pseudo-state";
  EXPECT_EQ(trace, (std::vector<std::string>{"enter Showed (queued)", "enter Closed (immediate)"}));
  EXPECT_EQ(fsm.anyToSet, (std::map<WinTrigger, WinState>{{WinTrigger::Close, WinState::Closed},
                                                          {WinTrigger::Show, WinState::Showed}}));
}

TEST_F(MyFsmTest, TriggerOfTheCurrentStateDoesNothingUnlessReentryIsAsked) {
  delayFrames = 2;
  fsm.FireAnyAsync(WinTrigger::Show);
  RunFrames(2);
  ASSERT_EQ(fsm.GetState(), WinState::Showed);
  trace.clear();

  Task<> ignored = fsm.FireAnyAsync(WinTrigger::Show, false, false);
  EXPECT_TRUE(ignored.IsCompletedSuccessfully());
  fsm.FireAny(WinTrigger::Show);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(fsm.GetState(), WinState::Showed);

  Task<> again = fsm.FireAnyAsync(WinTrigger::Show, false, true);
  EXPECT_FALSE(again.IsCompleted()) << "re-entry runs the entry action and its wait again";
  RunFrames(2);
  EXPECT_TRUE(again.IsCompletedSuccessfully());
  EXPECT_EQ(trace, (std::vector<std::string>{"enter Showed (queued)"}));
  EXPECT_EQ(fsm.GetState(), WinState::Showed);
}

TEST_F(MyFsmTest, ImmediateFiringLeavesTheMachineInItsDefaultModeAfterwards) {
  fsm.FireAny(WinTrigger::Show, true);
  EXPECT_EQ(trace, (std::vector<std::string>{"enter Showed (immediate)"}));
  EXPECT_EQ(fsm.GetFiringMode(), FiringMode::Queued);

  // Asynchronously, the default mode is back as soon as the firing has started.
  delayFrames = 3;
  Task<> closing = fsm.FireAnyAsync(WinTrigger::Close, true);
  EXPECT_FALSE(closing.IsCompleted());
  EXPECT_EQ(fsm.GetFiringMode(), FiringMode::Queued);
  RunFrames(3);
  EXPECT_TRUE(closing.IsCompletedSuccessfully());

  // An action's error still puts the default mode back.
  fsm.Configure(WinState::Showed).OnActivate([] { throw std::runtime_error("broken screen"); });
  delayFrames = 0;
  EXPECT_THROW(fsm.FireAny(WinTrigger::Show, true), std::runtime_error);
  EXPECT_EQ(fsm.GetFiringMode(), FiringMode::Queued);
}

TEST_F(MyFsmTest, QueuedAnyStateTriggerWaitsForTheFiringInProgress) {
  delayFrames = 2;
  Task<> showing = fsm.FireAnyAsync(WinTrigger::Show);
  Task<> closing = fsm.FireAnyAsync(WinTrigger::Close);  // queued behind the show's delay
  RunFrames(2);
  EXPECT_TRUE(showing.IsCompletedSuccessfully());
  EXPECT_FALSE(closing.IsCompleted());
  RunFrames(2);
  EXPECT_TRUE(closing.IsCompletedSuccessfully());
  EXPECT_EQ(fsm.GetState(), WinState::Closed);
  EXPECT_EQ(trace, (std::vector<std::string>{"enter Showed (queued)", "enter Closed (queued)"}));
}

// Two closers of a window in one frame while its show is still running (the win screen's next
// button closes it, and the level start it fires closes it again): the window closes once, and
// the second close is not refused in the state the first one entered.
TEST_F(MyFsmTest, SameTriggerQueuedTwiceEntersItsTargetOnce) {
  delayFrames = 2;
  Task<> showing = fsm.FireAnyAsync(WinTrigger::Show);
  Task<> first = fsm.FireAnyAsync(WinTrigger::Close);
  Task<> second = fsm.FireAnyAsync(WinTrigger::Close);
  RunFrames(4);
  EXPECT_TRUE(showing.IsCompletedSuccessfully());
  EXPECT_TRUE(first.IsCompletedSuccessfully());
  EXPECT_TRUE(second.IsCompletedSuccessfully());
  EXPECT_EQ(fsm.GetState(), WinState::Closed);
  EXPECT_EQ(trace, (std::vector<std::string>{"enter Showed (queued)", "enter Closed (queued)"}));
  EXPECT_FALSE(log.Contains("not permitted", LogLevel::Error));

  // Once processed, the trigger of the state the machine is in does nothing, as before.
  EXPECT_TRUE(fsm.FireAnyAsync(WinTrigger::Close).IsCompletedSuccessfully());
  Task<> reopened = fsm.FireAnyAsync(WinTrigger::Show);
  RunFrames(2);
  EXPECT_TRUE(reopened.IsCompletedSuccessfully());
  EXPECT_EQ(fsm.GetState(), WinState::Showed);
}

// Regression: a second any-state trigger queued behind the first found the machine no longer in
// the pseudo-state when its turn came (the first had left it), and failed with "trigger 'Show'
// is not permitted in state 'Closed'"; a window opened and closed quickly ended in whichever
// state the last trigger that got through left it, after working through every request. Found
// by opening and closing windows a hundred times a second.
TEST_F(MyFsmTest, AnyStateTriggersAskedInARowEndInTheStateLastAskedForWithoutWorkingThroughTheOthers) {
  delayFrames = 2;
  std::vector<Task<>> asked;
  asked.push_back(fsm.FireAnyAsync(WinTrigger::Show));
  for (WinTrigger t : {WinTrigger::Close, WinTrigger::Show, WinTrigger::Close, WinTrigger::Close, WinTrigger::Show})
    asked.push_back(fsm.FireAnyAsync(t));
  RunFrames(2);  // the show in progress ends; every request waiting but the last is overtaken
  for (std::size_t i = 0; i < asked.size(); ++i) EXPECT_TRUE(asked[i].IsCompletedSuccessfully()) << "request " << i;
  EXPECT_EQ(fsm.GetState(), WinState::Showed) << "never left in the pseudo-state the requests put it in";
  EXPECT_EQ(trace, (std::vector<std::string>{"enter Showed (queued)"}))
      << "the last request, a show, finds the window shown and does nothing";

  // The synchronous form waits its turn too; a last request for the state the machine will be
  // in by then does nothing.
  trace.clear();
  Task<> closing = fsm.FireAnyAsync(WinTrigger::Close);
  fsm.FireAny(WinTrigger::Show, false);
  fsm.FireAny(WinTrigger::Close, false);
  RunFrames(6);
  EXPECT_TRUE(closing.IsCompletedSuccessfully());
  EXPECT_EQ(fsm.GetState(), WinState::Closed);
  EXPECT_EQ(trace, (std::vector<std::string>{"enter Closed (queued)"}));
}

TEST_F(MyFsmTest, RegistrationsAreCheckedAndUnregisteredTriggersRefused) {
  EXPECT_THROW(fsm.AddAnyTo(WinState::Showed, WinTrigger::Close), std::invalid_argument);
  EXPECT_EQ(fsm.anyToSet.at(WinTrigger::Close), WinState::Closed) << "the first registration stays";

  EXPECT_THROW(fsm.FireAny(WinTrigger::Default), StateMachineError);
  Task<> t = fsm.FireAnyAsync(WinTrigger::Default);
  EXPECT_TRUE(t.IsFaulted());
  EXPECT_THROW(t.Result(), StateMachineError);
  EXPECT_EQ(fsm.GetState(), WinState::Closed) << "an unregistered trigger never leaves the machine in Any";

  fsm.SetStateAsAny();
  EXPECT_EQ(fsm.GetState(), WinState::Any);
  EXPECT_TRUE(trace.empty()) << "setting the pseudo-state runs no action";
  EXPECT_EQ(&fsm.ChangeFiringMode(FiringMode::Immediate), &fsm);
  EXPECT_EQ(fsm.GetFiringMode(), FiringMode::Immediate);
  EXPECT_EQ(fsm.defaultMode, FiringMode::Queued);
}

}  // namespace
}  // namespace skewers

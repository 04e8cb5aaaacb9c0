// The state machine library on the virtual clock: transitions, the entry-then-activation order,
// awaiting asynchronous actions, immediate and queued firing, errors, the DOT export, and a
// machine destroyed while one of its firings waits.
#include "platform/system/StateMachine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/Harness.h"

namespace skewers {
namespace {

using testing::EngineTest;

// Door supplies the states and Push the triggers. Both have an Open, so the names in messages and
// graphs must come from the right ToString overload.
enum class Door { Closed, Open, Locked };
enum class Push { Open, Close, Lock, Knock };

std::string_view ToString(Door d) {
  switch (d) {
    case Door::Closed: return "Closed";
    case Door::Open: return "Open";
    case Door::Locked: return "Locked";
  }
  // Reached only by a value that matches no enumerator, since each case returns.
  return "?";
}
std::string_view ToString(Push p) {
  switch (p) {
    case Push::Open: return "Open";
    case Push::Close: return "Close";
    case Push::Lock: return "Lock";
    case Push::Knock: return "Knock";
  }
  return "?";
}

using DoorMachine = StateMachine<Door, Push>;

// Exposes the protected state setter, as a derived machine of the game does.
class SettableMachine : public DoorMachine {
 public:
  using DoorMachine::DoorMachine;
  // Changes the state without a trigger, so no permission is needed and no action runs. Tests use
  // it to return to a state that the configured transitions do not lead back to.
  void Put(Door d) { SetState(d); }
};

// Supplies actions that write their name and the current frame to trace, so one comparison checks
// both order and timing.
class StateMachineTest : public EngineTest {
 protected:
  // An asynchronous action that writes `name` when it starts and `name + " done"` after
  // waiting `frames` frames (none: it completes at once).
  DoorMachine::AsyncAction Step(std::string name, int frames = 0) {
    // The captures live in the lambda object, not in the coroutine's frame, so that object must
    // outlive a suspended run. MachineDestroyedDuringAnAsyncFiringRunsNothingMore depends on this:
    // the name is still read after the machine is gone.
    return [this, name, frames]() -> Task<> {
      trace.push_back(name + " @" + std::to_string(Time::frameCount()));
      // With no frames to wait the coroutine does not suspend, and both entries carry the same
      // frame.
      if (frames > 0) co_await DelayFrame(frames);
      trace.push_back(name + " done @" + std::to_string(Time::frameCount()));
    };
  }
  DoorMachine::Action Mark(std::string name) {
    return [this, name] { trace.push_back(name + " @" + std::to_string(Time::frameCount())); };
  }
};

TEST_F(StateMachineTest, PermittedTriggerMovesAndUnpermittedOneThrowsNamingStateAndTrigger) {
  DoorMachine m(Door::Closed);
  m.Configure(Door::Closed).Permit(Push::Open, Door::Open).Permit(Push::Lock, Door::Locked);
  m.Configure(Door::Open).Permit(Push::Close, Door::Closed);

  EXPECT_TRUE(m.CanFire(Push::Open));
  EXPECT_FALSE(m.CanFire(Push::Close));
  m.Fire(Push::Open);
  EXPECT_EQ(m.GetState(), Door::Open);
  EXPECT_FALSE(m.CanFire(Push::Lock));

  // A try block is used because the message is checked as well as the type; it must name the
  // trigger and the state.
  try {
    m.Fire(Push::Lock);
    FAIL() << "an unpermitted trigger must throw";
  } catch (const StateMachineError& e) {
    EXPECT_STREQ(e.what(), "StateMachine: trigger 'Lock' is not permitted in state 'Open'");
  }
  EXPECT_EQ(m.GetState(), Door::Open);

  // The asynchronous path reports it through the task and changes nothing either.
  Task<> t = m.FireAsync(Push::Knock);
  // The task has already failed when FireAsync returns, with no frame run. Result then throws the
  // stored error.
  ASSERT_TRUE(t.IsFaulted());
  EXPECT_THROW(t.Result(), StateMachineError);
  EXPECT_EQ(m.GetState(), Door::Open);
}

TEST_F(StateMachineTest, PermittingOneTriggerTwiceFromAStateIsRefused) {
  DoorMachine m(Door::Closed);
  auto closed = m.Configure(Door::Closed);
  closed.Permit(Push::Open, Door::Open);
  // The trigger is refused even though the destination differs, and the first destination stays in
  // force, as the Fire below shows.
  EXPECT_THROW(closed.Permit(Push::Open, Door::Locked), StateMachineError);
  m.Fire(Push::Open);
  EXPECT_EQ(m.GetState(), Door::Open);
}

TEST_F(StateMachineTest, EntryActionsRunBeforeActivationActionsEachAwaitedInTurn) {
  DoorMachine m(Door::Closed);
  m.Configure(Door::Closed).Permit(Push::Open, Door::Open);
  // Added out of order on purpose: activation actions still wait for every entry action.
  m.Configure(Door::Open)
      .OnActivate(Mark("activate1"))
      .OnEntryAsync(Step("entry1", 2))
      .OnActivateAsync(Step("activate2", 1))
      .OnEntryAsync(Step("entry2", 1))
      .OnActivate(Mark("activate3"));

  // Moves the start to frame 1, so the frames in the trace are counted from there.
  RunFrames(1);
  Task<> t = m.FireAsync(Push::Open);
  EXPECT_EQ(m.GetState(), Door::Open);  // the state changes before the actions run
  EXPECT_FALSE(t.IsCompleted());
  RunFrames(5);
  ASSERT_TRUE(t.IsCompletedSuccessfully());
  // entry1 waits two frames (1 to 3) and entry2 one (3 to 4). Only then does activation begin:
  // activate1 at once, activate2 from 4 to 5, and activate3 after it. Within each group the order
  // is the order of adding.
  EXPECT_EQ(trace, (std::vector<std::string>{"entry1 @1", "entry1 done @3", "entry2 @3", "entry2 done @4",
                                             "activate1 @4", "activate2 @4", "activate2 done @5",
                                             "activate3 @5"}));
}

// A transition from a state to itself is a full firing, so the activation action runs once for
// each trigger.
TEST_F(StateMachineTest, ReenteringTheCurrentStateRunsItsActionsAgain) {
  DoorMachine m(Door::Open);
  m.Configure(Door::Open).Permit(Push::Knock, Door::Open).OnActivate(Mark("open"));
  m.Fire(Push::Knock);
  m.Fire(Push::Knock);
  EXPECT_EQ(trace, (std::vector<std::string>{"open @0", "open @0"}));
  EXPECT_EQ(m.GetState(), Door::Open);
}

TEST_F(StateMachineTest, SynchronousFireLetsAWaitingActionFinishInOrderAfterIt) {
  DoorMachine m(Door::Closed);
  m.Configure(Door::Closed).Permit(Push::Open, Door::Open);
  m.Configure(Door::Open).OnEntryAsync(Step("entry", 1)).OnActivate(Mark("activate"));
  // Fire returns when the entry action first waits. The rest of the firing goes on by itself in
  // the next frame, and activation still comes after the entry action is done.
  m.Fire(Push::Open);
  EXPECT_EQ(m.GetState(), Door::Open);
  EXPECT_EQ(trace, (std::vector<std::string>{"entry @0"}));
  RunFrames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"entry @0", "entry done @1", "activate @1"}));
}

TEST_F(StateMachineTest, ActionErrorsReachTheFirer) {
  SettableMachine m(Door::Closed);
  m.Configure(Door::Closed).Permit(Push::Open, Door::Open).Permit(Push::Lock, Door::Locked);
  // This action throws before anything waits, so the error comes straight out of Fire. The second
  // action would leave a mark in trace if the firing went on.
  m.Configure(Door::Open).OnActivate([] { throw std::runtime_error("hinge"); }).OnActivate(Mark("after"));
  // This error is thrown a frame later, when FireAsync has already returned, so it can reach the
  // caller only through the task.
  m.Configure(Door::Locked).OnEntryAsync([]() -> Task<> {
    co_await NextFrame();
    throw std::runtime_error("key");
  });

  EXPECT_THROW(m.Fire(Push::Open), std::runtime_error);
  EXPECT_TRUE(trace.empty()) << "an action that throws ends the firing";

  // Lock is permitted only from Closed, so the state is put back by hand before the second half.
  m.Put(Door::Closed);
  Task<> t = m.FireAsync(Push::Lock);
  RunFrames(2);
  ASSERT_TRUE(t.IsFaulted());
  EXPECT_THROW(t.Result(), std::runtime_error);
}

// Immediate mode nests a trigger fired from an action; queued mode runs it after the firing in
// progress, also when it is fired from the continuation of an asynchronous action.
TEST_F(StateMachineTest, QueuedModeSerialisesTriggersFiredFromActionsAndContinuations) {
  struct Case {
    FiringMode mode;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {FiringMode::Immediate,
       {"enter Open", "enter Locked", "Locked activated", "Open resumed", "Open activated"}},
      {FiringMode::Queued,
       {"enter Open", "Open resumed", "Open activated", "enter Locked", "Locked activated"}},
  };
  for (const Case& c : cases) {
    // Each mode starts with a fresh run and an empty trace, so nothing from the previous case can
    // mix in.
    Restart({});
    trace.clear();
    DoorMachine m(Door::Closed, c.mode);
    // Optional because the inner firing starts only when the entry action resumes; the check after
    // the frames proves that it did.
    std::optional<Task<>> inner;
    m.Configure(Door::Closed).Permit(Push::Open, Door::Open);
    m.Configure(Door::Open)
        .Permit(Push::Lock, Door::Locked)
        .OnEntryAsync([&]() -> Task<> {
          trace.push_back("enter Open");
          co_await NextFrame();
          // In immediate mode all of Locked's actions run inside this call, before "Open resumed"
          // is written, and Open's activation still follows although the state is already Locked.
          // In queued mode the call only adds the trigger, and Locked is entered after Open's
          // activation.
          inner = m.FireAsync(Push::Lock);  // from a continuation
          trace.push_back("Open resumed");
        })
        .OnActivate([&] { trace.push_back("Open activated"); });
    m.Configure(Door::Locked)
        .OnEntryAsync([&]() -> Task<> {
          trace.push_back("enter Locked");
          // Makes the lambda a coroutine that finishes without waiting, so the trace order depends
          // on the firing mode alone.
          co_return;
        })
        .OnActivate([&] { trace.push_back("Locked activated"); });

    Task<> outer = m.FireAsync(Push::Open);
    RunFrames(2);
    EXPECT_EQ(trace, c.expected) << "mode " << static_cast<int>(c.mode);
    EXPECT_TRUE(outer.IsCompletedSuccessfully());
    ASSERT_TRUE(inner.has_value());
    EXPECT_TRUE(inner->IsCompletedSuccessfully());
    EXPECT_EQ(m.GetState(), Door::Locked);
  }
}

TEST_F(StateMachineTest, QueuedTriggerTaskCompletesWhenItHasBeenProcessed) {
  SettableMachine m(Door::Closed, FiringMode::Queued);
  m.Configure(Door::Closed).Permit(Push::Open, Door::Open);
  m.Configure(Door::Open).Permit(Push::Close, Door::Closed).Permit(Push::Lock, Door::Locked).OnEntryAsync(Step("open", 3));
  m.Configure(Door::Locked).OnEntryAsync(Step("locked", 1));

  Task<> first = m.FireAsync(Push::Open);
  // Permission is judged when the trigger's turn comes, not when it is queued, so no failure shows
  // yet.
  Task<> second = m.FireAsync(Push::Knock);  // not permitted in Open: fails when processed
  Task<> third = m.FireAsync(Push::Lock);
  EXPECT_FALSE(second.IsCompleted());
  EXPECT_EQ(m.GetState(), Door::Open);
  // Opening takes frames 0 to 3. In that same frame Knock is processed and fails, then Lock is
  // processed and enters Locked, whose action waits one more frame. That leaves the third task
  // unfinished although the state has changed.
  RunFrames(3);
  EXPECT_TRUE(first.IsCompletedSuccessfully());
  ASSERT_TRUE(second.IsFaulted()) << "a queued unpermitted trigger fails its own task only";
  EXPECT_THROW(second.Result(), StateMachineError);
  EXPECT_FALSE(third.IsCompleted());
  EXPECT_EQ(m.GetState(), Door::Locked);
  RunFrames(1);
  EXPECT_TRUE(third.IsCompletedSuccessfully());

  // A synchronous Fire during a queued firing is queued too and returns at once.
  m.Put(Door::Open);
  Task<> opening = m.FireAsync(Push::Lock);
  // Nothing is thrown here because the trigger has not been processed. No task is handed to the
  // caller either, so the later error can show up only in the log.
  m.Fire(Push::Knock);  // Locked does not permit Knock either: but it is only queued now
  EXPECT_EQ(m.GetState(), Door::Locked);
  RunFrames(1);
  EXPECT_TRUE(opening.IsCompletedSuccessfully());
  EXPECT_TRUE(log.Contains("trigger 'Knock' is not permitted in state 'Locked'"))
      << "the queued synchronous trigger's error is reported as an unobserved task error";
}

TEST_F(StateMachineTest, FiringModeAndDirectStateChangeRunNoAction) {
  SettableMachine m(Door::Closed, FiringMode::Queued);
  EXPECT_EQ(m.GetFiringMode(), FiringMode::Queued);
  m.SetFiringMode(FiringMode::Immediate);
  EXPECT_EQ(m.GetFiringMode(), FiringMode::Immediate);
  // Gives Locked an action that would leave a mark, so the empty trace proves that setting the
  // state directly skips it.
  m.Configure(Door::Locked).OnActivate(Mark("locked"));
  m.Put(Door::Locked);
  EXPECT_EQ(m.GetState(), Door::Locked);
  EXPECT_TRUE(trace.empty());
}

TEST_F(StateMachineTest, MachineDestroyedDuringAnAsyncFiringRunsNothingMore) {
  // Held by pointer so that the machine can be destroyed in the middle of the test while both
  // tasks live on.
  auto m = std::make_unique<DoorMachine>(Door::Closed, FiringMode::Queued);
  m->Configure(Door::Closed).Permit(Push::Open, Door::Open);
  m->Configure(Door::Open).Permit(Push::Lock, Door::Locked).OnEntryAsync(Step("open", 2)).OnActivate(Mark("activated"));
  m->Configure(Door::Locked).OnActivate(Mark("locked"));
  Task<> firing = m->FireAsync(Push::Open);
  Task<> queued = m->FireAsync(Push::Lock);
  m.reset();
  // The waiting trigger is cancelled at once, with no frame run, so code awaiting it is not left
  // hanging.
  EXPECT_TRUE(queued.IsCanceled());
  // The action already under way still finishes at frame 2. Running one frame beyond that shows
  // that neither Open's activation nor the queued Lock follows.
  RunFrames(3);
  EXPECT_TRUE(firing.IsCanceled());
  EXPECT_EQ(trace, (std::vector<std::string>{"open @0", "open done @2"}));
}

TEST_F(StateMachineTest, DotGraphListsStatesActionsAndTransitions) {
  DoorMachine m(Door::Closed);
  m.Configure(Door::Closed).Permit(Push::Open, Door::Open).Permit(Push::Lock, Door::Locked);
  m.Configure(Door::Open).OnEntryAsync(Step("x"), "OnEnter").OnActivate(Mark("y"), "OnActivate").Permit(Push::Close, Door::Closed);
  // In a record-shaped node a bar separates fields, so a bar inside a description must come out
  // escaped.
  m.Configure(Door::Locked).OnActivate(Mark("z"), "a|b");
  // The whole text is compared, so the order of nodes and edges counts too. The unlabelled start
  // node points to the state given to the constructor. Actions appear under the description passed
  // when they were added, entry before activation.
  EXPECT_EQ(m.ToDotGraph(),
            "digraph StateMachine {\n"
            "  rankdir=LR;\n"
            "  node [shape=Mrecord];\n"
            "  \"Closed\" [label=\"Closed\"];\n"
            "  \"Open\" [label=\"Open|entry / OnEnter\\nactivate / OnActivate\"];\n"
            "  \"Locked\" [label=\"Locked|activate / a\\|b\"];\n"
            "  \"__initial\" [label=\"\", shape=circle, style=filled, fillcolor=black, width=0.2];\n"
            "  \"__initial\" -> \"Closed\";\n"
            "  \"Closed\" -> \"Open\" [label=\"Open\"];\n"
            "  \"Closed\" -> \"Locked\" [label=\"Lock\"];\n"
            "  \"Open\" -> \"Closed\" [label=\"Close\"];\n"
            "}\n");
}

TEST(StateMachineName, UsesToStringWhenDeclaredElseTheNumber) {
  // Bare has no ToString, so its name falls back to the underlying number; the plain integer below
  // takes the same path.
  enum class Bare { A = 7 };
  EXPECT_EQ(StateMachineName(Door::Locked), "Locked");
  EXPECT_EQ(StateMachineName(Bare::A), "7");
  EXPECT_EQ(StateMachineName(-1), "-1");
}

}  // namespace
}  // namespace skewers

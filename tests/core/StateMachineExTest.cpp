// StateMachineEx: firing only permitted triggers (silently or with the debug message), falling
// through a state, any-state registration on the right kind of machine, and the graph text.
#include "core/StateMachineEx.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/MyFsm.h"
#include "support/Harness.h"

namespace skewers {
namespace {

using testing::EngineTest;

// Checks helpers that wrap a state machine from outside, using a small machine with the states
// Idle, Busy and Done and the triggers Next and Finish. The firing helpers ask whether a trigger
// is permitted before firing it, OnActiveFireDefault makes a state leave itself as soon as it is
// activated, and Any adds transitions that start from no particular state. The last test compares
// the whole graph text, so node names, order and labels are all part of what must stay the same.
enum class Step { Any = -1, Idle = 0, Busy = 1, Done = 2 };
// Next has the value 0, which OnActiveFireDefault fires. The enumerator named Default is -1 and is
// not the one used there.
enum class Go { Default = -1, Next = 0, Finish = 1 };
// These texts show up in the graph as node names, so changing one changes the expected text below.
std::string_view ToString(Step s) {
  switch (s) {
    case Step::Any: return "_Any";
    case Step::Idle: return "Idle";
    case Step::Busy: return "Busy";
    case Step::Done: return "Done";
  }
  // Reached only by a value cast from outside the enumerators.
  return "?";
}
// Finish is the fallback here: a value that is neither Default nor Next also reads "Finish".
std::string_view ToString(Go g) { return g == Go::Default ? "Default" : g == Go::Next ? "Next" : "Finish"; }

using StateMachineExTest = EngineTest;

TEST_F(StateMachineExTest, TryFireFiresOnlyPermittedTriggers) {
  StateMachine<Step, Go> m(Step::Idle);
  m.Configure(Step::Idle).Permit(Go::Next, Step::Busy);
  // The entry action waits for the next frame, which keeps the task returned by TryFireAsync
  // observably unfinished.
  m.Configure(Step::Busy).Permit(Go::Finish, Step::Done).OnEntryAsync([]() -> Task<> { co_await NextFrame(); });

  EXPECT_FALSE(StateMachineEx::TryFire(m, Go::Finish));
  EXPECT_EQ(m.GetState(), Step::Idle);
  EXPECT_TRUE(log.Lines().empty()) << "TryFire refuses silently";

  Task<> refused = StateMachineEx::TryFireAsync(m, Go::Finish);
  // A refusal gives a task that has completed successfully, so a caller awaiting it goes on
  // without an exception; the log line is the sole sign.
  EXPECT_TRUE(refused.IsCompletedSuccessfully());
  EXPECT_EQ(m.GetState(), Step::Idle);
  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>Finish : fire失败 "));

  Task<> busy = StateMachineEx::TryFireAsync(m, Go::Next);
  // The state changes before the asynchronous entry action is done, so code that reads it now
  // already sees Busy while the task is pending.
  EXPECT_EQ(m.GetState(), Step::Busy);
  EXPECT_FALSE(busy.IsCompleted());
  RunFrames(1);
  EXPECT_TRUE(busy.IsCompletedSuccessfully());
  // The one line is the earlier refusal; a fire that succeeds logs nothing.
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(StateMachineExTest, OnActiveFireDefaultFallsThroughTheState) {
  StateMachine<Step, Go> m(Step::Done);
  m.Configure(Step::Done).Permit(Go::Finish, Step::Idle);
  // One Finish leads through two transitions: Done to Idle, whose activation fires Next, and on to
  // Busy. The Permit for Next is needed for that second step.
  StateMachineEx::OnActiveFireDefault(m.Configure(Step::Idle)).Permit(Go::Next, Step::Busy);
  m.Configure(Step::Busy).OnActivate([&] { trace.push_back("busy"); });
  EXPECT_TRUE(StateMachineEx::TryFire(m, Go::Finish));
  EXPECT_EQ(m.GetState(), Step::Busy) << "Idle fired Next, the trigger type's value 0";
  EXPECT_EQ(trace, (std::vector<std::string>{"busy"}));
}

TEST_F(StateMachineExTest, AnyNeedsAMyFsm) {
  StateMachine<Step, Go> plain(Step::Idle);
  EXPECT_THROW(StateMachineEx::Any(plain.Configure(Step::Done), Go::Finish), std::invalid_argument);
  // The refused call left no transition behind on the plain machine.
  EXPECT_FALSE(plain.CanFire(Go::Finish));

  MyFsm<Step, Go> fsm(Step::Any, Step::Idle, FiringMode::Queued);
  StateMachineEx::Any(fsm.Configure(Step::Done), Go::Finish).OnActivate([] {}, "OnActivate");
  // Finish already leads to Done from any state, so a second target for it is refused and the
  // first one stays in force, as FireAny shows.
  EXPECT_THROW(StateMachineEx::Any(fsm.Configure(Step::Busy), Go::Finish), std::invalid_argument);
  fsm.FireAny(Go::Finish);
  EXPECT_EQ(fsm.GetState(), Step::Done);

  // Busy is listed although its Any call threw, because Configure had already run as the argument.
  // It has no edge, as the refused transition was not added. The text after "activate /" is the
  // description passed to OnActivate.
  EXPECT_EQ(StateMachineEx::GetGraphString(fsm),
            "digraph StateMachine {\n"
            "  rankdir=LR;\n"
            "  node [shape=Mrecord];\n"
            "  \"Idle\" [label=\"Idle\"];\n"
            "  \"Done\" [label=\"Done|activate / OnActivate\"];\n"
            "  \"_Any\" [label=\"_Any\"];\n"
            "  \"Busy\" [label=\"Busy\"];\n"
            "  \"__initial\" [label=\"\", shape=circle, style=filled, fillcolor=black, width=0.2];\n"
            "  \"__initial\" -> \"Idle\";\n"
            "  \"_Any\" -> \"Done\" [label=\"Finish\"];\n"
            "}\n");
}

}  // namespace
}  // namespace skewers

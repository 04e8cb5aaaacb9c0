// The game process machine: its paths through the phases of play with the exact records each
// phase fires and the frames they take, the refused triggers (a second revive among them),
// queued firing from a handler, a handler's error, and the machine's graph, which shows the
// whole transition table.
#include "core/flow/ProcessMgr.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/AllDelegate.h"

namespace skewers {
namespace {

using testing::CoreTest;
using testing::PlainDelegate;
using S = ProcessMgr::EGameState;
using T = ProcessMgr::Trigger;

// The Text overloads turn each record into one comparable line, in which "-" stands for a flag
// that is false. A first loss at level 0 that is not to settle reads GameEnd{0,1st,-}.
std::string Text(const AllDelegate::GameEnd& r) {
  return "GameEnd{" + std::to_string(r.currentLevel) + "," + (r.is2ndLose ? "2nd" : "1st") + "," +
         (r.isToSettle ? "settle" : "-") + "}";
}
// The loss flag is printed for a win as well, so a line can hold both "2nd" and "win", as the win
// test expects.
std::string Text(const AllDelegate::GameEndUIPop& r) {
  return "GameEndUIPop{" + std::to_string(r.currentLevel) + "," + (r.is2ndLose ? "2nd" : "1st") + "," +
         (r.isWin ? "win" : "-") + "}";
}
std::string Text(const AllDelegate::GameStartNew& r) {
  return "GameStartNew{" + std::to_string(r.currentLevel) + "," + (r.lastIsWin ? "won" : "-") + "}";
}
// The win flag comes before the level here, the other way round from GameStartNew. The std::string
// around the flag is needed because two character pointers cannot be joined with +.
std::string Text(const AllDelegate::BeforeGameStart& r) {
  return "BeforeGameStart{" + std::string(r.lastIsWin ? "won" : "-") + "," + std::to_string(r.currentLevel) + "," +
         (r.isCurrentLevelRnd ? "rnd" : "-") + "}";
}
// std::to_string writes floating-point numbers with six decimals, so a zero position reads
// 0.000000,0.000000,0.000000.
std::string Text(const AllDelegate::GameStartRevive& r) {
  return "GameStartRevive{" + std::to_string(r.positon.x) + "," + std::to_string(r.positon.y) + "," +
         std::to_string(r.positon.z) + "}";
}
// The record has nothing to print, but Listen<GameMainMenu>() needs an overload to call.
std::string Text(const AllDelegate::GameMainMenu&) { return "GameMainMenu{}"; }

// The registry with the event bus, a ProcessMgr registered after it, and a listener that writes
// every record of the machine (and its log lines) to `trace` with the frame it came in.
class ProcessMgrTest : public CoreTest {
 protected:
  // The handlers and the log sink are in place before the ProcessMgr is added, so anything it
  // sends while being added would be traced too.
  void SetUp() override {
    bus = &Bus();
    Listen<AllDelegate::GameEnd>();
    Listen<AllDelegate::GameEndUIPop>();
    Listen<AllDelegate::GameStartNew>();
    Listen<AllDelegate::GameStartRevive>();
    Listen<AllDelegate::GameMainMenu>();
    // BeforeGameStart's handler is asynchronous and takes two frames: the machine awaits it.
    bus->Sub<AllDelegate::BeforeGameStart>(&listener, [this](const AllDelegate::BeforeGameStart& r) -> Task<> {
      // The two notes enclose the handler's wait. If the machine did not await the handler,
      // "handled" would appear after the activation lines.
      Note(Text(r));
      co_await DelayFrame(2);
      Note("BeforeGameStart handled");
    });
    sink = Debug::AddSink([this](LogLevel, const std::string& line) {
      // Keeps the machine's action lines only and cuts off what precedes "Fsm On", such as level
      // markup. The line logged for a refused trigger does not match, so a refusal leaves the
      // trace empty.
      if (line.find("Fsm On") != std::string::npos) Note(line.substr(line.find("Fsm On")));
    });
    process = Game::AddMgr<ProcessMgr>();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use process
    // without checking it.
    ASSERT_NE(process, nullptr);
  }
  // The sink's lambda holds this fixture's address. Left registered, it would write to a destroyed
  // trace at the next matching log line.
  void TearDown() override { Debug::RemoveSink(sink); }

  template <class R>
  void Listen() {
    // The record type R picks the Text overload. The handler is synchronous, so it adds no frames
    // to the machine's timing.
    bus->Sub<R>(&listener, [this](const R& r) { Note(Text(r)); });
  }
  // Puts the current frame in front, as in "@4 GameEndUIPop{0,2nd,win}", so that a comparison of
  // traces checks timing as well as order.
  void Note(const std::string& what) { trace.push_back("@" + std::to_string(Time::frameCount()) + " " + what); }

  // Fires `trigger` and runs frames until its task completes (at most 20).
  Task<> FireAndRun(T trigger) {
    // TryFire runs as far as it can before returning, so a transition without waits uses no frames
    // at all. The limit makes a task that never ends show up as a failed check instead of a hang.
    // A faulted task also counts as completed, so callers must check how it ended.
    Task<> t = process->TryFire(trigger);
    for (int i = 0; i < 20 && !t.IsCompleted(); ++i) RunFrames(1);
    return t;
  }
  // Brings the machine to `state` along a path of triggers, then forgets what it traced.
  void Reach(const std::vector<T>& path) {
    // A failed ASSERT returns from Reach only; the calling test goes on, with the trace not
    // cleared. For {MainMenu, GameStart} the first trigger takes no frames and the second four, so
    // tests that begin this way continue at frame 4.
    for (T t : path) ASSERT_TRUE(FireAndRun(t).IsCompletedSuccessfully());
    trace.clear();
  }

  DelegateMgr* bus = nullptr;
  ProcessMgr* process = nullptr;
  // The one subscriber under which all of the fixture's own handlers are registered.
  PlainDelegate listener;
  // The handle AddSink returned, which TearDown needs to remove the sink.
  int sink = 0;
};

TEST_F(ProcessMgrTest, StartsInGameEntryAndRefusesGameStartThere) {
  EXPECT_EQ(process->fsmState(), S::GameEntry);
  EXPECT_EQ(process->lastState, S::GameEntry);
  Task<> refused = process->TryFire(T::GameStart);
  // A refusal is not an error: the task completes normally, and only the unchanged state and the
  // log line tell it from a firing that worked.
  EXPECT_TRUE(refused.IsCompletedSuccessfully());
  EXPECT_EQ(process->fsmState(), S::GameEntry);
  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>GameStart : fire失败 "));
  EXPECT_TRUE(trace.empty()) << "no action ran";
}

TEST_F(ProcessMgrTest, MachineNotBuiltYetReadsAsMainMenu) {
  GameObject& asleep = GameObject::Create("asleep");
  // On an inactive object the component has not built its machine yet, which is the condition
  // under test.
  asleep.SetActive(false);
  ProcessMgr& unbuilt = asleep.AddComponent<ProcessMgr>();
  EXPECT_EQ(unbuilt.fsmState(), S::MainMenu);
  EXPECT_TRUE(unbuilt.IsProcessState(S::MainMenu));
  // MainMenu would normally accept GameStart, but here it is only the value reported in the
  // absence of a machine, so the trigger is refused.
  EXPECT_TRUE(unbuilt.TryFire(T::GameStart).IsCompletedSuccessfully());
  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>GameStart : fire失败 "));
}

TEST_F(ProcessMgrTest, NewGameEntersWaitsForBeforeGameStartThenActivates) {
  // MainMenu has an activation but no entry action, and neither it nor its handler waits.
  // Everything therefore happens in frame 0.
  ASSERT_TRUE(FireAndRun(T::MainMenu).IsCompletedSuccessfully());
  EXPECT_EQ(trace, (std::vector<std::string>{"@0 Fsm OnActivate: MainMenu", "@0 GameMainMenu{}"}));
  trace.clear();

  // Moves on to frame 1, so that the frame numbers below show when the trigger was fired.
  RunFrames(1);
  Task<> start = process->TryFire(T::GameStart);
  // The state changes before the entry action has finished, so the game already counts as in play
  // while BeforeGameStart is being handled.
  EXPECT_EQ(process->fsmState(), S::NewGaming);
  EXPECT_TRUE(process->IsInGaming());
  // One frame more than the four the start needs, from frame 1 to the activation at frame 5.
  RunFrames(5);
  ASSERT_TRUE(start.IsCompletedSuccessfully());
  // Enter at frame 1; one frame; BeforeGameStart delivered and awaited (two frames); one more
  // frame; then the activation.
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "@1 Fsm OnEnter: NewGaming",
                       "@2 BeforeGameStart{-,0,-}",
                       "@4 BeforeGameStart handled",
                       "@5 Fsm OnActivate: NewGaming",
                       "@5 GameStartNew{0,-}",
                   }));
}

TEST_F(ProcessMgrTest, LoseReviveLoseAgainFiresTheSecondLossRecordsAndRefusesASecondRevive) {
  Reach({T::MainMenu, T::GameStart});

  ASSERT_TRUE(FireAndRun(T::GameLose).IsCompletedSuccessfully());
  EXPECT_EQ(process->fsmState(), S::GameLose_1);
  // lastState is not the state the machine came from: after the first loss it names that loss
  // itself. After the second it still reads GameLose_1, while fsmState() gives GameLose_2.
  EXPECT_EQ(process->lastState, S::GameLose_1);
  ASSERT_TRUE(FireAndRun(T::Revive).IsCompletedSuccessfully());
  EXPECT_EQ(process->fsmState(), S::ReviveGameing);
  EXPECT_TRUE(process->IsInGaming());
  ASSERT_TRUE(FireAndRun(T::GameLose).IsCompletedSuccessfully());
  EXPECT_EQ(process->fsmState(), S::GameLose_2);
  EXPECT_EQ(process->lastState, S::GameLose_1);

  std::vector<std::string> untimed;
  // Cuts through the first space only, so "@4 Fsm OnEnter: GameLose_1" keeps the spaces in its
  // text. This test checks the order of the records, not their frames.
  for (const std::string& line : trace) untimed.push_back(line.substr(line.find(' ') + 1));
  // Each loss sends GameEnd on entry and GameEndUIPop on activation; the second differs from the
  // first only in the state's name and the 2nd flag. A revive sends its one record on activation.
  EXPECT_EQ(untimed, (std::vector<std::string>{
                         "Fsm OnEnter: GameLose_1",
                         "GameEnd{0,1st,-}",
                         "Fsm OnActivate: GameLose_1",
                         "GameEndUIPop{0,1st,-}",
                         "Fsm OnEnter: ReviveGameing",
                         "Fsm OnActivate: ReviveGameing",
                         "GameStartRevive{0.000000,0.000000,0.000000}",
                         "Fsm OnEnter: GameLose_2",
                         "GameEnd{0,2nd,-}",
                         "Fsm OnActivate: GameLose_2",
                         "GameEndUIPop{0,2nd,-}",
                     }));

  trace.clear();
  // Revive leads out of GameLose_1 alone. The second loss is a state of its own, and that is how
  // the machine limits a game to one revive.
  EXPECT_TRUE(process->TryFire(T::Revive).IsCompletedSuccessfully());
  EXPECT_EQ(process->fsmState(), S::GameLose_2);
  EXPECT_TRUE(log.Has("<color=#8A0002>[Debug]</color>Revive : fire失败 "));
  EXPECT_TRUE(trace.empty());

  // From the second loss only a new game or the main menu.
  ASSERT_TRUE(FireAndRun(T::GameStart).IsCompletedSuccessfully());
  EXPECT_EQ(process->fsmState(), S::NewGaming);
}

TEST_F(ProcessMgrTest, WinSettlesTheGameAndCopiesIsToWin) {
  Reach({T::MainMenu, T::GameStart});
  // Set before the trigger is fired, because the records are sent while GameWin is being processed
  // and the last one carries the flag as "win".
  process->isToWin = true;
  ASSERT_TRUE(FireAndRun(T::GameWin).IsCompletedSuccessfully());
  EXPECT_EQ(process->fsmState(), S::GameEnd);
  EXPECT_EQ(process->lastState, S::GameEnd);
  // All four lines carry frame 4, where Reach stopped, so settling a win waits for nothing.
  // GameEnd carries 1st and GameEndUIPop 2nd, a difference that is part of the expected records.
  EXPECT_EQ(trace, (std::vector<std::string>{"@4 Fsm OnEnter: GameEnd", "@4 GameEnd{0,1st,settle}",
                                             "@4 Fsm OnActivate: GameEnd", "@4 GameEndUIPop{0,2nd,win}"}));
  // Of the states checked here, NewGaming and ReviveGameing count as in play and GameEnd does not.
  EXPECT_FALSE(process->IsInGaming());
  ASSERT_TRUE(FireAndRun(T::MainMenu).IsCompletedSuccessfully());
  EXPECT_EQ(process->fsmState(), S::MainMenu);
}

TEST_F(ProcessMgrTest, TriggerFiredFromAHandlerRunsAfterTheTransitionInProgress) {
  PlainDelegate starter;
  bus->Sub<AllDelegate::GameMainMenu>(&starter, [this](const AllDelegate::GameMainMenu&) {
    Note("handler fires GameStart");
    // The call returns with the trigger queued, since the MainMenu transition is still running.
    // The note after it therefore still sees MainMenu.
    process->TryFire(T::GameStart);
    Note(std::string("state in handler: ") + std::string(ToString(process->fsmState())));
  });
  Task<> menu = process->TryFire(T::MainMenu);
  // The menu's task is complete without a frame having run, and by then the queued GameStart has
  // been taken up: its entry line is also at frame 0.
  EXPECT_TRUE(menu.IsCompletedSuccessfully());
  EXPECT_EQ(trace, (std::vector<std::string>{"@0 Fsm OnActivate: MainMenu", "@0 GameMainMenu{}",
                                             "@0 handler fires GameStart", "@0 state in handler: MainMenu",
                                             "@0 Fsm OnEnter: NewGaming"}));
  RunFrames(5);
  EXPECT_EQ(process->fsmState(), S::NewGaming);
  // The queued start keeps its usual timing: entered at frame 0, activated four frames later.
  EXPECT_EQ(trace.back(), "@4 GameStartNew{0,-}");
}

TEST_F(ProcessMgrTest, HandlerErrorEndsTheActionAndReachesTheFiringsTask) {
  Reach({T::MainMenu, T::GameStart});
  PlainDelegate broken;
  // GameEnd is sent from the entry action, which awaits its handlers. The error comes a frame
  // later, so it has to travel back through the suspended action to the task TryFire returned.
  bus->Sub<AllDelegate::GameEnd>(&broken, [](const AllDelegate::GameEnd&) -> Task<> {
    co_await NextFrame();
    throw std::runtime_error("settle failed");
  });
  Task<> lose = FireAndRun(T::GameLose);
  ASSERT_TRUE(lose.IsFaulted());
  EXPECT_THROW(lose.Result(), std::runtime_error);
  // The state was changed before the entry action ran, and the error does not undo that. The
  // activation is skipped, so no GameEndUIPop is sent.
  EXPECT_EQ(process->fsmState(), S::GameLose_1);
  for (const std::string& line : trace) EXPECT_EQ(line.find("OnActivate"), std::string::npos) << line;
  // The machine goes on: the next trigger is processed.
  ASSERT_TRUE(FireAndRun(T::MainMenu).IsCompletedSuccessfully());
  EXPECT_EQ(process->fsmState(), S::MainMenu);
}

TEST_F(ProcessMgrTest, GraphShowsTheWholeTable) {
  // The whole text is compared, so adding, removing or renaming a state, trigger or action means
  // updating it here. Node labels list a state's actions: GameEntry and MainMenu have an
  // activation only, the others an entry action too. Edges are the permitted triggers; one that is
  // not drawn, such as GameStart from ReviveGameing, is refused.
  EXPECT_EQ(StateMachineEx::GetGraphString(*process->fsm),
            "digraph StateMachine {\n"
            "  rankdir=LR;\n"
            "  node [shape=Mrecord];\n"
            "  \"GameEntry\" [label=\"GameEntry|activate / OnActivate\"];\n"
            "  \"MainMenu\" [label=\"MainMenu|activate / OnActivate\"];\n"
            "  \"NewGaming\" [label=\"NewGaming|entry / OnEnter\\nactivate / OnActivate\"];\n"
            "  \"GameLose_1\" [label=\"GameLose_1|entry / OnEnter\\nactivate / OnActivate\"];\n"
            "  \"GameEnd\" [label=\"GameEnd|entry / OnEnter\\nactivate / OnActivate\"];\n"
            "  \"ReviveGameing\" [label=\"ReviveGameing|entry / OnEnter\\nactivate / OnActivate\"];\n"
            "  \"GameLose_2\" [label=\"GameLose_2|entry / OnEnter\\nactivate / OnActivate\"];\n"
            "  \"__initial\" [label=\"\", shape=circle, style=filled, fillcolor=black, width=0.2];\n"
            "  \"__initial\" -> \"GameEntry\";\n"
            "  \"GameEntry\" -> \"MainMenu\" [label=\"MainMenu\"];\n"
            "  \"MainMenu\" -> \"NewGaming\" [label=\"GameStart\"];\n"
            "  \"NewGaming\" -> \"GameLose_1\" [label=\"GameLose\"];\n"
            "  \"NewGaming\" -> \"GameEnd\" [label=\"GameWin\"];\n"
            "  \"NewGaming\" -> \"MainMenu\" [label=\"MainMenu\"];\n"
            "  \"GameLose_1\" -> \"NewGaming\" [label=\"GameStart\"];\n"
            "  \"GameLose_1\" -> \"MainMenu\" [label=\"MainMenu\"];\n"
            "  \"GameLose_1\" -> \"ReviveGameing\" [label=\"Revive\"];\n"
            "  \"GameEnd\" -> \"NewGaming\" [label=\"GameStart\"];\n"
            "  \"GameEnd\" -> \"MainMenu\" [label=\"MainMenu\"];\n"
            "  \"ReviveGameing\" -> \"GameLose_2\" [label=\"GameLose\"];\n"
            "  \"ReviveGameing\" -> \"GameEnd\" [label=\"GameWin\"];\n"
            "  \"ReviveGameing\" -> \"MainMenu\" [label=\"MainMenu\"];\n"
            "  \"GameLose_2\" -> \"NewGaming\" [label=\"GameStart\"];\n"
            "  \"GameLose_2\" -> \"MainMenu\" [label=\"MainMenu\"];\n"
            "}\n");
}

}  // namespace
}  // namespace skewers

// StateMachine<TState, TTrigger>: the engine's small state machine library.
//
// A machine sits in one state of TState. `Configure(state)` permits triggers that lead from that
// state to another (or back to itself) and attaches actions to the state. Firing a permitted
// trigger moves the machine to the destination state, then runs the destination's entry actions
// and then its activation actions, each in the order they were added. In the asynchronous path
// every asynchronous action is awaited before the next one starts, and the firing's task
// completes after the last one.
//
// Firing modes:
//   Immediate (0)  a trigger fired while another firing is in progress runs at once, nested.
//   Queued    (1)  such a trigger waits until the firing in progress (and every trigger queued
//                  before it) has completed, so triggers fired from actions, from continuations
//                  of asynchronous actions or from anything they call run one after the other.
//                  The task of a queued trigger completes once that trigger has been processed;
//                  an action must therefore not await a trigger it fires in queued mode (it would
//                  wait for itself): fire it and let it run after the action.
//
// Supports: states and triggers of any equality-comparable value type (the game's are
// enumerations); permitted transitions, re-entry into the current state by a trigger permitted
// to it; asynchronous entry actions; synchronous and asynchronous activation actions; CanFire,
// Fire, FireAsync; immediate and queued firing; reading the state, setting it directly from a
// derived machine (no action runs), changing the firing mode; export as a DOT graph.
// Does not support: guards, exit actions, substates, parameterised triggers, ignoring triggers.
// Unpermitted triggers are an error (StateMachineError naming state and trigger); callers that
// may fire one check CanFire first.
//
// Names in messages and graphs: a value is written through a `ToString(value)` found by
// argument-dependent lookup (declare it beside the enumeration, or as a friend of the class
// that nests it); without one an enumeration is written as its number.
//
// Lifetime: the machine may be destroyed while an asynchronous firing is suspended (its owner
// was destroyed): the firing then ends as canceled at its next step, queued triggers are
// canceled, and no further action runs.
//
// Main thread only.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/tasks/Task.h"

namespace skewers {

/// How a trigger fired during another firing is processed. The values are the game's.
enum class FiringMode { Immediate = 0, Queued = 1 };

/// Misuse of a state machine: an unpermitted trigger, a trigger permitted twice from one state.
/// The message names the state and the trigger.
class StateMachineError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// The text of a state or trigger: `ToString(value)` when argument-dependent lookup finds one,
/// otherwise the number of an enumeration or arithmetic value.
template <class V>
std::string StateMachineName(const V& value) {
  if constexpr (requires { ToString(value); }) {
    return std::string(ToString(value));
  } else if constexpr (std::is_enum_v<V>) {
    return std::to_string(static_cast<std::underlying_type_t<V>>(value));
  } else {
    static_assert(std::is_arithmetic_v<V>, "StateMachineName: declare ToString(value) for this type");
    return std::to_string(value);
  }
}

template <class TState, class TTrigger>
class StateMachine {
 public:
  using State = TState;
  using Trigger = TTrigger;
  /// An entry or activation action that finishes when its task completes.
  using AsyncAction = std::function<Task<>()>;
  using Action = std::function<void()>;

  /// A state's configuration: knows its machine and its state. A short-lived builder; it must
  /// not outlive its machine.
  class StateConfiguration {
   public:
    StateMachine& Machine() const { return *machine_; }
    TState State() const { return state_; }

    /// Permits `trigger` in this state, leading to `destination` (this same state re-enters it).
    /// A trigger permitted twice from one state throws StateMachineError.
    StateConfiguration& Permit(TTrigger trigger, TState destination) {
      machine_->AddPermit(state_, trigger, destination);
      return *this;
    }
    /// Adds an asynchronous entry action; `description` names it in the DOT graph.
    StateConfiguration& OnEntryAsync(AsyncAction action, std::string description = "action") {
      machine_->AddAction(state_, Kind::EntryAsync, std::move(action), {}, std::move(description));
      return *this;
    }
    /// Adds a synchronous activation action, run after every entry action of the state.
    StateConfiguration& OnActivate(Action action, std::string description = "action") {
      machine_->AddAction(state_, Kind::Activate, {}, std::move(action), std::move(description));
      return *this;
    }
    /// Adds an asynchronous activation action, run after every entry action of the state.
    StateConfiguration& OnActivateAsync(AsyncAction action, std::string description = "action") {
      machine_->AddAction(state_, Kind::ActivateAsync, std::move(action), {}, std::move(description));
      return *this;
    }

   private:
    friend class StateMachine;
    StateConfiguration(StateMachine& machine, TState state) : machine_(&machine), state_(state) {}
    StateMachine* machine_;
    TState state_;
  };

  /// A machine in `initialState`; no action runs for the initial state.
  explicit StateMachine(TState initialState, FiringMode mode = FiringMode::Immediate)
      : core_(std::make_shared<Core>()) {
    core_->state = initialState;
    core_->initial = initialState;
    core_->mode = mode;
    core_->Rep(initialState);
  }
  StateMachine(const StateMachine&) = delete;
  StateMachine& operator=(const StateMachine&) = delete;
  /// Ends the machine: suspended firings stop at their next step, queued triggers are canceled.
  virtual ~StateMachine() {
    core_->alive = false;
    auto queue = std::move(core_->queue);
    core_->queue.clear();
    for (auto& entry : queue) entry.done.TrySetCanceled();
  }

  /// The current state.
  TState GetState() const { return core_->state; }
  FiringMode GetFiringMode() const { return core_->mode; }
  /// Changes how later firings are processed; a queue being drained goes on being drained.
  void SetFiringMode(FiringMode mode) { core_->mode = mode; }

  /// The configuration of `state`, created on first use.
  StateConfiguration Configure(TState state) {
    core_->Rep(state);
    return StateConfiguration(*this, state);
  }

  /// Whether the current state permits `trigger`.
  bool CanFire(TTrigger trigger) const {
    const StateRep* rep = core_->Find(core_->state);
    return rep && rep->Destination(trigger) != nullptr;
  }

  /// Fires `trigger` and runs the destination's actions. Actions that complete at once have run
  /// when this returns; an asynchronous action that waits goes on after it, and the actions
  /// after it follow in order (use FireAsync to wait for them). Throws StateMachineError when
  /// the trigger is not permitted, and rethrows an error raised before the firing first waits;
  /// a later error is reported as an unobserved task error. In queued mode while a firing is in
  /// progress the trigger is queued and this returns at once.
  void Fire(TTrigger trigger) {
    if (core_->mode == FiringMode::Queued && core_->draining) {
      Enqueue(trigger);
      return;
    }
    core_->DestinationOrThrow(trigger);
    Task<> done = FireAsync(trigger);
    if (done.IsFaulted()) std::rethrow_exception(done.Exception());
  }

  /// Fires `trigger`; the task completes once the destination's actions have all completed, and
  /// fails with StateMachineError when the trigger is not permitted (when it is processed, in
  /// queued mode) or with an action's error. Runs synchronously up to the first action that
  /// suspends.
  Task<> FireAsync(TTrigger trigger) {
    if (core_->mode == FiringMode::Immediate) return Transition(core_, trigger);
    Task<> done = Enqueue(trigger);
    if (!core_->draining) Drain(core_);  // detached: each queued trigger has its own task
    return done;
  }

  /// The configuration as a graph in the DOT language, drawn as a UML state diagram. States
  /// appear in the order they were first named (initial state first); transitions follow,
  /// grouped by source state in that order, each group in the order it was permitted. For a
  /// machine with initial state A, A --go--> B and an entry action "OnEnter" on B:
  ///
  ///   digraph StateMachine {
  ///     rankdir=LR;
  ///     node [shape=Mrecord];
  ///     "A" [label="A"];
  ///     "B" [label="B|entry / OnEnter"];
  ///     "__initial" [label="", shape=circle, style=filled, fillcolor=black, width=0.2];
  ///     "__initial" -> "A";
  ///     "A" -> "B" [label="go"];
  ///   }
  ///
  /// Each line ends with "\n". Activation actions are listed as "activate / name" after the
  /// entry actions, one per line of the record ("\n" inside the label). Quotes and backslashes
  /// in names are escaped, and so are the record characters { } | < > inside labels.
  std::string ToDotGraph() const {
    std::string out = "digraph StateMachine {\n  rankdir=LR;\n  node [shape=Mrecord];\n";
    for (const StateRep& rep : core_->states) {
      const std::string name = StateMachineName(rep.state);
      std::string label = EscapeRecord(name);
      std::string actions;
      for (const ActionRep& a : rep.actions)
        if (a.kind == Kind::EntryAsync) actions += (actions.empty() ? "" : "\\n") + ("entry / " + EscapeRecord(a.description));
      for (const ActionRep& a : rep.actions)
        if (a.kind != Kind::EntryAsync)
          actions += (actions.empty() ? "" : "\\n") + ("activate / " + EscapeRecord(a.description));
      if (!actions.empty()) label += "|" + actions;
      out += "  \"" + EscapeQuoted(name) + "\" [label=\"" + label + "\"];\n";
    }
    out += "  \"__initial\" [label=\"\", shape=circle, style=filled, fillcolor=black, width=0.2];\n";
    out += "  \"__initial\" -> \"" + EscapeQuoted(StateMachineName(core_->initial)) + "\";\n";
    for (const StateRep& rep : core_->states)
      for (const auto& [trigger, destination] : rep.permits)
        out += "  \"" + EscapeQuoted(StateMachineName(rep.state)) + "\" -> \"" +
               EscapeQuoted(StateMachineName(destination)) + "\" [label=\"" +
               EscapeQuoted(StateMachineName(trigger)) + "\"];\n";
    out += "}\n";
    return out;
  }

 protected:
  /// Puts the machine in `state` directly, running no action (for derived machines).
  void SetState(TState state) { core_->state = state; }

  /// Decides, when a trigger's turn comes, whether it is fired: true to fire it (the function
  /// may set the state first), false to let it go with nothing done.
  using AtTurn = std::function<bool()>;
  /// Fire and FireAsync with `atTurn` run just before the trigger is processed: at once, or, in
  /// queued mode while a firing is in progress, when the trigger leaves the queue (for derived
  /// machines whose firings depend on the state the machine is in by then).
  void Fire(TTrigger trigger, AtTurn atTurn) {
    if (core_->mode == FiringMode::Queued && core_->draining) {
      Enqueue(trigger, std::move(atTurn));
      return;
    }
    if (atTurn && !atTurn()) return;
    core_->DestinationOrThrow(trigger);
    Task<> done = FireAsync(trigger);
    if (done.IsFaulted()) std::rethrow_exception(done.Exception());
  }
  Task<> FireAsync(TTrigger trigger, AtTurn atTurn) {
    if (core_->mode == FiringMode::Immediate) {
      if (atTurn && !atTurn()) return Task<>::CompletedTask();
      return Transition(core_, trigger);
    }
    Task<> done = Enqueue(trigger, std::move(atTurn));
    if (!core_->draining) Drain(core_);
    return done;
  }

 private:
  enum class Kind { EntryAsync, Activate, ActivateAsync };
  struct ActionRep {
    Kind kind;
    AsyncAction async;
    Action sync;
    std::string description;
  };
  struct StateRep {
    TState state;
    std::vector<std::pair<TTrigger, TState>> permits;
    std::vector<ActionRep> actions;

    const TState* Destination(const TTrigger& trigger) const {
      for (const auto& [t, d] : permits)
        if (t == trigger) return &d;
      return nullptr;
    }
    bool HasAsync() const {
      for (const ActionRep& a : actions)
        if (a.kind != Kind::Activate) return true;
      return false;
    }
  };
  struct QueuedTrigger {
    TTrigger trigger;
    CompletionSource<> done;
    AtTurn atTurn;
  };
  // Shared with the firings in progress, so a firing that resumes after the machine is gone
  // finds `alive` false instead of a freed machine.
  struct Core {
    TState state{};
    TState initial{};
    FiringMode mode = FiringMode::Immediate;
    bool alive = true;
    bool draining = false;
    std::vector<StateRep> states;
    std::deque<QueuedTrigger> queue;

    StateRep* Find(const TState& s) {
      for (StateRep& r : states)
        if (r.state == s) return &r;
      return nullptr;
    }
    const StateRep* Find(const TState& s) const { return const_cast<Core*>(this)->Find(s); }
    StateRep& Rep(const TState& s) {
      if (StateRep* r = Find(s)) return *r;
      states.push_back(StateRep{s, {}, {}});
      return states.back();
    }
    const TState* DestinationOrThrow(const TTrigger& trigger) const {
      const StateRep* rep = Find(state);
      const TState* destination = rep ? rep->Destination(trigger) : nullptr;
      if (!destination)
        throw StateMachineError("StateMachine: trigger '" + StateMachineName(trigger) +
                                "' is not permitted in state '" + StateMachineName(state) + "'");
      return destination;
    }
  };

  void AddPermit(const TState& from, const TTrigger& trigger, const TState& to) {
    StateRep& rep = core_->Rep(from);
    if (rep.Destination(trigger))
      throw StateMachineError("StateMachine: trigger '" + StateMachineName(trigger) +
                              "' is already permitted in state '" + StateMachineName(from) + "'");
    rep.permits.emplace_back(trigger, to);
    core_->Rep(to);
  }
  void AddAction(const TState& state, Kind kind, AsyncAction async, Action sync, std::string description) {
    core_->Rep(state).actions.push_back(ActionRep{kind, std::move(async), std::move(sync), std::move(description)});
  }

  Task<> Enqueue(TTrigger trigger, AtTurn atTurn = {}) {
    core_->queue.push_back(QueuedTrigger{trigger, {}, std::move(atTurn)});
    return core_->queue.back().done.GetTask();
  }

  // One transition: move to the destination, then run its actions in order. The actions are
  // copied first, so an action may configure the machine while it runs.
  static Task<> Transition(std::shared_ptr<Core> core, TTrigger trigger) {
    const TState destination = *core->DestinationOrThrow(trigger);
    core->state = destination;
    const std::vector<ActionRep> actions = core->Find(destination)->actions;
    for (const ActionRep& a : actions) {
      if (a.kind != Kind::EntryAsync || !a.async) continue;
      co_await a.async();
      if (!core->alive) throw OperationCanceledException();
    }
    for (const ActionRep& a : actions) {
      if (a.kind == Kind::Activate && a.sync) a.sync();
      else if (a.kind == Kind::ActivateAsync && a.async) co_await a.async();
      else continue;
      if (!core->alive) throw OperationCanceledException();
    }
  }

  // Processes queued triggers one after the other until the queue is empty. Each trigger's
  // own task reports its outcome; the drain itself never fails.
  static Task<> Drain(std::shared_ptr<Core> core) {
    core->draining = true;
    while (core->alive && !core->queue.empty()) {
      QueuedTrigger entry = std::move(core->queue.front());
      core->queue.pop_front();
      std::exception_ptr error;
      try {
        if (!entry.atTurn || entry.atTurn()) co_await Transition(core, entry.trigger);
      } catch (...) {
        error = std::current_exception();
      }
      if (error) entry.done.TrySetException(error);
      else entry.done.TrySetResult();
    }
    core->draining = false;
  }

  static std::string EscapeQuoted(std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out;
  }
  static std::string EscapeRecord(std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c == '"' || c == '\\' || c == '{' || c == '}' || c == '|' || c == '<' || c == '>') out += '\\';
      out += c;
    }
    return out;
  }

  std::shared_ptr<Core> core_;
};

}  // namespace skewers

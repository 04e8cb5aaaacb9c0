// MyFsm<S, T>: a machine of the state machine library with any-state transitions.
//
// An any-state trigger leads to a fixed state from whatever state the machine is in. The
// machine keeps those transitions on a pseudo-state, `anyState`: firing one puts the machine in
// `anyState` directly (no action runs) and fires the trigger from there, so the target state is
// entered and its entry and activation actions run. Firing the trigger of the state the machine
// is already in does nothing unless re-entry is asked for.
//
// In queued mode, while another firing is in progress, an any-state firing puts the machine in
// `anyState` at once and its trigger waits its turn. An any-state trigger says where the machine
// is to go, so one still waiting when a later any-state firing is asked for is overtaken: at its
// turn it does nothing. The last one, at its turn, does nothing if the machine is already in its
// target (unless re-entry is asked for) and otherwise passes through `anyState` into it. So
// requests made in a row (show, close, show, close while the first show's entry still waits) end
// in the state last asked for, after at most the firing in progress and one more.
//
// The game's enumerations reserve -1 for the pseudo-state and for "no trigger".
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "core/StateMachineEx.h"
#include "platform/system/StateMachine.h"
#include "platform/tasks/Task.h"

namespace skewers {

template <class TState, class TTrigger>
class MyFsm : public StateMachine<TState, TTrigger> {
  using Base = StateMachine<TState, TTrigger>;

 public:
  /// The any-state transitions: trigger to target state. Each is also permitted from
  /// `anyState` in the library.
  std::map<TTrigger, TState> anyToSet;
  /// The firing mode given at construction, restored after every FireAny and FireAnyAsync.
  const FiringMode defaultMode;
  /// The pseudo-state that carries the any-state transitions.
  const TState anyState;

  /// A machine in `initialState` (no action runs) firing in `firingMode`.
  MyFsm(TState anyState_, TState initialState, FiringMode firingMode)
      : Base(initialState, firingMode), defaultMode(firingMode), anyState(anyState_) {}

  /// Registers the any-state transition `trigger` -> `state`. A trigger registered already
  /// throws std::invalid_argument (a duplicate key) and changes nothing.
  void AddAnyTo(TState state, TTrigger trigger) {
    if (anyToSet.contains(trigger))
      throw std::invalid_argument("MyFsm: an item with the same key has already been added: trigger '" +
                                  StateMachineName(trigger) + "'");
    this->Configure(anyState).Permit(trigger, state);
    anyToSet.emplace(trigger, state);
  }

  /// Sets the library machine's current firing mode.
  MyFsm& ChangeFiringMode(FiringMode mode) {
    this->SetFiringMode(mode);
    return *this;
  }

  /// Puts the machine in `anyState` directly, running no exit, entry or activation action.
  void SetStateAsAny() {
    if (!(this->GetState() == anyState)) settled_ = this->GetState();
    this->SetState(anyState);
  }

  /// Fires the any-state `trigger` synchronously: nothing when its target is the current state
  /// (also when its turn comes, if it is queued) and `canReEnter` is false; otherwise (in immediate mode when `Immediate`) through
  /// `anyState` into the target, running its actions, then back to `defaultMode`. A trigger not
  /// registered with AddAnyTo throws StateMachineError and changes nothing.
  void FireAny(TTrigger trigger, bool Immediate = true, bool canReEnter = false) {
    if (!ShouldFire(trigger, canReEnter)) return;
    ModeRestorer restore{*this};
    if (Immediate) this->SetFiringMode(FiringMode::Immediate);
    SetStateAsAny();
    Base::Fire(trigger, AtTurn(trigger, canReEnter));
  }

  /// The same through the library's asynchronous firing; `defaultMode` is back as soon as the
  /// firing has started. The task is the firing's (completed at once, or at its turn, when nothing is done; failed
  /// with StateMachineError for a trigger not registered with AddAnyTo).
  Task<> FireAnyAsync(TTrigger trigger, bool Immediate = false, bool canReEnter = false) {
    try {
      if (!ShouldFire(trigger, canReEnter)) return Task<>::CompletedTask();
    } catch (...) {
      return Task<>::FromException(std::current_exception());
    }
    ModeRestorer restore{*this};
    if (Immediate) this->SetFiringMode(FiringMode::Immediate);
    SetStateAsAny();
    return Base::FireAsync(trigger, AtTurn(trigger, canReEnter));
  }

 private:
  struct ModeRestorer {
    MyFsm& fsm;
    ~ModeRestorer() { fsm.SetFiringMode(fsm.defaultMode); }
  };

  /// When a queued trigger's turn comes, a later any-state firing may have overtaken it, and the
  /// firing before it may have taken the machine out of `anyState`: it then does nothing if the
  /// machine is already in its target, and otherwise passes through `anyState` again. So the
  /// library is never reached with a trigger the current state does not permit.
  typename Base::AtTurn AtTurn(TTrigger trigger, bool canReEnter) {
    return [this, trigger, canReEnter, request = ++lastAnyRequest_] {
      if (request != lastAnyRequest_) return false;  // overtaken by a later any-state firing
      // Where the machine really is: the requests may have left it in the pseudo-state.
      const TState current = this->GetState() == anyState ? settled_ : this->GetState();
      if (!canReEnter && anyToSet.at(trigger) == current) {
        this->SetState(current);
        return false;
      }
      SetStateAsAny();
      return true;
    };
  }

  /// Counts any-state firings asked for, so a waiting one knows whether a later one came.
  std::uint64_t lastAnyRequest_ = 0;
  /// The state the machine was in when it last went into `anyState`.
  TState settled_{};

  bool ShouldFire(TTrigger trigger, bool canReEnter) const {
    auto it = anyToSet.find(trigger);
    if (it == anyToSet.end())
      throw StateMachineError("MyFsm: trigger '" + StateMachineName(trigger) + "' is not an any-state trigger");
    return canReEnter || !(it->second == this->GetState());
  }
};

}  // namespace skewers

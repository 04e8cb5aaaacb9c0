// StateMachineEx: helpers over any machine of the state machine library: fire a trigger only
// when the current state permits it, register any-state transitions while configuring a state,
// fall through a state automatically, and export a machine as a graph.
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

#include "data/Log.h"
#include "platform/system/StateMachine.h"
#include "platform/tasks/Task.h"

namespace skewers {

template <class TState, class TTrigger>
class MyFsm;

class StateMachineEx {
 public:
  /// Fires `trigger` synchronously when the current state permits it and yields true;
  /// otherwise yields false and says nothing.
  template <class S, class T>
  static bool TryFire(StateMachine<S, T>& machine, T trigger) {
    if (!machine.CanFire(trigger)) return false;
    machine.Fire(trigger);
    return true;
  }

  /// The task of firing `trigger` asynchronously when the current state permits it; otherwise
  /// logs the trigger's name followed by " : fire失败 " at debug level and yields a completed
  /// task, changing nothing.
  template <class S, class T>
  static Task<> TryFireAsync(StateMachine<S, T>& machine, T trigger) {
    if (!machine.CanFire(trigger)) {
      Log::Debug(StateMachineName(trigger) + " : fire失败 ");
      return Task<>::CompletedTask();
    }
    return machine.FireAsync(trigger);
  }

  /// Adds to the configured state an activation action that TryFires the trigger type's default
  /// value (0 for the game's enumerations), so the machine falls through the state. Takes and
  /// yields the configuration (a small handle) by value, for chaining.
  template <class Configuration>
  static Configuration OnActiveFireDefault(Configuration configuration) {
    using Machine = std::remove_reference_t<decltype(configuration.Machine())>;
    Machine* machine = &configuration.Machine();
    configuration.OnActivate([machine] { TryFire(*machine, typename Machine::Trigger{}); }, "TryFire default");
    return configuration;
  }

  /// The machine's configuration as a graph in the DOT language (UML style).
  template <class S, class T>
  static std::string GetGraphString(const StateMachine<S, T>& machine) {
    return machine.ToDotGraph();
  }

  /// Registers an any-state transition on `trigger` to the configured state. Throws
  /// std::invalid_argument when the configuration's machine is not a MyFsm, and the MyFsm's
  /// duplicate-key error when the trigger is registered already. Yields the configuration.
  template <class Configuration, class T>
  static Configuration Any(Configuration configuration, T trigger) {
    using Machine = std::remove_reference_t<decltype(configuration.Machine())>;
    auto* fsm = dynamic_cast<MyFsm<typename Machine::State, typename Machine::Trigger>*>(&configuration.Machine());
    if (!fsm)
      throw std::invalid_argument("StateMachineEx.Any: the machine of state '" +
                                  StateMachineName(configuration.State()) + "' is not a MyFsm");
    fsm->AddAnyTo(configuration.State(), trigger);
    return configuration;
  }
};

}  // namespace skewers

// Any needs the complete MyFsm, and MyFsm fires through these helpers: whichever of the two
// headers comes first, both are complete after it.
#include "core/MyFsm.h"

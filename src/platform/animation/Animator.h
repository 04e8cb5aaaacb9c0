// Animator: plays the states of an AnimatorController on its object and the objects below it.
//
// - The animator advances in the engine's animation phase (after task continuations, before
//   LateUpdate) by the frame's game time times its speed and the state's speed. A state that is
//   entered (by Play, a transition, or enabling the animator) shows its values at time 0 in
//   the animation phase of that frame and advances from the next frame on, so a clip of 0.5 s
//   entered in frame F reaches its end in frame F + 30 at 60 frames a second.
// - Enabling the animator (or its object) starts the controller's default state afresh and
//   clears every trigger, as a freshly loaded object would. A disabled animator does nothing.
// - Each frame: a trigger transition (any-state ones first, then the current state's, in file
//   order) whose trigger is set switches state and uses up the trigger; then time advances,
//   the clip's values are written and the events passed are called; then an exit-time
//   transition whose time is reached (and whose trigger, if it has one, is set) switches.
// - Events call a named operation (see Reflect.h) on every component of the animator's own
//   object that lists it, once each time playback passes the event's time — once per pass of
//   a looping clip. An event nobody answers logs one warning per animator and event.
// - A looping clip writes every frame. A clip that does not loop holds its last values: it
//   writes them once when it reaches its end and then leaves the properties alone, so other
//   code may change them afterwards.
// - Component fields are bound by the component's type name and the field's name as its
//   Reflect member lists it, so the animator needs no knowledge of the component's class: a
//   curve {"component": "SpriteRenderer", "property": "color.a"} fades any component of that
//   type (or derived from it) that lists a Color field "color". The value is written straight
//   into the field, as a template load writes it. Float, double, 32- and 64-bit integer, bool,
//   2-vector, 3-vector and colour fields can be animated. The field is found once, when the
//   state is entered (its Reflect list names the member itself); each frame then writes
//   through that binding, as long as the component lives.
//
// Supports: layer 0 only; triggers; exit times; speed; Play by name or short-name hash; the
// current-state queries. Does not support: blending, other parameter kinds, root motion,
// negative speeds (taken as 0), targets made after a state was entered (targets are looked up
// when a state is entered).
//
// Template fields: "controller" (AnimatorController resource path), "speed" (1 by default).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace skewers {

/// What the current state of a layer is doing.
struct AnimatorStateInfo {
  std::string name;
  std::string tag;
  std::int32_t shortNameHash = 0;
  /// Time in the state divided by its clip's length: 0 at entry, 1 at the end of one pass,
  /// growing past 1 (a looping state's integer part counts the passes, a finished state's
  /// keeps growing). An empty state counts seconds.
  float normalizedTime = 0;
  /// Seconds one pass of the state's clip lasts (0 for an empty state).
  float length = 0;
  /// The state's own speed.
  float speed = 1;
  bool loop = false;

  bool IsName(std::string_view n) const { return name == n; }
  bool IsTag(std::string_view t) const { return tag == t; }
};

class Animator final : public Component {
  SKEWERS_TYPE(Animator, Component, "Skewers.Animator")

 public:
  /// The short-name hash of a state name: the CRC-32 (IEEE) of its UTF-8 bytes, as a signed
  /// 32-bit number. The same name always gives the same hash, in every run.
  static std::int32_t StringToHash(std::string_view name);

  /// The controller played; null when none is set or its asset failed to load.
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  /// Plays `controller` from its default state (when enabled). Null stops the animator. Copies
  /// made by Instantiate share the controller when it was loaded through Resources.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  /// Loads the controller at a resource path and plays it; an error is logged when it cannot be
  /// loaded, and the animator then has none.
  void SetController(std::string_view resourcePath);

  /// Playback speed multiplier (1 by default); negative values count as 0.
  float speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }

  /// Switches layer 0 to the state named `stateName`. With a normalized time the state starts
  /// at that point (0: from the beginning); without one, a state already playing goes on and
  /// another starts at 0. `layer` must be -1 or 0. An unknown state logs a warning and changes
  /// nothing.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
  /// The same by short-name hash.
  void Play(std::int32_t stateNameHash, int layer = -1, float normalizedTime = kKeepTime);

  /// Sets a trigger: it stays set until a transition uses it or ResetTrigger clears it. A name
  /// the controller does not declare logs a warning.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  /// True while the trigger is set and not used.
  bool IsTriggerSet(std::string_view name) const { return triggers_.contains(std::string(name)); }

  /// The current state of `layer` (only 0 exists); an empty info when no controller plays.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  /// True when layer 0 has a state with that short-name hash.
  bool HasState(int layer, std::int32_t stateNameHash) const;

  /// Advances by `seconds` of game time as the animation phase does (before speeds are
  /// applied). The engine calls it; tests and tools may too.
  void Tick(double seconds);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

  /// The default of Play's normalized time: keep a state that is already playing.
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  /// The member a component-field curve writes, as its component's Reflect list gave it; none
  /// for a field of another kind.
  using FieldTarget =
      std::variant<std::monostate, bool*, std::int32_t*, std::int64_t*, float*, double*, Vector2*, Vector3*, Color*>;

 private:
  /// Where one curve of the current clip writes: found when the state is entered.
  struct Binding {
    Ref<GameObject> object;
    Ref<Component> component;  ///< for component fields; `field` is valid while it lives
    FieldTarget field;
    bool valid = false;
    bool step = false;         ///< active flags, booleans and integers hold each key
  };

  void Enter(int state, float normalizedTime);
  void Bind();
  /// Moves the state's time by `seconds`; writes values and calls events. False when the
  /// animator died or the state changed inside an event.
  bool Advance(double seconds);
  void Write(double time);
  bool FireEvents(double from, double to, bool includeFrom);
  bool TakeTransition(bool exitTimes);
  void WarnOnce(const std::string& text);
  std::string Describe() const;

  std::string controllerPath_;
  float speed_ = 1;
  std::shared_ptr<const AnimatorController> controller_;
  int current_ = -1;
  double time_ = 0;         // seconds in the current state, after speeds
  bool fresh_ = false;      // entered and not yet shown at time 0
  bool holding_ = false;    // a finished non-looping clip has written its last values
  bool exitable_ = false;   // a transition leaves the current state (or any state)
  std::uint32_t serial_ = 0;  // grows at every state entry
  std::set<std::string> triggers_;
  std::vector<Binding> bindings_;
  std::set<std::string> warned_;
};

}  // namespace skewers

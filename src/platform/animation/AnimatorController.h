// AnimatorController: the states an Animator plays and the transitions between them, read
// from a JSON asset (kind "AnimatorController", files *.json below the asset root; the format
// for designers is in docs/animation.md).
//
// A state has a name, an optional tag, an optional clip (from the controller's "clips") and a
// speed. Transitions go from one state, or from any state, to another, when a trigger is set
// or when the state's normalized time reaches an exit time (or both). Transitions switch at
// once; there is no blending between states.
//
// Supports: one layer, triggers as the only parameters, any-state transitions, exit times.
// Does not support: layers above 0, float/int/bool parameters, blend trees, cross-fades,
// sub-state machines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"

namespace skewers {

/// One state of layer 0.
struct AnimatorState {
  std::string name;
  std::string tag;
  /// Animator::StringToHash(name).
  std::int32_t shortNameHash = 0;
  /// May be null: an empty state writes nothing and counts its normalized time in seconds.
  std::shared_ptr<const AnimationClip> clip;
  /// Playback speed of this state, multiplied with the animator's.
  float speed = 1;
};

/// One way out of a state.
struct AnimatorTransition {
  /// Index of the state it leaves; -1 for any state.
  int from = -1;
  int to = 0;
  /// The trigger it waits for; empty when it waits only for the exit time.
  std::string trigger;
  /// Normalized time the state must have reached; negative when it does not wait for one.
  float exitTime = -1;
};

class AnimatorController {
 public:
  /// Reads a controller. `source` names the file in messages ("animation/Food.json"); `path` is
  /// its resource path when it came from Resources ("animation/Food"). Null with `error` set
  /// ("AnimatorController error in animation/Food.json: states[1]: ...").
  static std::shared_ptr<AnimatorController> Parse(std::string_view jsonText, std::string source, std::string& error,
                                                   std::string path = {});

  /// The file it was read from, for messages.
  const std::string& source() const { return source_; }
  /// The resource path it was loaded from; empty for a controller not loaded through Resources.
  const std::string& path() const { return path_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  /// Any-state transitions first, then the others, each group in file order.
  const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
  /// The declared trigger names.
  const std::vector<std::string>& triggers() const { return triggers_; }
  /// Index of the state entered when the animator starts.
  int defaultState() const { return defaultState_; }

  /// Index of the state named `name`, or -1.
  int FindState(std::string_view name) const;
  /// Index of the state whose short-name hash is `hash`, or -1.
  int FindState(std::int32_t hash) const;
  bool HasTrigger(std::string_view name) const;

 private:
  std::string source_;
  std::string path_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  std::vector<std::string> triggers_;
  int defaultState_ = 0;
};

}  // namespace skewers

// AnimatorEx: short questions about an animator's current state on layer 0, and a restart.
//
// Every query reads Animator::GetCurrentAnimatorStateInfo(0); an animator with no controller
// has an empty state (no name, hash 0, normalized time 0).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/animation/Animator.h"

namespace skewers {

class AnimatorEx {
 public:
  /// True when the state's normalized time is greater than `time`.
  static bool IsCompleted(const Animator& self, float time = 1);
  /// True when the state's short-name hash is `stateHash` and its normalized time is greater
  /// than `time`.
  static bool IsCompleted(const Animator& self, std::int32_t stateHash, float time = 1);
  /// True when the state is named `name`.
  static bool CurrentAnimatorInfoNameIs(const Animator& self, std::string_view name);
  /// True when the state carries the tag `tag`.
  static bool CurrentAnimatorInfoTagIs(const Animator& self, std::string_view tag);
  /// True when the state's normalized time is greater than `normalizedTime`.
  static bool IsPassed(const Animator& self, float normalizedTime);
  /// Plays the state with that short-name hash on layer 0 from normalized time 0.
  static void PlayBegin(Animator& self, std::int32_t shortNameHash);
};

}  // namespace skewers

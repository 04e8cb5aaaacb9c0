/*
 * Answers yes-or-no questions about an animator's current state on layer 0 and restarts states
 * there, keeping nothing between calls.
 */
#include "data/AnimatorEx.h"

namespace skewers {

bool AnimatorEx::IsCompleted(const Animator& self, float time) {
  // The comparison is strict: with the default of 1, a time of exactly 1 is still false.
  return self.GetCurrentAnimatorStateInfo(0).normalizedTime > time;
}

bool AnimatorEx::IsCompleted(const Animator& self, std::int32_t stateHash, float time) {
  const AnimatorStateInfo info = self.GetCurrentAnimatorStateInfo(0);
  // The hash test keeps another state's progress from counting: a different state at 1.4 answers
  // false.
  return info.shortNameHash == stateHash && info.normalizedTime > time;
}

bool AnimatorEx::CurrentAnimatorInfoNameIs(const Animator& self, std::string_view name) {
  return self.GetCurrentAnimatorStateInfo(0).IsName(name);
}

bool AnimatorEx::CurrentAnimatorInfoTagIs(const Animator& self, std::string_view tag) {
  return self.GetCurrentAnimatorStateInfo(0).IsTag(tag);
}

bool AnimatorEx::IsPassed(const Animator& self, float normalizedTime) {
  return self.GetCurrentAnimatorStateInfo(0).normalizedTime > normalizedTime;
}

// Layer 0 is the one the queries above read.
void AnimatorEx::PlayBegin(Animator& self, std::int32_t shortNameHash) { self.Play(shortNameHash, 0, 0); }

}  // namespace skewers

// DelayedAnimator: holds back the animator of its object for a while, then lets it play at a
// chosen speed.
//
// At creation it disables the animator of its own object; before its first frame it starts a
// routine that waits `delayedTime` seconds of game time, then enables the animator (which starts
// its default state) and sets its speed to `speed`. Without an animator it does nothing.
//
// Template fields: "delayedTime" (seconds), "speed".
#pragma once

#include "core/QuilMono.h"
#include "platform/animation/Animator.h"
#include "platform/tasks/Task.h"

namespace skewers {

class DelayedAnimator : public QuilMono {
  SKEWERS_TYPE(DelayedAnimator, QuilMono, "Pellow.Common.DelayedAnimator")

 public:
  /// The animator of the own object, taken (and disabled) at creation.
  Ref<Animator> anim;
  /// Seconds of game time before the animator starts.
  float delayedTime = 0;
  /// The animator's speed once it starts.
  float speed = 1;

  /// Takes the own animator and disables it.
  void Awake() override;
  /// Starts the waiting routine (bound to this component).
  void Start() override;
  void Reflect(Reflector& r) override;

 private:
  Task<> Play();
};

}  // namespace skewers

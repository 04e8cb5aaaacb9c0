/*
 * Awake switches the animator off and the routine begun in Start switches it on again after the
 * delay.
 */
#include "presentation/DelayedAnimator.h"

#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(DelayedAnimator);

void DelayedAnimator::Awake() {
  anim = GetComponent<Animator>();
  if (anim) anim->SetEnabled(false);
}

void DelayedAnimator::Start() { Play(); }

Task<> DelayedAnimator::Play() {
  // Seconds become whole milliseconds, rounded: 0.25 gives 250.
  co_await Delay(std::llround(static_cast<double>(delayedTime) * 1000));
  // Checked after the wait, since the animator may be gone by then.
  if (!anim) co_return;
  anim->SetEnabled(true);
  anim->SetSpeed(speed);
}

void DelayedAnimator::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("delayedTime", delayedTime);
  r.Field("speed", speed);
}

}  // namespace skewers

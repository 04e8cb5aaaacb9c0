#include "platform/animation/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skewers {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
    case Ease::Flash:
      // Three blinks under a linearly shrinking envelope: |cos| is 0 (end value) at odd sixths
      // and 1 (the envelope's edge, t itself) at thirds; (1 − t) makes t = 1 land on 1.
      return 1 - (1 - t) * std::fabs(std::cos(3 * std::numbers::pi_v<float> * t));
  }
  return t;
}

}  // namespace skewers

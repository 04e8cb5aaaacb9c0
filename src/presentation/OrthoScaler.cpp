/*
 * Scales and lifts an object with the main camera's zoom, computing each frame from the values
 * Start captured so that changes do not accumulate.
 */
#include "presentation/OrthoScaler.h"

#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(OrthoScaler);

void OrthoScaler::Start() {
  target = Camera::main();
  if (target) orthoOrigin = target->orthographicSize();
  scaleOrigin = transform().localScale();
  posOrigin = transform().position();
}

void OrthoScaler::Update() {
  if (!target || orthoOrigin <= 0) return;
  // A start size of 5 and a present size of 6 give r = 0.2.
  const float r = target->orthographicSize() / orthoOrigin - 1;
  transform().SetLocalScale(scaleOrigin + scaleOrigin * scaler * r);
  transform().SetPosition(posOrigin + Vector3(0, 1, 0) * posScaler * r);
}

void OrthoScaler::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("scaler", scaler);
  r.Field("posScaler", posScaler);
}

}  // namespace skewers

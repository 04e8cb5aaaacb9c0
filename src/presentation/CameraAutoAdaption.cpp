/*
 * Computes the camera size once, in Start, from the safe area of that moment. A camera set in the
 * template takes precedence over the main one.
 */
#include "presentation/CameraAutoAdaption.h"

#include "data/Log.h"
#include "platform/render/Screen.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(CameraAutoAdaption);

float CameraAutoAdaption::FitSize(const Rect& safeArea, float devWidth, float devHeight) {
  const float aspect = safeArea.width / (safeArea.y + safeArea.height);
  const float designRatio = devWidth / devHeight;
  // An area 1080 wide and 2160 high from y 0 has aspect 0.5, below 6.4 ÷ 9.6, so the size is 6.4 ÷
  // (2 × 0.5) = 6.4.
  if (designRatio > aspect) return devWidth / (2 * aspect);
  return devHeight * 0.5f / aspect;
}

void CameraAutoAdaption::Start() {
  const Rect safe = Screen::safeArea();
  if (!cam) cam = Camera::main();
  if (!cam) {
    Log::Warning("CameraAutoAdaption on '" + gameObject().name() + "': there is no camera to fit");
    return;
  }
  orthographicSize = FitSize(safe, devWidth, devHeight);
  cam->SetOrthographicSize(orthographicSize);
}

void CameraAutoAdaption::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("cam", cam);
  r.Field("devHeight", devHeight);
  r.Field("devWidth", devWidth);
  r.Field("orthographicSize", orthographicSize);
}

}  // namespace skewers

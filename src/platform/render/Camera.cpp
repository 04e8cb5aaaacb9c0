/*
 * Picks the camera the scene is drawn through and converts points between world, screen and
 * viewport. The conversions share one scale, pixelsPerUnit, and one view taken fresh from the
 * transform on each call, so nothing has to be refreshed when the camera moves or the window
 * changes. The viewport functions go through the screen ones.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Camera);

Camera* Camera::main() {
  Engine* engine = Engine::Current();
  if (!engine) return nullptr;
  // The frame asks for it many times: the walk builds no list and stops at the first camera
  // tagged "MainCamera".
  Camera* first = nullptr;
  Camera* tagged = nullptr;
  engine->ForEachObjectOfType<Camera>([&](Camera& camera) {
    // Returning true goes on with the walk; a disabled camera is passed over even if tagged.
    if (!camera.enabled()) return true;
    if (camera.gameObject().CompareTag("MainCamera")) {
      tagged = &camera;
      return false;
    }
    // Remembered as the fallback, but the walk goes on, as a tagged camera may still follow.
    if (!first) first = &camera;
    return true;
  });
  return tagged ? tagged : first;
}

void Camera::SetOrthographicSize(float size) { orthographicSize_ = std::max(size, 0.0001f); }

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }
int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
// A screen 1080 pixels high at size 5 gives 1080 / 10 = 108. The size is clamped again because
// Reflect writes the field without the setter.
float Camera::pixelsPerUnit() const { return static_cast<float>(Screen::height()) / (2 * std::max(orthographicSize_, 0.0001f)); }

namespace {
/// The camera's world position and the sine and cosine of its z rotation.
struct View {
  Vector3 origin;
  float cosA, sinA;
};
View ViewOf(const Camera& cam) {
  const float rad = cam.transform().rotation() * std::numbers::pi_v<float> / 180;
  return {cam.transform().position(), std::cos(rad), std::sin(rad)};
}
}  // namespace

// With an unturned camera at the origin, size 5 and a 1920x1080 screen, world (1, 2) lands on (960
// + 108, 540 + 216) = (1068, 756).
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const View v = ViewOf(*this);
  const float dx = world.x - v.origin.x, dy = world.y - v.origin.y;
  // Into the camera's frame: rotate by the inverse of its rotation.
  const float lx = v.cosA * dx + v.sinA * dy;
  // For a camera turned by 90 degrees, a point one unit above it gets lx = 1 and ly = 0, so it
  // shows to the right of the centre.
  const float ly = -v.sinA * dx + v.cosA * dy;
  const float k = pixelsPerUnit();
  return {Screen::width() * 0.5f + lx * k, Screen::height() * 0.5f + ly * k, world.z - v.origin.z};
}

// Undoes WorldToScreenPoint in reverse order: centre and scale first, then the camera's rotation
// forwards, then its position. (1068, 756) from the example there gives (1, 2) again.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const View v = ViewOf(*this);
  const float k = pixelsPerUnit();
  const float lx = (screen.x - Screen::width() * 0.5f) / k;
  const float ly = (screen.y - Screen::height() * 0.5f) / k;
  return {v.origin.x + v.cosA * lx - v.sinA * ly, v.origin.y + v.sinA * lx + v.cosA * ly, v.origin.z + screen.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Vector3 s = WorldToScreenPoint(world);
  return {s.x / Screen::width(), s.y / Screen::height(), s.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  return ScreenToWorldPoint({viewport.x * Screen::width(), viewport.y * Screen::height(), viewport.z});
}

void Camera::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("orthographicSize", orthographicSize_);
  r.Field("backgroundColor", backgroundColor_);
}

}  // namespace skewers

#include "screens/UI_InputPane.h"

#include "core/Game.h"
#include "gameplay/FoodMgr.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"
#include "platform/tasks/Time.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_InputPane);

void UI_InputPane::Start() {
  foodMgr = Game::GetMgr<FoodMgr>();
  mainCamera = Camera::main();
}

void UI_InputPane::Update() { timer += Time::deltaTime(); }

Vector3 UI_InputPane::WorldPointOf(Vector2 screen) const {
  const Camera* cam = mainCamera.Get();
  if (!cam) return {screen.x, screen.y, 0};
  // The camera looks along +z, so the ray through the pointer meets the canvas's plane (z of
  // the canvas's rectangle) at that depth; an orthographic view keeps x and y at any depth.
  const float planeZ = canvas ? canvas->transform().position().z : 0.0f;
  const float depth = planeZ - cam->transform().position().z;
  Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, depth});
  world.z = planeZ;
  return world;
}

void UI_InputPane::OnPointerDown(PointerEventData& data) {
  if (timer <= kTapInterval) return;
  timer = 0;
  if (!mainCamera) mainCamera = Camera::main();
  if (FoodMgr* foods = foodMgr.Get()) foods->ThrowFood(WorldPointOf(data.position));
}

void UI_InputPane::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("btn", btn);
  r.Field("canvas", canvas);
  r.Field("mainCamera", mainCamera);
}

}  // namespace skewers

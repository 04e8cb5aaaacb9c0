/*
 * Moves an object up with the camera, using yPos as the highest point reached so far.
 */
#include "presentation/Follow.h"

#include <algorithm>

#include "core/Game.h"
#include "core/GameStateMgr.h"
#include "platform/scene/Reflect.h"
#include "presentation/UnitMgr.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Follow);

void Follow::Awake() {
  yPos = transform().position().y;
  yPosOrigin = yPos;
}

void Follow::Start() {
  gameState_ = Game::GetMgr<GameStateMgr>();
  unitMgr_ = Game::GetMgr<UnitMgr>();
  if (unitMgr_) cam = unitMgr_->cam;
  if (cam) yDistance = cam->transform().position().y - yPos;
}

void Follow::LateUpdate() {
  if (!gameState_ || !gameState_->isGameStart || !cam) return;
  // With the camera at 10 and the follower at 2, yDistance is 8. A camera at 13 lifts the follower
  // to 5, and a camera back at 11 leaves it there.
  yPos = std::max(cam->transform().position().y - yDistance, yPos);
  PlaceAt(yPos);
}

void Follow::OnNewLevel() {
  // Without this reset the max in LateUpdate would return the follower to its old height.
  yPos = yPosOrigin;
  PlaceAt(yPosOrigin);
}

void Follow::PlaceAt(float y) {
  const float x = target ? target->position().x : transform().position().x;
  transform().SetPosition({x, y, 0});
}

void Follow::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("target", target);
  r.Op("OnNewLevel", [this] { OnNewLevel(); });
}

}  // namespace skewers

// Follow: an object that keeps its start distance below the rising camera and follows a
// target sideways, never moving down during a level.
//
// At creation it notes its world height (yPos, yPosOrigin). Before its first frame it takes the
// camera from UnitMgr and the distance from the camera down to itself. Each frame after all
// updates, while GameStateMgr.isGameStart is set: yPos = max(camera height − yDistance, yPos),
// and the object goes to (target x, yPos, 0). OnNewLevel puts it back at its start height.
//
// Template fields: "target" (a transform, designer-set). Operation: "OnNewLevel".
#pragma once

#include "core/QuilMono.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"

namespace skewers {

class GameStateMgr;
class UnitMgr;

class Follow : public QuilMono {
  SKEWERS_TYPE(Follow, QuilMono, "Pellow.Common.Follow")

 public:
  /// The gameplay camera, taken from UnitMgr before the first frame.
  Ref<Camera> cam;
  /// The transform followed sideways (designer-set).
  Ref<Transform> target;
  /// The camera's height above the follower at start (world units).
  float yDistance = 0;
  /// The follower's current height (world units).
  float yPos = 0;
  /// The follower's height at creation (world units).
  float yPosOrigin = 0;

  /// Notes the start height.
  void Awake() override;
  /// Fetches GameStateMgr and UnitMgr, takes the camera and the distance to it.
  void Start() override;
  /// Follows while play has started; does nothing without a camera.
  void LateUpdate() override;
  /// Back to the start height, under the target. Without a target the follower keeps its x.
  void OnNewLevel();
  void Reflect(Reflector& r) override;

 private:
  /// (target x, y, 0); the own x when the target is empty.
  void PlaceAt(float y);

  Ref<GameStateMgr> gameState_;
  Ref<UnitMgr> unitMgr_;
};

}  // namespace skewers

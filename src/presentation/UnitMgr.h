// UnitMgr: a manager placed in the scene that hands out the gameplay camera and the scene
// objects other components need (the follower, the camera rig's virtual camera). It has no
// behaviour; start-up finds it in the scene and registers it.
//
// Template fields: "follow", "cam", "virtualCamera" (the camera rig's virtual camera object;
// the rig is set up by the scene and not driven by code).
#pragma once

#include "core/MonoSingleton.h"
#include "platform/render/Camera.h"
#include "presentation/Follow.h"

namespace skewers {

class UnitMgr : public MonoSingleton<UnitMgr> {
  SKEWERS_TYPE(UnitMgr, MonoSingleton<UnitMgr>, "Pellow.Common.UnitMgr")

 public:
  /// The follower of the scene.
  Ref<Follow> follow;
  /// The gameplay camera.
  Ref<Camera> cam;
  /// The camera rig's virtual camera object (not driven by code).
  Ref<GameObject> virtualCamera;

  void Reflect(Reflector& r) override;
};

}  // namespace skewers

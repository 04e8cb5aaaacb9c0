// OrthoScaler: lets a scene object grow and rise with the camera's zoom.
//
// Before its first frame it remembers the main camera, its orthographic size, the object's
// local scale and world position. Each frame, with r = size ÷ start size − 1:
// local scale = start scale × (1 + scaler × r); world position = start position + (0, posScaler × r, 0).
//
// Template fields: "scaler", "posScaler" (designer-set); the rest is taken at start.
#pragma once

#include "core/QuilMono.h"
#include "platform/base/Math.h"
#include "platform/render/Camera.h"

namespace skewers {

class OrthoScaler : public QuilMono {
  SKEWERS_TYPE(OrthoScaler, QuilMono, "Pellow.Common.OrthoScaler")

 public:
  /// The main camera, taken before the first frame.
  Ref<Camera> target;
  /// The camera's orthographic size before the first frame (world units).
  float orthoOrigin = 0;
  /// How strongly the scale follows the zoom (1: in proportion).
  float scaler = 0;
  /// World units the object rises per unit of relative zoom.
  float posScaler = 0;
  /// The object's local scale before the first frame.
  Vector3 scaleOrigin;
  /// The object's world position before the first frame.
  Vector3 posOrigin;

  /// Takes the camera, its size and the object's scale and position.
  void Start() override;
  /// Follows the zoom; does nothing without a camera.
  void Update() override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

// CameraAutoAdaption: fits the gameplay camera to the device's safe area once, before the first
// frame, so that the design area (6.4 × 9.6 world units) is seen whole.
//
// With aspect = safe width ÷ (safe y + safe height) and the design ratio devWidth ÷ devHeight:
// a screen narrower than the design (design ratio > aspect) gets devWidth ÷ (2 × aspect), which
// shows exactly the design width; any other screen, the design aspect itself included, gets
// (devHeight × 0.5) ÷ aspect.
//
// Template fields: "cam" (the camera; the scene's main camera when empty), "devHeight",
// "devWidth", "orthographicSize" (the size it set).
#pragma once

#include "platform/base/Rect.h"
#include "platform/render/Camera.h"
#include "platform/scene/Component.h"

namespace skewers {

class CameraAutoAdaption : public Component {
  SKEWERS_TYPE(CameraAutoAdaption, Component, "Pellow.Common.CameraAutoAdaption")

 public:
  /// The camera to fit; the scene's main camera is taken when it is empty.
  Ref<Camera> cam;
  /// Design height, world units.
  float devHeight = 9.6f;
  /// Design width, world units.
  float devWidth = 6.4f;
  /// The fitted orthographic size, also set on the camera (world units, half the view height).
  float orthographicSize = 0;

  /// The orthographic size that fits a design area of devWidth × devHeight into `safeArea`
  /// (pixels) by the rule above.
  static float FitSize(const Rect& safeArea, float devWidth, float devHeight);

  /// Takes the main camera when `cam` is empty, computes the size from Screen::safeArea() and
  /// sets it. Without any camera it logs a warning and does nothing.
  void Start() override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

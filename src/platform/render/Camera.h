// Camera: the orthographic view the scene is drawn through.
//
// The camera looks along +z from its position; what it shows is orthographicSize world units
// above and below its centre, and as far sideways as the screen's aspect gives (the view is
// fitted to the window: a wider window shows more width, never a stretched picture). Its
// rotation about z turns the view; its scale is ignored.
//
// Screen points are in pixels with the origin at the lower-left corner, y up; the z of a screen
// point is the distance along the view from the camera.
//
// Supports: orthographic size, background colour, world↔screen and world↔viewport conversion,
// Camera::main. Does not support: perspective, several cameras drawing into one frame (the
// main camera draws), viewport rectangles, culling masks.
#pragma once

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace skewers {

class Camera final : public Component {
  SKEWERS_TYPE(Camera, Component, "Skewers.Camera")

 public:
  /// The camera the scene is drawn through: the first active camera tagged "MainCamera" in
  /// hierarchy order, else the first active camera; null when there is none.
  static Camera* main();

  /// Half the view's height, in world units (default 5); never below 0.0001.
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size);
  /// Always true: the engine draws in 2D.
  bool orthographic() const { return true; }
  /// The colour the frame is cleared to before anything is drawn.
  Color backgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(Color c) { backgroundColor_ = c; }

  /// Screen width over height.
  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  /// Screen pixels per world unit at the current size.
  float pixelsPerUnit() const;

  /// A world point as a screen point (pixels, lower-left origin; z = distance from the camera).
  Vector3 WorldToScreenPoint(Vector3 world) const;
  /// A screen point (pixels, lower-left origin; z = distance from the camera) as a world point.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  /// A world point in viewport coordinates: (0, 0) lower-left and (1, 1) upper-right of the view.
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;

  void Reflect(Reflector& r) override;

 private:
  float orthographicSize_ = 5;
  Color backgroundColor_{0.19f, 0.30f, 0.47f, 1};
};

}  // namespace skewers

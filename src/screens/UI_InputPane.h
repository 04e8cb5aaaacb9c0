// UI_InputPane: the screen of the input panel window ("输入面板"), which turns presses on the
// play field into food releases. The pane is a transparent image over the play field; a press
// on it is turned into the world point under the pointer (on the plane of the pane's canvas,
// seen through the main camera) and handed to FoodMgr::ThrowFood, which lets go of the hanging
// food nearest to it.
//
// A press counts only when more than kTapInterval seconds (0.08) have passed since the last
// accepted one, counted from the pane's first frame: of two presses 0.05 s apart only the
// first reaches the food supply. The timer runs on the frame time, so it also runs while the
// game is paused (the food supply then refuses the throw itself).
#pragma once

#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "ui/UISub.h"

namespace skewers {

class FoodMgr;

class UI_InputPane : public UISub, public IPointerDownHandler {
  SKEWERS_TYPE(UI_InputPane, UISub, "Quil.UI_InputPane")

 public:
  /// Seconds that must pass after an accepted press before the next one counts.
  static constexpr float kTapInterval = 0.08f;

  /// A button on the pane (designer-set; not wired).
  Ref<Button> btn;
  /// The pane's canvas: presses are turned into points on its plane.
  Ref<Canvas> canvas;
  /// The camera the play field is seen through; the main camera before the first frame.
  Ref<Camera> mainCamera;
  Ref<FoodMgr> foodMgr;
  /// Seconds since the last accepted press (since the first frame before any).
  float timer = 0;

  /// Fetches the food supply and the main camera.
  void Start() override;
  /// Adds the frame time to `timer`.
  void Update() override;
  /// Hands the press to the food supply when it counts (see the header).
  void OnPointerDown(PointerEventData& data) override;
  /// The world point under screen point `screen` (pixels, lower-left origin) on the plane of
  /// the pane's canvas, seen through `mainCamera`.
  Vector3 WorldPointOf(Vector2 screen) const;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

// Graphic: the base of every UI element that draws (Image, Text), and of what the pointer hits.
//
// A graphic fills its object's RectTransform (added at creation when the object has none) and
// is drawn by its canvas in hierarchy order, tinted by `color` times the tint a control on it
// sets (a button's pressed look) times the alpha of the canvas groups above it. With
// raycastTarget set it catches the pointer anywhere inside its rectangle, whatever its alpha, so
// a clear image is a way to block or catch taps.
//
// Supports: colour, a control's tint, raycast targets, drawing through any canvas. Does not
// support: materials, masks, hit tests by alpha.
#pragma once

#include <SDL.h>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace skewers {

class Canvas;
class RectTransform;
class RenderContext;

class Graphic : public Component {
  SKEWERS_TYPE(Graphic, Component, "Skewers.UI.Graphic")

 public:
  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  /// Whether the pointer stops at this graphic.
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool v) { raycastTarget_ = v; }
  /// The tint a control puts over the colour (white: none). Not saved with templates.
  Color tint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }

  /// The element's rectangle (added at creation when missing).
  RectTransform& rectTransform();
  /// The canvas this graphic is drawn in; null when it is not below one.
  Canvas* canvas() const;

  /// Draws the graphic; `alpha` is what the canvas groups above it multiply in. Called by the
  /// canvas during the graphics pass.
  virtual void DrawGraphic(RenderContext& context, float alpha) = 0;
  /// True when the pointer at world point `world` hits this graphic: inside its rectangle.
  virtual bool Raycast(Vector3 world);

  void Awake() override;
  void Reflect(Reflector& r) override;

 protected:
  Graphic() = default;
  /// color × tint × alpha, clamped to 0..1.
  Color DrawColor(float alpha) const;
  /// Draws the local rectangle (x0, y0)-(x1, y1) of this element with the texture rectangle
  /// (u0, v0)-(u1, v1) (v down the image) through the object's world matrix.
  void DrawLocalQuad(RenderContext& context, SDL_Texture* texture, float x0, float y0, float x1, float y1, float u0,
                     float v0, float u1, float v1, Color color) const;

 private:
  Color color_;
  Color tint_;
  bool raycastTarget_ = true;
  Ref<RectTransform> rect_;
};

}  // namespace skewers

// Canvas: the root of a tree of UI elements, which it lays out, draws and hit-tests.
//
// A canvas in screen space (ScreenSpaceOverlay) covers the screen and is drawn over everything
// a camera shows, in screen pixels: its own RectTransform is driven to the screen's size in
// canvas units, and its Transform to the screen's centre at the canvas's scale. With
// ScaleWithScreenSize a canvas unit is a pixel of the reference resolution: the scale is
//   s = 2^lerp(log2(screenWidth / referenceWidth), log2(screenHeight / referenceHeight), match)
// so match 0 keeps the reference width on screen, 1 the reference height, and values between
// blend the two. With ConstantPixelSize a canvas unit is scaleFactor window points, so on a
// high-density display the canvas is drawn at the display's pixel density.
//
// A canvas in world space (WorldSpace) is placed by its Transform like any object, its size is
// its RectTransform's sizeDelta, and it is drawn through the main camera, sorted with the other
// renderers by its sorting layer, order and z. Pointer positions reach it through worldCamera
// (the main camera when that is empty).
//
// The tree is laid out (every RectTransform, parents first) and drawn each frame in hierarchy
// order: a later sibling draws over an earlier one, children over their parent. A canvas
// below another canvas is part of the outer one: it is drawn, laid out and hit in the outer
// tree's order; disabling it hides its part. Screen-space canvases stack by sortingOrder, then
// hierarchy order.
//
// Supports: screen space over everything and world space, the reference-resolution scaler and
// constant pixel size, nested canvases, canvas groups (alpha, interactable, raycast blocking).
// Does not support: screen space through a camera (a renderMode of 1 draws as an overlay, with
// a warning), masks and clipping, pixel-perfect snapping of images (text is snapped to pixels).
#pragma once

#include <vector>

#include "platform/base/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Object.h"

namespace skewers {

class Graphic;
class RectTransform;

/// Where a canvas draws.
enum class RenderMode : std::int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

/// How a screen-space canvas scales its units to the screen.
enum class ScaleMode : std::int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

class Canvas final : public Renderer {
  SKEWERS_TYPE(Canvas, Renderer, "Skewers.UI.Canvas")

 public:
  /// One graphic of a canvas's tree, in draw order, with what the canvas groups above it say.
  struct Element {
    Graphic* graphic;
    float alpha;          ///< product of the groups' alphas
    bool interactable;    ///< no group above says otherwise
    bool blocksRaycasts;  ///< no group above lets pointers through
  };

  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode m) { renderMode_ = m; }
  /// The camera pointer positions are turned into world points with (world space); empty
  /// means the main camera.
  Camera* worldCamera() const { return worldCamera_.Get(); }
  void SetWorldCamera(Camera* camera) { worldCamera_ = camera; }
  /// The camera pointer positions go through now: worldCamera, else the main camera; null in
  /// screen space or when there is none.
  Camera* eventCamera() const;

  ScaleMode uiScaleMode() const { return scaleMode_; }
  void SetUiScaleMode(ScaleMode m) { scaleMode_ = m; }
  /// ConstantPixelSize: window points per canvas unit.
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float f) { scaleFactor_ = f; }
  /// ScaleWithScreenSize: the screen size the layout was made for, in canvas units.
  Vector2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vector2 r) { referenceResolution_ = r; }
  /// ScaleWithScreenSize: 0 keeps the reference width on screen, 1 the height.
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m) { match_ = m; }
  /// The sprite pixels per unit at which one sprite pixel covers one canvas unit (default 100):
  /// a sliced image's corners and a tiled image's tiles cover their pixels times this over the
  /// sprite's pixels per unit. A layout made for a reference resolution 1.5 times as large as
  /// the one the sprites were drawn for sets 150, so the corners keep their share of the screen.
  float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
  void SetReferencePixelsPerUnit(float ppu) { referencePixelsPerUnit_ = ppu; }

  /// Screen pixels per canvas unit of a screen-space root canvas, as the screen is now; 1 in
  /// world space.
  float ScreenScale() const;

  /// True when no canvas stands above this one.
  bool isRootCanvas() const;
  /// The outermost canvas this one is part of (itself for a root).
  Canvas* rootCanvas();
  /// True when this canvas and every canvas above it is enabled (so its tree is drawn).
  bool isShown() const;
  /// True for a root canvas drawn in screen space.
  bool screenSpace() const { return renderMode_ != RenderMode::WorldSpace; }

  /// The RectTransform of the canvas (added at creation when the object has none).
  RectTransform& rectTransform();
  /// Drives the canvas's own rectangle (screen space) and lays out its tree. The graphics pass
  /// and the event system call it; code that moves elements may call it to read their places
  /// at once.
  void UpdateLayout();
  /// The graphics of the tree in draw order (first drawn first), on active objects, enabled,
  /// below shown canvases. Only for a root canvas; empty otherwise.
  void CollectElements(std::vector<Element>& out) const;

  /// The root canvases drawn now, the topmost first: screen-space canvases by sortingOrder and
  /// hierarchy order (later on top), then world-space ones by sorting layer, order and z.
  static std::vector<Canvas*> RootCanvasesTopFirst();
  /// The canvas that `go` is drawn in (the nearest canvas on it or above it); null if none.
  static Canvas* CanvasOf(const GameObject& go);

  void Awake() override;
  /// Makes sure an event system routes the pointer to the canvas.
  void OnEnable() override;
  void Draw(RenderContext& context) override;
  bool drawsInScreenSpace() const override { return screenSpace() && isRootCanvas(); }
  void Reflect(Reflector& r) override;

 private:
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera_;
  ScaleMode scaleMode_ = ScaleMode::ConstantPixelSize;
  float scaleFactor_ = 1;
  Vector2 referenceResolution_{720, 1280};
  float match_ = 0;
  float referencePixelsPerUnit_ = 100;
  bool warnedMode_ = false;
};

}  // namespace skewers

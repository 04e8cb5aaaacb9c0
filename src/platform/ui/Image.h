// Image: a sprite (or a plain colour) filling a UI element's rectangle.
//
// Types: Simple stretches the whole sprite over the rectangle (preserveAspect fits it inside,
// centred); Sliced keeps the corners of the sprite's nine-slice border at their size and
// stretches the rest; Tiled repeats the sprite at its own size from the lower-left corner,
// cutting the last row and column; Filled shows a part of the sprite, fillAmount (0..1) of it —
// from one side (Horizontal, Vertical) or as a sector swept round the centre (Radial360) — the
// way progress bars and timers show how much is left. Without a sprite the rectangle is drawn
// in the plain colour.
//
// Sizes: one sprite pixel is one canvas unit at the sprite's default 100 pixels per unit (a
// sprite of 200 pixels per unit has corners half as large), or at the canvas's
// referencePixelsPerUnit when it sets another.
//
// fillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right,
// 2 top, 3 left. fillClockwise turns the radial sweep.
//
// Supports: the four types, tint and alpha, an override sprite for a control's pressed look,
// SVG sprites rasterised for the pixels they cover. Does not support: radial fills of 90 or 180
// degrees, sliced or tiled fills, masks.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Graphic.h"

namespace skewers {

class Sprite;

enum class ImageType : std::int32_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod : std::int32_t { Horizontal = 0, Vertical = 1, Radial360 = 4 };

class Image final : public Graphic {
  SKEWERS_TYPE(Image, Graphic, "Skewers.UI.Image")

 public:
  /// The sprite drawn (the override sprite when one is set); loaded from its path on first use
  /// after the path changed; null when there is none or it does not load (logged once a path).
  std::shared_ptr<Sprite> sprite();
  /// Sets the sprite; its path becomes the sprite's name.
  void SetSprite(std::shared_ptr<Sprite> sprite);
  const std::string& spritePath() const { return spritePath_; }
  void SetSpritePath(std::string path) { spritePath_ = std::move(path); }
  /// A sprite drawn instead of the sprite while set (a control's pressed or disabled look);
  /// null clears it. Not saved with templates.
  void SetOverrideSprite(std::shared_ptr<Sprite> sprite) { override_ = std::move(sprite); }

  ImageType type() const { return type_; }
  void SetType(ImageType t) { type_ = t; }
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool v) { preserveAspect_ = v; }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int o) { fillOrigin_ = o; }
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool v) { fillClockwise_ = v; }
  /// How much of a Filled image shows, 0..1 (clamped when drawn).
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float f) { fillAmount_ = f; }

  void DrawGraphic(RenderContext& context, float alpha) override;
  void Reflect(Reflector& r) override;

 private:
  /// The root canvas's referencePixelsPerUnit for a sliced or tiled image (100 outside a
  /// canvas); 100 for the other types, which stretch over their rectangle.
  float referencePixelsPerUnit() const;
  void DrawRadial(RenderContext& context, SDL_Texture* texture, float x0, float y0, float x1, float y1, Color color);

  std::string spritePath_;
  std::string loadedPath_;
  std::shared_ptr<Sprite> sprite_;
  std::shared_ptr<Sprite> override_;
  ImageType type_ = ImageType::Simple;
  bool preserveAspect_ = false;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  std::int32_t fillOrigin_ = 0;
  bool fillClockwise_ = true;
  float fillAmount_ = 1;
};

}  // namespace skewers

// SpriteRenderer: draws a sprite at its object's placement.
//
// The sprite is named by resource path in templates ("sprite": "sprites/Red") and loaded on
// first use; code may also set a Sprite directly. The quad is the sprite's world-unit rectangle
// placed on its pivot, tinted by `color` (multiplied with the image, alpha included), mirrored
// about the pivot by flipX/flipY, and drawn through the object's full world transform.
//
// Draw modes: Simple draws the sprite at its own size; Sliced stretches it to `size` (world
// units) keeping the corners of its nine-slice border; Tiled repeats the whole image over
// `size`, cutting the last row and column.
//
// Supports: everything above, sorting through Renderer. Does not support: tiled sprites with
// a border (the border is ignored when tiling), masks, materials. A sprite made in code has no
// path, so a copy made by Instantiate shows none until one is set.
#pragma once

#include <memory>
#include <string>

#include "platform/base/Math.h"
#include "platform/render/Renderer.h"

namespace skewers {

class Sprite;

/// How a SpriteRenderer fills its area.
enum class SpriteDrawMode : std::int32_t { Simple = 0, Sliced = 1, Tiled = 2 };

class SpriteRenderer final : public Renderer {
  SKEWERS_TYPE(SpriteRenderer, Renderer, "Skewers.SpriteRenderer")

 public:
  /// The sprite drawn; loads it from the path on first call after the path changed (null when
  /// there is none or it does not load; the load error is logged once per path).
  std::shared_ptr<Sprite> sprite();
  /// Draws `sprite` (null: nothing); the path becomes the sprite's name.
  void SetSprite(std::shared_ptr<Sprite> sprite);
  /// The resource path of the sprite ("sprites/Red"); setting it loads that sprite on next use.
  const std::string& spritePath() const { return spritePath_; }
  void SetSpritePath(std::string path) { spritePath_ = std::move(path); }

  Color color() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  bool flipX() const { return flipX_; }
  void SetFlipX(bool v) { flipX_ = v; }
  bool flipY() const { return flipY_; }
  void SetFlipY(bool v) { flipY_ = v; }
  SpriteDrawMode drawMode() const { return drawMode_; }
  void SetDrawMode(SpriteDrawMode m) { drawMode_ = m; }
  /// The area a sliced or tiled sprite fills, in world units before the object's scale. In
  /// Simple mode it reads as the sprite's own size.
  Vector2 size();
  void SetSize(Vector2 s) { size_ = s; }

  void Draw(RenderContext& context) override;
  void Reflect(Reflector& r) override;

 private:
  std::string spritePath_;
  std::string loadedPath_;
  std::shared_ptr<Sprite> sprite_;
  Color color_;
  bool flipX_ = false;
  bool flipY_ = false;
  SpriteDrawMode drawMode_ = SpriteDrawMode::Simple;
  Vector2 size_{1, 1};
};

}  // namespace skewers

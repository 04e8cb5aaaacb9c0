// Sprite: an image to draw, with its pixels-per-unit, pivot and nine-slice border.
//
// A sprite is loaded by resource path ("sprites/Red") from a PNG or an SVG below the asset
// root. Beside the image an optional settings file with the image's full name and ".meta"
// ("sprites/Red.png.meta") holds JSON: {"pixelsPerUnit": 100, "pivot": [0.5, 0.5],
// "border": [left, bottom, right, top]}; what it leaves out keeps the defaults.
//
// The sprite holds pixels (a bitmap) or, for an SVG, the document: the renderer turns it into
// a texture it owns, rasterising an SVG for the current pixel density so that it stays sharp
// at any window size. Its size in world units is its natural size in pixels over pixelsPerUnit
// (an SVG's natural size is its declared width and height).
//
// Supports: PNG (and any bitmap format SDL_image reads), SVG, sprites made from pixels in code,
// shared ownership (Resources shares one per path). Does not support: atlases or sub-rectangles,
// animation frames, editing pixels after creation.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Math.h"

namespace skewers {

/// Frees an SDL surface.
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
/// An SDL surface with one owner.
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

/// How a sprite's image is placed on its world-unit rectangle.
struct SpriteSettings {
  /// Image pixels per world unit (100: a 64-pixel image is 0.64 units wide).
  float pixelsPerUnit = 100;
  /// The point the sprite is placed and turned about: (0, 0) lower-left, (1, 1) upper-right.
  Vector2 pivot{0.5f, 0.5f};
  /// Nine-slice border in image pixels; the corners keep their size when a sliced sprite grows.
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
};

class Sprite : public std::enable_shared_from_this<Sprite> {
 public:
  /// A sprite of a copy of `pixels` (any format; stored as RGBA). `name` is for messages.
  static std::shared_ptr<Sprite> FromSurface(const SDL_Surface& pixels, std::string name, SpriteSettings settings = {});
  /// Decodes PNG or SVG bytes. Null with `error` set (naming `name`) when they are neither.
  static std::shared_ptr<Sprite> Decode(std::string_view bytes, std::string name, SpriteSettings settings,
                                        std::string& error);
  /// Reads sprite settings from the JSON text of a ".meta" file; false with `error` set on a
  /// malformed file or a value out of range (a pixels-per-unit not above 0, a negative border).
  static bool ParseSettings(std::string_view json, SpriteSettings& settings, std::string& error);

  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;
  ~Sprite();

  /// The resource path it was loaded from, or the name it was made with.
  const std::string& name() const { return name_; }
  /// Natural size in image pixels.
  int width() const { return width_; }
  int height() const { return height_; }
  float pixelsPerUnit() const { return settings_.pixelsPerUnit; }
  Vector2 pivot() const { return settings_.pivot; }
  const SpriteSettings& settings() const { return settings_; }
  /// Size in world units at scale 1.
  Vector2 size() const { return {width_ / settings_.pixelsPerUnit, height_ / settings_.pixelsPerUnit}; }
  /// True for an SVG, which is rasterised at the size it is drawn at.
  bool isVector() const { return !svg_.empty(); }
  /// A hash of an SVG's document (0 for a bitmap): the same picture gives the same hash in
  /// every run, which keys its rasters in the RasterCache.
  std::uint64_t contentHash() const { return svgHash_; }
  /// The SVG document's length in bytes (0 for a bitmap).
  std::size_t contentSize() const { return svg_.size(); }
  /// Unique for every sprite made in this program; the renderer's texture cache keys on it.
  std::uint64_t serial() const { return serial_; }

  /// The pixels of a bitmap sprite (RGBA32); null for an SVG. Owned by the sprite.
  const SDL_Surface* bitmap() const { return bitmap_.get(); }
  /// The image as a new surface (RGBA32): a copy of the bitmap for a bitmap sprite (drawing
  /// scales it), the document rasterised at `scale` times its natural size (at least one pixel
  /// each way) for an SVG. Null if SDL fails.
  SurfacePtr Rasterize(float scale) const;
  /// Makes the last row (or, `lastRow` false, the last column) of an RGBA32 raster opaque when
  /// every other pixel is and none of that line is wholly transparent: the line a document drawn
  /// at a fractional size covers only in part. Anything else is left as it is.
  static void FillLastLine(SDL_Surface& raster, bool lastRow);

 private:
  Sprite(std::string name, SpriteSettings settings);

  std::string name_;
  SpriteSettings settings_;
  int width_ = 0;
  int height_ = 0;
  SurfacePtr bitmap_;
  std::string svg_;
  std::uint64_t svgHash_ = 0;
  std::uint64_t serial_;
};

}  // namespace skewers

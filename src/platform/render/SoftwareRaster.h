// SoftwareRaster: the engine's own rasteriser for headless frames. It draws straight into the
// pixels of a 32-bit ARGB surface, with no SDL renderer in between.
//
// What it draws: triangles in pixel coordinates (SDL_Vertex: origin top-left, y down), plain or
// textured, with per-vertex colour; and scaled axis-aligned copies of an image rectangle, mirrored
// either way — the fast path for sprites that are not turned.
//
// Fill rule: a pixel belongs to a triangle when its centre is inside. A centre exactly on an edge
// belongs to it only when that edge is a top edge (horizontal, the inside below it) or a left edge
// (the inside to its right), so two triangles that share an edge cover each pixel along it exactly
// once. Corners are snapped to 1/256 pixel and the edge functions are evaluated exactly in 64-bit
// integers; each row's span of covered pixels comes from an exact quotient per edge (stepped from
// row to row), so no pixel outside the triangle is visited. A copy covers the same pixels as the
// two triangles of its rectangle.
//
// Colour and blending, as SDL's SDL_BLENDMODE_BLEND on straight alpha: the texel (or white, for a
// plain triangle) is multiplied by the vertex colour (interpolated across the triangle when the
// corners differ), then dst = src·a + dst·(1 − a) and dstA = a + dstA·(1 − a), each 8-bit channel
// rounded to nearest. Texture coordinates are interpolated linearly in screen space and sampled at
// the pixel centre as the image's filter says: the nearest texel, or — linear, as the window's
// renderer filters its textures — the four texels round the point weighed by its distance from
// their centres (8-bit weights, each straight-alpha channel on its own, as a GPU filters), both
// clamped to the image's edge. A copy of one texel a pixel on whole pixels lands on texel
// centres and so shows each texel as it is under either filter.
//
// Clipping: nothing outside the raster's clip — rows [clipTop, clipBottom) and columns
// [clipLeft, clipRight), by default the rows it was made for and the target's every column — is
// read or written, and a pixel's colour never depends on the clip, so a frame drawn in bands (one
// raster per band of rows) is pixel-identical to the frame drawn in one piece, and a part of a
// frame drawn again in a clip is pixel-identical to the same part of the whole frame: a span cut
// by the clip steps its texture coordinates and colours from the span's own start, exactly as
// the whole span would reach its first pixel inside. Corners more than
// about a million pixels off the target are clipped in floating point first, because the exact
// integer edge functions would overflow there.
//
// Supports: any number of triangles, zero-area triangles (they draw nothing), corners that are not
// finite (the triangle is left out), images of any size up to 2^20 texels a side, nearest and
// linear filtering. Does not support: blend modes other than BLEND, mipmaps, repeating
// textures, perspective, target formats other than 32-bit ARGB (ARGB8888 or XRGB8888).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace skewers {

/// Pixels a raster reads: straight (not premultiplied) alpha ARGB8888, each pixel the native
/// 32-bit value 0xAARRGGBB, `stride` pixels a row. A view: the owner keeps the pixels alive and
/// unchanged while any raster draws with them.
struct RasterImage {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  /// Sampled linearly (as a texture with SDL_ScaleModeLinear) instead of by nearest texel.
  bool linear = false;
  /// Every texel's alpha is 255 (a promise the owner makes: an unmodulated copy of it at one
  /// texel a pixel is then copied row by row instead of blended).
  bool opaque = false;
};

class SoftwareRaster {
 public:
  /// Draws into `pixels`: `width`×`height` ARGB8888 pixels, `stride` pixels a row, owned by the
  /// caller and alive while this raster draws. Only rows clipTop..clipBottom-1 (limited to the
  /// target) are ever touched; several rasters with disjoint rows may draw on one target at once.
  SoftwareRaster(std::uint32_t* pixels, int width, int height, int stride, int clipTop, int clipBottom);

  int clipTop() const { return clipTop_; }
  int clipBottom() const { return clipBottom_; }
  int clipLeft() const { return clipLeft_; }
  int clipRight() const { return clipRight_; }
  /// From now on touches only the pixels of `clip` (limited to the target; rows and columns
  /// both, in place of the rows given at construction). A pixel's colour never depends on the
  /// clip: what a draw writes inside it is what the same draw unclipped writes there.
  void SetClip(const SDL_Rect& clip);

  /// Sets every pixel of the clip to `color`, without blending.
  void Clear(SDL_Color color);

  /// Draws the triangles given by index triples into `vertices` (SDL pixel coordinates; texture
  /// coordinates 0..1 across `image`, v down the image), textured with `image` or plain colour
  /// when it is null. A triple naming a vertex outside 0..vertexCount-1 is left out.
  void DrawTriangles(const RasterImage* image, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                     int indexCount);
  /// Draws one triangle; see DrawTriangles.
  void DrawTriangle(const RasterImage* image, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);

  /// Draws the texels `source` of `image` scaled into the pixel rectangle `dest`, mirrored by
  /// `flip`, modulated by `color` as a vertex colour modulates a triangle. `source` is limited
  /// to the image; an empty one draws nothing.
  void DrawCopy(const RasterImage& image, const SDL_Rect& source, const SDL_FRect& dest, SDL_RendererFlip flip,
                SDL_Color color);
  /// The pixels of a `targetWidth` × `targetHeight` target that DrawCopy with these arguments
  /// (and a colour that is not fully transparent) writes, every row taken (a raster writes the
  /// part within its rows); empty when it writes none. Every pixel inside is written, so an
  /// opaque copy hides whatever was there.
  static SDL_Rect CopyCoverage(const RasterImage& image, const SDL_Rect& source, const SDL_FRect& dest,
                               int targetWidth, int targetHeight);
  /// A large rectangle of `image`'s texels whose alpha is all 255 (the image itself when every
  /// texel is opaque; for an image with soft edges or rounded corners, the largest rectangle of
  /// wholly opaque 8×8 blocks grown texel by texel while the lines beside it stay opaque).
  /// Empty when there is none. It reads every texel once: worked out when an image is made.
  static SDL_Rect OpaqueArea(const RasterImage& image);
  /// The pixels of CopyCoverage whose samples read only texels of `opaque` (a rectangle of
  /// the image's texels, all of alpha 255, such as OpaqueArea gives): drawn in a colour of
  /// alpha 255, the copy stores them whatever was beneath. A copy whose source rectangle lies
  /// within `opaque` covers all of CopyCoverage; one reaching past it covers the pixels whose
  /// samples stay inside (less a pixel each side, for rounding). Empty when it covers none.
  static SDL_Rect CopyCover(const RasterImage& image, const SDL_Rect& opaque, const SDL_Rect& source,
                            const SDL_FRect& dest, SDL_RendererFlip flip, int targetWidth, int targetHeight);
  /// For the two triangles a-b-c and a-c-d (the quad a-b-c-d round its edge), drawn with
  /// `image` (null: plain colour): when the quad is an axis-aligned rectangle on whole 1/256
  /// pixels, all four corners of one colour of alpha 255, and every texel its samples can read
  /// lies within `opaque` (texels of alpha 255), the pixels whose centres lie inside it, which
  /// the two triangles store whatever was beneath (a sliced panel's middle piece); else empty.
  static SDL_Rect QuadCover(const RasterImage* image, const SDL_Rect& opaque, const SDL_Vertex& a,
                            const SDL_Vertex& b, const SDL_Vertex& c, const SDL_Vertex& d, int targetWidth,
                            int targetHeight);

 private:
  /// Draws a triangle whose corners all lie within the integer guard band.
  void DrawInside(const RasterImage* image, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);
  /// Clips a triangle reaching past the guard band to a rectangle around the target and draws
  /// the pieces.
  void DrawClipped(const RasterImage* image, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c);

  std::uint32_t* pixels_;
  int width_, height_, stride_;
  int clipTop_, clipBottom_;
  int clipLeft_, clipRight_;
  /// A copy's texel column for each pixel column it covers (linear: the first of the two it
  /// weighs), and for a linear copy the weight of the next one (0..256); both padded to a
  /// whole number of groups of four.
  std::vector<int> columns_;
  std::vector<std::uint16_t> columnWeights_;
  /// A linear copy whose rows are weighed down the columns first: each pixel column's first
  /// texel counted from the first the copy reads, the weight of the next one times 64 four
  /// times over (as the vector lanes take it), and the row so weighed.
  std::vector<int> relativeColumns_;
  std::vector<std::uint16_t> acrossWeights_;
  std::vector<std::uint32_t> weighedRow_;
};

}  // namespace skewers

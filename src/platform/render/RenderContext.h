// RenderContext: what a Renderer draws with during one frame of the graphics pass.
//
// Renderers hand over triangles in world space; the context maps them through the camera to
// pixels and hands them to the graphics pass, which draws them exactly for any rotation and
// non-uniform scale: through SDL_RenderGeometry on a window's renderer, with SoftwareRaster
// headless. Consecutive triangles with the same texture go out in one batch. A textured quad that
// lands on screen as an axis-aligned rectangle (no rotation or a half turn, any scale, flips) in
// one colour showing the whole image is handed over instead as a scaled copy (the colour as its
// modulation), which both SDL and the raster draw several times faster than two triangles and
// which covers the same pixels with the same texels.
//
// A context for the screen itself (no camera) maps screen pixels — origin lower-left, y up — to
// SDL's pixels; screen-space canvases draw through it.
//
// Valid only inside Renderer::Draw; it belongs to the graphics pass.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/base/Math.h"

namespace skewers {

class Camera;
class Graphics;
class Sprite;

/// A corner of a triangle: world position, texture coordinate (0..1, v down the image) and
/// colour.
struct WorldVertex {
  Vector3 position;
  Vector2 uv;
  Color color;
};

class RenderContext {
 public:
  /// Draws through `camera`: positions are world units.
  RenderContext(Graphics& graphics, const Camera& camera);
  /// Draws on the screen itself: positions are screen pixels (origin lower-left, y up).
  explicit RenderContext(Graphics& graphics);
  ~RenderContext();
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  /// The camera drawn through; null for the screen itself.
  const Camera* camera() const { return camera_; }
  /// Screen pixels per world unit through the camera (1 on the screen itself).
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  /// A world point in SDL's pixel coordinates (origin top-left, y down).
  SDL_FPoint ToPixels(Vector3 world) const;
  /// The world point (at z 0) that ToPixels maps to `pixels`.
  Vector3 ToWorld(SDL_FPoint pixels) const;

  /// The texture for `sprite` drawn at `pixelsPerUnit` screen pixels per world unit (an SVG
  /// is rasterised for it); null when it cannot be made. Owned by the graphics pass.
  SDL_Texture* TextureFor(const Sprite& sprite, float pixelsPerUnit);

  /// Draws the quad a-b-c-d (in order round its edge) with `texture` (null: plain colour), as a
  /// scaled copy when it is an axis-aligned rectangle on screen (see the file comment).
  void DrawQuad(SDL_Texture* texture, const WorldVertex& a, const WorldVertex& b, const WorldVertex& c,
                const WorldVertex& d);
  /// Draws triangles given by index triples into `vertices`.
  void DrawTriangles(SDL_Texture* texture, const std::vector<WorldVertex>& vertices, const std::vector<int>& indices);
  /// Hands what is queued to the graphics pass. The pass calls it at the end; renderers need not.
  void Flush();

  /// Draw calls (triangle batches and scaled copies) handed over so far in this frame.
  int drawCalls() const { return drawCalls_; }

 private:
  SDL_Vertex ToVertex(const WorldVertex& v) const;
  /// Draws the screen quad `q` as a scaled copy and true, or false when it is not one.
  bool TryCopy(SDL_Texture* texture, const SDL_Vertex (&q)[4]);

  Graphics& graphics_;
  const Camera* camera_ = nullptr;
  float pixelsPerUnit_ = 1;
  float cosA_ = 1, sinA_ = 0;
  Vector3 origin_;
  float halfW_ = 0, halfH_ = 0;
  SDL_Texture* batchTexture_ = nullptr;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  int drawCalls_ = 0;
};

/// A Color as SDL's 8-bit colour, each channel clamped to 0..1 first.
SDL_Color ToSdlColor(Color c);

}  // namespace skewers

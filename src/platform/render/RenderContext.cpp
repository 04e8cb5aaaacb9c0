#include "platform/render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Screen.h"
#include "platform/scene/Transform.h"

namespace skewers {

SDL_Color ToSdlColor(Color c) {
  // std::lround of the channel times 255, without the library call (four a vertex, every frame):
  // x is a float of at most 255, so x + ½ is exact in double and truncating it rounds halves up
  // as lround does for x ≥ 0. A channel that is not a number is 0, as lround's result cast is.
  auto channel = [](float v) {
    const float x = std::clamp(v, 0.0f, 1.0f) * 255;
    return static_cast<Uint8>(x >= 0 ? static_cast<int>(static_cast<double>(x) + 0.5) : 0);
  };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

RenderContext::RenderContext(Graphics& graphics, const Camera& camera) : graphics_(graphics), camera_(&camera) {
  pixelsPerUnit_ = camera.pixelsPerUnit();
  const float rad = camera.transform().rotation() * std::numbers::pi_v<float> / 180;
  cosA_ = std::cos(rad);
  sinA_ = std::sin(rad);
  origin_ = camera.transform().position();
  halfW_ = Screen::width() * 0.5f;
  halfH_ = Screen::height() * 0.5f;
}

RenderContext::RenderContext(Graphics& graphics) : graphics_(graphics) {
  // The screen seen by a camera of one pixel per unit standing at its centre.
  halfW_ = Screen::width() * 0.5f;
  halfH_ = Screen::height() * 0.5f;
  origin_ = {halfW_, halfH_, 0};
}

RenderContext::~RenderContext() { Flush(); }

SDL_FPoint RenderContext::ToPixels(Vector3 world) const {
  const float dx = world.x - origin_.x, dy = world.y - origin_.y;
  const float lx = cosA_ * dx + sinA_ * dy;
  const float ly = -sinA_ * dx + cosA_ * dy;
  return {halfW_ + lx * pixelsPerUnit_, halfH_ - ly * pixelsPerUnit_};
}

Vector3 RenderContext::ToWorld(SDL_FPoint pixels) const {
  const float lx = (pixels.x - halfW_) / pixelsPerUnit_;
  const float ly = (halfH_ - pixels.y) / pixelsPerUnit_;
  return {origin_.x + cosA_ * lx - sinA_ * ly, origin_.y + sinA_ * lx + cosA_ * ly, 0};
}

SDL_Texture* RenderContext::TextureFor(const Sprite& sprite, float pixelsPerUnit) {
  return graphics_.TextureFor(sprite, pixelsPerUnit);
}

SDL_Vertex RenderContext::ToVertex(const WorldVertex& v) const {
  return SDL_Vertex{ToPixels(v.position), ToSdlColor(v.color), SDL_FPoint{v.uv.x, v.uv.y}};
}

namespace {
/// Pixel positions closer than this count as the same line.
constexpr float kAlignedPixels = 1e-3f;
/// Texel positions closer than this to a whole texel count as on it.
constexpr float kWholeTexel = 1e-3f;

bool Same(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

/// `f` as a whole number when it is one (within `tolerance`).
bool Whole(float f, float tolerance, int& out) {
  const float r = std::round(f);
  if (!Same(f, r, tolerance)) return false;
  out = static_cast<int>(r);
  return true;
}
}  // namespace

bool RenderContext::TryCopy(SDL_Texture* texture, const SDL_Vertex (&q)[4]) {
  // The fast path: a quad whose edge a-b is horizontal on screen and b-c vertical (no rotation
  // or a half turn, any scale, flips), with one colour and the whole image, is the scaled copy
  // of the texture, which is drawn far faster than two textured triangles. Anything else
  // (quarter turns included) stays triangles, which are exact for any rotation and non-uniform
  // scale.
  if (!texture) return false;
  const SDL_FPoint &a = q[0].position, &b = q[1].position, &c = q[2].position, &d = q[3].position;
  if (!Same(a.y, b.y, kAlignedPixels) || !Same(c.y, d.y, kAlignedPixels) || !Same(a.x, d.x, kAlignedPixels) ||
      !Same(b.x, c.x, kAlignedPixels))
    return false;
  if (Same(a.x, b.x, kAlignedPixels) || Same(a.y, d.y, kAlignedPixels)) return false;  // nothing to draw
  // Texture u must run along a-b only and v along a-d only.
  const SDL_FPoint &ta = q[0].tex_coord, &tb = q[1].tex_coord, &tc = q[2].tex_coord, &td = q[3].tex_coord;
  if (ta.y != tb.y || tc.y != td.y || ta.x != td.x || tb.x != tc.x) return false;
  for (int i = 1; i < 4; ++i) {
    const SDL_Color &c0 = q[0].color, &ci = q[i].color;
    if (c0.r != ci.r || c0.g != ci.g || c0.b != ci.b || c0.a != ci.a) return false;
  }
  int w = 0, h = 0;
  if (!graphics_.TextureSize(texture, w, h)) return false;
  int u0, u1, v0, v1;
  if (!Whole(std::min(ta.x, tb.x) * static_cast<float>(w), kWholeTexel, u0) ||
      !Whole(std::max(ta.x, tb.x) * static_cast<float>(w), kWholeTexel, u1) ||
      !Whole(std::min(ta.y, td.y) * static_cast<float>(h), kWholeTexel, v0) ||
      !Whole(std::max(ta.y, td.y) * static_cast<float>(h), kWholeTexel, v1))
    return false;
  // Only the whole image: SDL 2.26's smooth scaled copy of part of a texture reads the wrong
  // texels (sliced and tiled pieces stay triangles).
  if (u0 != 0 || v0 != 0 || u1 != w || v1 != h) return false;
  // Mirrored when the texture runs against the screen's x (or y).
  int flip = SDL_FLIP_NONE;
  if ((b.x > a.x) != (tb.x > ta.x)) flip |= SDL_FLIP_HORIZONTAL;
  if ((d.y > a.y) != (td.y > ta.y)) flip |= SDL_FLIP_VERTICAL;
  const SDL_Rect source{u0, v0, u1 - u0, v1 - v0};
  const SDL_FRect dest{std::min(a.x, b.x), std::min(a.y, d.y), std::fabs(b.x - a.x), std::fabs(d.y - a.y)};
  Flush();
  graphics_.SubmitCopy(texture, source, dest, static_cast<SDL_RendererFlip>(flip), q[0].color);
  ++drawCalls_;
  return true;
}

void RenderContext::DrawQuad(SDL_Texture* texture, const WorldVertex& a, const WorldVertex& b, const WorldVertex& c,
                             const WorldVertex& d) {
  const SDL_Vertex q[4] = {ToVertex(a), ToVertex(b), ToVertex(c), ToVertex(d)};
  if (TryCopy(texture, q)) return;
  if (texture != batchTexture_) Flush();
  batchTexture_ = texture;
  const int base = static_cast<int>(vertices_.size());
  vertices_.insert(vertices_.end(), q, q + 4);
  for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

void RenderContext::DrawTriangles(SDL_Texture* texture, const std::vector<WorldVertex>& vertices,
                                  const std::vector<int>& indices) {
  if (texture != batchTexture_) Flush();
  batchTexture_ = texture;
  const int base = static_cast<int>(vertices_.size());
  for (const WorldVertex& v : vertices) vertices_.push_back(ToVertex(v));
  const int n = static_cast<int>(vertices.size());
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const int i = indices[t], j = indices[t + 1], k = indices[t + 2];
    if (i < 0 || j < 0 || k < 0 || i >= n || j >= n || k >= n) continue;  // a broken triangle is left out
    indices_.insert(indices_.end(), {base + i, base + j, base + k});
  }
}

void RenderContext::Flush() {
  if (!indices_.empty()) {
    graphics_.Submit(batchTexture_, vertices_, indices_);
    ++drawCalls_;
  }
  vertices_.clear();
  indices_.clear();
  batchTexture_ = nullptr;
}

}  // namespace skewers

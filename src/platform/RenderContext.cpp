/*
 * Turns world-space quads and triangles into SDL vertices and hands them to Graphics in batches.
 * The constructor fixes the camera's scale, rotation, position and the screen centre, so a camera
 * that moves later does not affect an existing context. Draw calls append to one pending batch as
 * long as the texture stays the same. Flush submits that batch, and the destructor flushes what is
 * left, so the context must end before the frame is presented.
 */
#include "platform/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Camera.h"
#include "platform/Graphics.h"
#include "platform/Screen.h"
#include "platform/Transform.h"

namespace skewers {

// Clamps before scaling, so a channel of 1.5 gives 255 instead of wrapping; 0.5 gives 127.5, which
// rounds to 128.
SDL_Color ToSdlColor(Color c) {
  auto channel = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

RenderContext::RenderContext(Graphics& graphics, const Camera& camera) : graphics_(graphics), camera_(camera) {
  pixelsPerUnit_ = camera.pixelsPerUnit();
  const float rad = camera.transform().rotation() * std::numbers::pi_v<float> / 180;
  cosA_ = std::cos(rad);
  sinA_ = std::sin(rad);
  origin_ = camera.transform().position();
  halfW_ = Screen::width() * 0.5f;
  halfH_ = Screen::height() * 0.5f;
}

RenderContext::~RenderContext() { Flush(); }

// Rotates by the inverse of the camera's angle, then flips y because pixel rows grow downwards.
// With an unrotated camera at the origin, 100 pixels per unit and an 800x600 screen, (1, 2) lands
// on (500, 100).
SDL_FPoint RenderContext::ToPixels(Vector3 world) const {
  const float dx = world.x - origin_.x, dy = world.y - origin_.y;
  const float lx = cosA_ * dx + sinA_ * dy;
  const float ly = -sinA_ * dx + cosA_ * dy;
  return {halfW_ + lx * pixelsPerUnit_, halfH_ - ly * pixelsPerUnit_};
}

SDL_Texture* RenderContext::TextureFor(const Sprite& sprite, float pixelsPerUnit) {
  return graphics_.TextureFor(sprite, pixelsPerUnit);
}

SDL_Vertex RenderContext::ToVertex(const WorldVertex& v) const {
  return SDL_Vertex{ToPixels(v.position), ToSdlColor(v.color), SDL_FPoint{v.uv.x, v.uv.y}};
}

void RenderContext::DrawQuad(SDL_Texture* texture, const WorldVertex& a, const WorldVertex& b, const WorldVertex& c,
                             const WorldVertex& d) {
  if (texture != batchTexture_) Flush();
  batchTexture_ = texture;
  const int base = static_cast<int>(vertices_.size());
  vertices_.push_back(ToVertex(a));
  vertices_.push_back(ToVertex(b));
  vertices_.push_back(ToVertex(c));
  vertices_.push_back(ToVertex(d));
  for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

void RenderContext::DrawTriangles(SDL_Texture* texture, const std::vector<WorldVertex>& vertices,
                                  const std::vector<int>& indices) {
  if (texture != batchTexture_) Flush();
  batchTexture_ = texture;
  // Incoming indices count from 0 within this call, so they are shifted past the vertices already
  // waiting in the batch.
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

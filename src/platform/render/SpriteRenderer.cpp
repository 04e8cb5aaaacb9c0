// Quads of a sprite renderer. Every mode reduces to a list of rectangles in the sprite's local
// space (world units, pivot at the origin) with their texture rectangles; the rectangles are
// then mirrored, pushed through the object's world matrix and handed to the render context.
#include "platform/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/RenderContext.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(SpriteRenderer);

namespace {
/// A tiled sprite draws at most this many tiles (a tiny sprite over a huge area would
/// otherwise stall the frame).
constexpr int kMaxTiles = 4096;

struct Piece {
  float x0, y0, x1, y1;  // local rectangle, world units
  float u0, v0, u1, v1;  // texture rectangle; v0 is the top of the piece
};

/// The edges of the three spans along one axis of a sliced sprite (world units): the two
/// borders keep their size (scaled down together when the area is smaller than both), the
/// middle stretches.
void SliceAxis(float start, float length, float lowBorder, float highBorder, float (&pos)[4]) {
  float scale = 1;
  if (lowBorder + highBorder > length && lowBorder + highBorder > 0) scale = length / (lowBorder + highBorder);
  pos[0] = start;
  pos[1] = start + lowBorder * scale;
  pos[2] = start + length - highBorder * scale;
  pos[3] = start + length;
}
}  // namespace

std::shared_ptr<Sprite> SpriteRenderer::sprite() {
  if (spritePath_ != loadedPath_) {
    loadedPath_ = spritePath_;
    sprite_ = spritePath_.empty() ? nullptr : Resources::Load<Sprite>(spritePath_);
  }
  return sprite_;
}

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite) {
  sprite_ = std::move(sprite);
  spritePath_ = loadedPath_ = sprite_ ? sprite_->name() : std::string();
}

Vector2 SpriteRenderer::size() {
  if (drawMode_ == SpriteDrawMode::Simple) {
    auto s = sprite();
    return s ? s->size() : Vector2{0, 0};
  }
  return size_;
}

void SpriteRenderer::Draw(RenderContext& context) {
  const std::shared_ptr<Sprite> s = sprite();
  if (!s || s->width() <= 0 || s->height() <= 0) return;
  const float ppu = s->pixelsPerUnit();
  const Vector2 natural = s->size();
  const Vector2 area = drawMode_ == SpriteDrawMode::Simple ? natural : Vector2{std::fabs(size_.x), std::fabs(size_.y)};
  const float left = -s->pivot().x * area.x;
  const float bottom = -s->pivot().y * area.y;

  std::vector<Piece> pieces;
  switch (drawMode_) {
    case SpriteDrawMode::Simple:
      pieces.push_back({left, bottom, left + area.x, bottom + area.y, 0, 0, 1, 1});
      break;
    case SpriteDrawMode::Sliced: {
      const SpriteSettings& st = s->settings();
      float xs[4], ys[4];
      SliceAxis(left, area.x, st.borderLeft / ppu, st.borderRight / ppu, xs);
      SliceAxis(bottom, area.y, st.borderBottom / ppu, st.borderTop / ppu, ys);
      // Texture coordinates: the border's share of the image, not of the area; vs counts from
      // the image's bottom.
      const float w = static_cast<float>(s->width()), h = static_cast<float>(s->height());
      const float us[4] = {0, st.borderLeft / w, 1 - st.borderRight / w, 1};
      const float vs[4] = {0, st.borderBottom / h, 1 - st.borderTop / h, 1};
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
          // vs runs from the bottom of the image up; texture v runs from the top down.
          pieces.push_back({xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], 1 - vs[j + 1], us[i + 1], 1 - vs[j]});
        }
      break;
    }
    case SpriteDrawMode::Tiled: {
      int tiles = 0;
      for (float y = bottom; y < bottom + area.y - 1e-6f && tiles < kMaxTiles; y += natural.y) {
        const float y1 = std::min(y + natural.y, bottom + area.y);
        const float vCut = (y1 - y) / natural.y;
        for (float x = left; x < left + area.x - 1e-6f && tiles < kMaxTiles; x += natural.x, ++tiles) {
          const float x1 = std::min(x + natural.x, left + area.x);
          // A cut tile keeps the image's lower-left part: bottom rows are at the end of v.
          pieces.push_back({x, y, x1, y1, 0, 1 - vCut, (x1 - x) / natural.x, 1});
        }
      }
      break;
    }
  }

  const Transform::Affine m = transform().WorldMatrix();
  const Vector3 scale = transform().lossyScale();
  const float drawnPpu = context.pixelsPerUnit() * std::max(std::fabs(scale.x), std::fabs(scale.y));
  SDL_Texture* texture = context.TextureFor(*s, drawnPpu);
  if (!texture) return;
  const float fx = flipX_ ? -1.0f : 1.0f;
  const float fy = flipY_ ? -1.0f : 1.0f;
  for (const Piece& p : pieces) {
    auto corner = [&](float x, float y, float u, float v) {
      return WorldVertex{m.Apply(Vector3{x * fx, y * fy, 0}), {u, v}, color_};
    };
    context.DrawQuad(texture, corner(p.x0, p.y0, p.u0, p.v1), corner(p.x1, p.y0, p.u1, p.v1),
                     corner(p.x1, p.y1, p.u1, p.v0), corner(p.x0, p.y1, p.u0, p.v0));
  }
}

void SpriteRenderer::Reflect(Reflector& r) {
  Renderer::Reflect(r);
  r.Asset("sprite", spritePath_, "Sprite");
  r.Field("color", color_);
  r.Field("flipX", flipX_);
  r.Field("flipY", flipY_);
  r.Field("drawMode", drawMode_);
  r.Field("size", size_);
}

}  // namespace skewers

// Every image type reduces to rectangles of the element's local space with their texture
// rectangles (or, for a radial fill, a fan of triangles round the centre), pushed through the
// object's world matrix to the render context.
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/render/RenderContext.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Image);

namespace {
/// The sprite pixels per unit at which a sprite pixel is one canvas unit, for an image outside
/// any canvas.
constexpr float kReferencePixelsPerUnit = 100;
/// A tiled image draws at most this many tiles.
constexpr int kMaxTiles = 4096;

/// The edges of the three spans of a sliced axis: the borders keep their size (shrunk together
/// when the length is smaller than both), the middle stretches.
void SliceAxis(float start, float length, float low, float high, float (&pos)[4]) {
  float scale = 1;
  if (low + high > length && low + high > 0) scale = length / (low + high);
  pos[0] = start;
  pos[1] = start + low * scale;
  pos[2] = start + length - high * scale;
  pos[3] = start + length;
}
}  // namespace

float Image::referencePixelsPerUnit() const {
  if (type_ != ImageType::Sliced && type_ != ImageType::Tiled) return kReferencePixelsPerUnit;
  Canvas* c = canvas();
  if (c) c = c->rootCanvas();
  const float ppu = c ? c->referencePixelsPerUnit() : kReferencePixelsPerUnit;
  return ppu > 0 ? ppu : kReferencePixelsPerUnit;
}

std::shared_ptr<Sprite> Image::sprite() {
  if (override_) return override_;
  if (spritePath_ != loadedPath_) {
    loadedPath_ = spritePath_;
    sprite_ = spritePath_.empty() ? nullptr : Resources::Load<Sprite>(spritePath_);
  }
  return sprite_;
}

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  sprite_ = std::move(sprite);
  spritePath_ = loadedPath_ = sprite_ ? sprite_->name() : std::string();
}

void Image::DrawGraphic(RenderContext& context, float alpha) {
  const Color color = DrawColor(alpha);
  if (color.a <= 0) return;
  const Rect r = rectTransform().rect();
  if (r.width <= 0 || r.height <= 0) return;
  float x0 = r.x, y0 = r.y, x1 = r.xMax(), y1 = r.yMax();
  const std::shared_ptr<Sprite> s = sprite();
  const bool drawable = s && s->width() > 0 && s->height() > 0;

  const Vector3 scale = transform().lossyScale();
  const float screenPerLocal = context.pixelsPerUnit() * std::max(std::fabs(scale.x), std::fabs(scale.y));
  SDL_Texture* texture = nullptr;
  if (drawable) {
    const float w = static_cast<float>(s->width()), h = static_cast<float>(s->height());
    if (preserveAspect_ && (type_ == ImageType::Simple || type_ == ImageType::Filled)) {
      // The largest rectangle of the sprite's shape inside the element, centred.
      const float k = std::min(r.width / w, r.height / h);
      const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
      x0 = cx - w * k / 2;
      x1 = cx + w * k / 2;
      y0 = cy - h * k / 2;
      y1 = cy + h * k / 2;
    }
    // Screen pixels per sprite pixel, which an SVG is rasterised for.
    float perTexel = screenPerLocal * referencePixelsPerUnit() / s->pixelsPerUnit();
    if (type_ == ImageType::Simple || type_ == ImageType::Filled)
      perTexel = screenPerLocal * std::max((x1 - x0) / w, (y1 - y0) / h);
    texture = context.TextureFor(*s, perTexel * s->pixelsPerUnit());
    if (!texture) return;
  }

  switch (drawable ? type_ : (type_ == ImageType::Filled ? ImageType::Filled : ImageType::Simple)) {
    case ImageType::Simple:
      DrawLocalQuad(context, texture, x0, y0, x1, y1, 0, 0, 1, 1, color);
      return;
    case ImageType::Sliced: {
      const SpriteSettings& st = s->settings();
      const float k = referencePixelsPerUnit() / s->pixelsPerUnit();
      float xs[4], ys[4];
      SliceAxis(x0, x1 - x0, st.borderLeft * k, st.borderRight * k, xs);
      SliceAxis(y0, y1 - y0, st.borderBottom * k, st.borderTop * k, ys);
      const float w = static_cast<float>(s->width()), h = static_cast<float>(s->height());
      const float us[4] = {0, st.borderLeft / w, 1 - st.borderRight / w, 1};
      const float vs[4] = {1, 1 - st.borderBottom / h, st.borderTop / h, 0};  // v of each y edge, down the image
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
          DrawLocalQuad(context, texture, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j + 1], us[i + 1], vs[j],
                        color);
        }
      return;
    }
    case ImageType::Tiled: {
      const float k = referencePixelsPerUnit() / s->pixelsPerUnit();
      const float tw = static_cast<float>(s->width()) * k, th = static_cast<float>(s->height()) * k;
      int tiles = 0;
      for (float y = y0; y < y1 - 1e-4f && tiles < kMaxTiles; y += th) {
        const float yt = std::min(y + th, y1);
        const float vCut = (yt - y) / th;  // a cut tile keeps the image's lower part
        for (float x = x0; x < x1 - 1e-4f && tiles < kMaxTiles; x += tw, ++tiles) {
          const float xt = std::min(x + tw, x1);
          DrawLocalQuad(context, texture, x, y, xt, yt, 0, 1 - vCut, (xt - x) / tw, 1, color);
        }
      }
      return;
    }
    case ImageType::Filled: {
      const float f = std::clamp(fillAmount_, 0.0f, 1.0f);
      if (f <= 0) return;
      if (fillMethod_ == FillMethod::Radial360) {
        DrawRadial(context, texture, x0, y0, x1, y1, color);
        return;
      }
      float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
      if (fillMethod_ == FillMethod::Vertical) {
        if (fillOrigin_ == 1) {  // from the top down
          y0 = y1 - (y1 - y0) * f;
          v1 = f;
        } else {
          y1 = y0 + (y1 - y0) * f;
          v0 = 1 - f;
        }
      } else if (fillOrigin_ == 1) {  // from the right
        x0 = x1 - (x1 - x0) * f;
        u0 = 1 - f;
      } else {
        x1 = x0 + (x1 - x0) * f;
        u1 = f;
      }
      DrawLocalQuad(context, texture, x0, y0, x1, y1, u0, v0, u1, v1, color);
      return;
    }
  }
}

void Image::DrawRadial(RenderContext& context, SDL_Texture* texture, float x0, float y0, float x1, float y1,
                       Color color) {
  // A fan from the centre: the point where the sweep starts on the rectangle's edge, every
  // corner the sweep passes, and the point where it ends.
  const float f = std::clamp(fillAmount_, 0.0f, 1.0f);
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
  constexpr float kPi = std::numbers::pi_v<float>;
  const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
  const float a0 = starts[std::clamp(fillOrigin_, 0, 3)];
  const float dir = fillClockwise_ ? -1.0f : 1.0f;
  const float sweep = f * 2 * kPi;
  auto edgePoint = [&](float a) {
    const float dx = std::cos(a), dy = std::sin(a);
    float t = 1e30f;
    if (std::fabs(dx) > 1e-6f) t = std::min(t, hw / std::fabs(dx));
    if (std::fabs(dy) > 1e-6f) t = std::min(t, hh / std::fabs(dy));
    return Vector2{cx + dx * t, cy + dy * t};
  };
  struct Stop {
    float along;
    Vector2 at;
  };
  std::vector<Stop> stops;
  const Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (const Vector2& c : corners) {
    float along = dir * (std::atan2(c.y - cy, c.x - cx) - a0);
    along = std::fmod(along, 2 * kPi);
    if (along < 0) along += 2 * kPi;
    if (along > 0 && along < sweep) stops.push_back({along, c});
  }
  std::sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.along < b.along; });
  stops.insert(stops.begin(), Stop{0, edgePoint(a0)});
  stops.push_back({sweep, edgePoint(a0 + dir * sweep)});

  const Transform::Affine m = transform().WorldMatrix();
  auto vertex = [&](Vector2 p) {
    return WorldVertex{m.Apply({p.x, p.y, 0}), {(p.x - x0) / (x1 - x0), (y1 - p.y) / (y1 - y0)}, color};
  };
  std::vector<WorldVertex> vertices{vertex({cx, cy})};
  std::vector<int> indices;
  for (const Stop& s : stops) vertices.push_back(vertex(s.at));
  for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i) indices.insert(indices.end(), {0, i, i + 1});
  context.DrawTriangles(texture, vertices, indices);
}

void Image::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.Asset("sprite", spritePath_, "Sprite");
  r.Field("type", type_);
  r.Field("preserveAspect", preserveAspect_);
  r.Field("fillMethod", fillMethod_);
  r.Field("fillOrigin", fillOrigin_);
  r.Field("fillClockwise", fillClockwise_);
  r.Field("fillAmount", fillAmount_);
}

}  // namespace skewers

#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Text);

namespace {
/// Scales this close count as the same, so a float's noise does not lay the text out again.
constexpr float kSameScale = 1e-4f;

/// Screen pixels per local unit along the element's y axis, through `pixelsPerUnit`.
float ScaleOf(const Transform::Affine& m, float pixelsPerUnit) {
  return std::sqrt(m.c * m.c + m.d * m.d) * pixelsPerUnit;
}
}  // namespace

float Text::PixelScale() {
  float ppu = 1;
  if (Canvas* c = canvas()) {
    Canvas* root = c->rootCanvas();
    if (!root->screenSpace())
      if (Camera* cam = root->eventCamera()) ppu = cam->pixelsPerUnit();
  }
  return ScaleOf(transform().WorldMatrix(), ppu);
}

const std::vector<StyledChar>& Text::characters() {
  Layout();
  return chars_;
}

const TextLayoutResult& Text::Layout() { return LayoutAt(PixelScale()); }

const TextLayoutResult& Text::LayoutAt(float scale) {
  const Rect r = rectTransform().rect();
  const float width = r.width * scale, height = r.height * scale;
  const bool same = laidText_ == text_ && laidSettings_ == settings_ && std::fabs(laidScale_ - scale) <= kSameScale &&
                    std::fabs(laidWidth_ - width) <= 1e-3f && std::fabs(laidHeight_ - height) <= 1e-3f;
  if (!same) {
    if (laidText_ != text_ || laidSettings_.richText != settings_.richText || laidScale_ < 0)
      chars_ = ParseMarkup(text_, settings_.richText);
    laidText_ = text_;
    laidSettings_ = settings_;
    laidScale_ = scale;
    laidWidth_ = width;
    laidHeight_ = height;
    layout_ = LayoutText(chars_, settings_, width, height, scale, GlyphCache::Current());
  }
  return layout_;
}

void Text::DrawGraphic(RenderContext& context, float alpha) {
  const Color base = DrawColor(alpha);
  const Transform::Affine m = transform().WorldMatrix();
  const float scale = ScaleOf(m, context.pixelsPerUnit());
  if (scale <= 0 || (text_.empty() && !caretVisible_)) return;
  const TextLayoutResult& layout = LayoutAt(scale);
  GlyphCache::Current().Trim();

  // Local units of the pixel grid the layout was made on, starting at the rectangle's upper-left
  // corner. An unturned, unmirrored text moves that corner onto a whole screen pixel.
  const Rect r = rectTransform().rect();
  float left = r.x, top = r.yMax();
  const bool upright = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
  if (upright) {
    const SDL_FPoint p = context.ToPixels(m.Apply({left, top, 0}));
    left += (std::round(p.x) - p.x) / (m.a * context.pixelsPerUnit());
    top -= (std::round(p.y) - p.y) / (m.d * context.pixelsPerUnit());
  }
  // x runs along the local x axis at the same pixels per unit as y, so a non-uniform scale of
  // the object stretches the text as it stretches everything else.
  const float unit = 1 / scale;
  for (const PlacedGlyph& g : layout.glyphs) {
    const Glyph& glyph = *g.glyph;
    Color c = base;
    if (g.colored) {
      c = {g.color.r * tint().r, g.color.g * tint().g, g.color.b * tint().b,
           std::clamp(g.color.a * tint().a * alpha, 0.0f, 1.0f)};
    }
    if (c.a <= 0) continue;
    SDL_Texture* texture = context.TextureFor(*glyph.bitmap, glyph.bitmap->pixelsPerUnit());
    if (!texture) continue;
    const float x0 = left + static_cast<float>(g.x) * unit, y1 = top - static_cast<float>(g.y) * unit;
    const float x1 = x0 + static_cast<float>(glyph.width) * unit, y0 = y1 - static_cast<float>(glyph.height) * unit;
    DrawLocalQuad(context, texture, x0, y0, x1, y1, 0, 0, 1, 1, c);
  }
  if (caretVisible_) {
    const std::size_t i = static_cast<std::size_t>(std::clamp<int>(caretIndex_, 0, static_cast<int>(layout.caretX.size()) - 1));
    const int line = layout.caretLine[i];
    if (line >= 0 && line < static_cast<int>(layout.lines.size())) {
      const int baseline = layout.lines[static_cast<std::size_t>(line)].baseline;
      const float w = std::max(1.0f, std::round(caretWidth_ * scale)) * unit;
      const float x0 = left + static_cast<float>(layout.caretX[i]) * unit;
      const float y1 = top - static_cast<float>(baseline - layout.ascent) * unit;
      const float y0 = top - static_cast<float>(baseline - layout.descent) * unit;
      Color c = caretColor_;
      c.a = std::clamp(c.a * alpha, 0.0f, 1.0f);
      DrawLocalQuad(context, nullptr, x0, y0, x0 + w, y1, 0, 0, 1, 1, c);
    }
  }
}

void Text::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.Field("text", text_);
  r.Field("font", settings_.font);
  r.Field("fontSize", settings_.fontSize);
  r.Field("lineSpacing", settings_.lineSpacing);
  r.Field("richText", settings_.richText);
  r.Field("alignment", settings_.alignment);
  r.Field("horizontalOverflow", settings_.horizontalOverflow);
  r.Field("verticalOverflow", settings_.verticalOverflow);
  r.Field("resizeTextForBestFit", settings_.bestFit);
  r.Field("resizeTextMinSize", settings_.minSize);
  r.Field("resizeTextMaxSize", settings_.maxSize);
  // Designer-bound calls and animation events may set the text; a number argument is written
  // out as a number.
  r.Op("SetText", [this](const OpArgs& a) { SetText(a.kind() == OpArgs::Kind::Text ? a.text() : a.ToString()); });
}

}  // namespace skewers

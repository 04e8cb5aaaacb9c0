#include "platform/ui/GlyphCache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/render/Sprite.h"
#include "platform/scene/RunStatic.h"
#include "platform/tasks/Time.h"
#include "platform/ui/Font.h"

namespace skewers {
namespace {
/// A glyph not asked for during this many frames may be let go when the cache is over budget.
constexpr std::int64_t kKeepFrames = 300;

/// The surface `s` (32-bit, alpha in the top byte) cut to the pixels with ink, as a new RGBA32
/// surface of white with that alpha; `x0`, `y0` receive where the cut starts. Null when no pixel
/// has ink.
SurfacePtr Inked(SDL_Surface& s, int& x0, int& y0) {
  if (SDL_MUSTLOCK(&s)) SDL_LockSurface(&s);
  auto alphaAt = [&](int x, int y) {
    std::uint32_t p;
    std::memcpy(&p, static_cast<const std::uint8_t*>(s.pixels) + y * s.pitch + x * 4, 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(p, s.format, &r, &g, &b, &a);
    return a;
  };
  int minX = s.w, minY = s.h, maxX = -1, maxY = -1;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x)
      if (alphaAt(x, y)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  SurfacePtr out;
  if (maxX >= 0) {
    out.reset(SDL_CreateRGBSurfaceWithFormat(0, maxX - minX + 1, maxY - minY + 1, 32, SDL_PIXELFORMAT_RGBA32));
    if (out) {
      for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
          const std::uint32_t v = SDL_MapRGBA(out->format, 255, 255, 255, alphaAt(x, y));
          std::memcpy(static_cast<std::uint8_t*>(out->pixels) + (y - minY) * out->pitch + (x - minX) * 4, &v, 4);
        }
    }
  }
  if (SDL_MUSTLOCK(&s)) SDL_UnlockSurface(&s);
  x0 = minX;
  y0 = minY;
  return out;
}
}  // namespace

GlyphCache& GlyphCache::Current() { return RunStatic<GlyphCache>(); }

int GlyphCache::Advance(const Font& font, int pixelSize, std::uint32_t codepoint) {
  const Key key{&font, pixelSize, codepoint};
  if (auto it = advances_.find(key); it != advances_.end()) return it->second;
  int advance = 0;
  if (TTF_Font* f = font.At(pixelSize)) {
    int minx, maxx, miny, maxy;
    if (TTF_GlyphMetrics32(f, codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0) advance = 0;
  }
  advances_[key] = advance;
  return advance;
}

std::shared_ptr<const Glyph> GlyphCache::Get(const Font& font, int pixelSize, std::uint32_t codepoint) {
  const Key key{&font, pixelSize, codepoint};
  const std::int64_t frame = Time::frameCount();
  if (auto it = glyphs_.find(key); it != glyphs_.end()) {
    it->second.lastUsed = frame;
    return it->second.glyph;
  }
  auto glyph = std::make_shared<Glyph>();
  glyph->advance = Advance(font, pixelSize, codepoint);
  if (TTF_Font* f = font.At(pixelSize)) {
    int minx = 0, maxx, miny, maxy, advance;
    TTF_GlyphMetrics32(f, codepoint, &minx, &maxx, &miny, &maxy, &advance);
    // SDL_ttf draws a glyph with its pen at max(0, −left bearing) and its baseline at the
    // font's ascent from the top of the surface.
    SurfacePtr drawn(TTF_RenderGlyph32_Blended(f, codepoint, SDL_Color{255, 255, 255, 255}));
    int x0 = 0, y0 = 0;
    SurfacePtr ink = drawn ? Inked(*drawn, x0, y0) : nullptr;
    if (ink) {
      glyph->left = x0 - std::max(0, -minx);
      glyph->top = TTF_FontAscent(f) - y0;
      glyph->width = ink->w;
      glyph->height = ink->h;
      char name[64];
      std::snprintf(name, sizeof name, "glyph U+%04X at %d px", static_cast<unsigned>(codepoint), pixelSize);
      glyph->bitmap = Sprite::FromSurface(*ink, name);
      bytes_ += static_cast<std::size_t>(ink->w) * static_cast<std::size_t>(ink->h) * 4;
    }
    ++rendered_;
  }
  glyphs_[key] = {glyph, frame};
  return glyph;
}

void GlyphCache::Trim() {
  const std::int64_t frame = Time::frameCount();
  if (frame == trimmedAt_ || bytes_ <= budget_) return;
  trimmedAt_ = frame;
  for (auto it = glyphs_.begin(); it != glyphs_.end();) {
    const Entry& e = it->second;
    if (e.glyph.use_count() == 1 && frame - e.lastUsed > kKeepFrames) {
      bytes_ -= static_cast<std::size_t>(e.glyph->width) * static_cast<std::size_t>(e.glyph->height) * 4;
      it = glyphs_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace skewers

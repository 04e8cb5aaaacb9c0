// GlyphCache: every glyph text is drawn with, rendered once by SDL_ttf per face, pixel size and
// character, and kept as a small sprite of its inked pixels; and the glyph metrics layout asks
// for, which need no bitmap at all.
//
// A glyph's bitmap is white with the coverage in its alpha, so the vertex colour a text draws it
// with is its colour; it is cut to the pixels that have ink (a space has none and no bitmap) and
// placed by its offset from the pen and the baseline, in whole pixels. The graphics pass makes
// a texture of each bitmap the first time it is drawn and frees it when the glyph goes.
//
// The cache belongs to the engine's run (a new engine starts it empty). When it holds more
// bitmap bytes than its budget, glyphs that no text holds and that were not asked for during
// the last few seconds of frames are let go; they are rendered again if asked for.
//
// Supports: any face and size Font opens, characters of the whole Unicode range, byte and count
// figures for benchmarks. Does not support: subpixel positions (pens advance in whole pixels),
// outlines, shadows. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace skewers {

class Font;
class Sprite;

/// One character of one face at one pixel size.
struct Glyph {
  /// How far the pen moves after the glyph, in pixels.
  int advance = 0;
  /// The bitmap's left edge right of the pen, and its top edge above the baseline, in pixels.
  int left = 0;
  int top = 0;
  /// The bitmap (white, coverage in alpha), null when the glyph has no ink.
  std::shared_ptr<Sprite> bitmap;
  int width = 0;
  int height = 0;
};

class GlyphCache {
 public:
  /// The running engine's cache.
  static GlyphCache& Current();

  /// The advance of `codepoint` in `font` at `pixelSize`, without rendering it.
  int Advance(const Font& font, int pixelSize, std::uint32_t codepoint);
  /// The glyph with its bitmap, rendered on the first request. Never null.
  std::shared_ptr<const Glyph> Get(const Font& font, int pixelSize, std::uint32_t codepoint);

  /// Bytes of glyph bitmaps held now (4 a pixel), and glyphs held.
  std::size_t bitmapBytes() const { return bytes_; }
  std::size_t glyphCount() const { return glyphs_.size(); }
  /// Glyphs rendered since the cache was made (a glyph let go and rendered again counts twice).
  std::size_t rendered() const { return rendered_; }
  /// The bitmap bytes above which unused glyphs are let go (default 8 MiB).
  void SetBudget(std::size_t bytes) { budget_ = bytes; }
  /// Lets go of unused glyphs when over budget; texts call it as they draw, once a frame.
  void Trim();

 private:
  struct Key {
    const Font* font;
    int size;
    std::uint32_t codepoint;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      return std::hash<const void*>()(k.font) ^ (static_cast<std::size_t>(k.size) << 40) ^
             (static_cast<std::size_t>(k.codepoint) * 0x9E3779B97F4A7C15ull);
    }
  };
  struct Entry {
    std::shared_ptr<const Glyph> glyph;
    std::int64_t lastUsed = 0;
  };

  std::unordered_map<Key, Entry, KeyHash> glyphs_;
  std::unordered_map<Key, int, KeyHash> advances_;
  std::size_t bytes_ = 0;
  std::size_t rendered_ = 0;
  std::size_t budget_ = 8u << 20;
  std::int64_t trimmedAt_ = -1;
};

}  // namespace skewers

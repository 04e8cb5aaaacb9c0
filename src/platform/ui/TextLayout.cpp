// Layout runs in two steps. Breaking decides which characters each line holds, from advances
// and kerning alone (no bitmap is rendered, so best fit can try sizes cheaply); placing then
// fetches the glyphs of the lines kept and puts each at the pen, in whole pixels.
#include "platform/ui/TextLayout.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/ui/Font.h"

namespace skewers {
namespace {

// Stands in for input that cannot be decoded and for code points that UTF-8 cannot encode.
constexpr std::uint32_t kReplacement = 0xFFFD;

struct NamedColor {
  const char* name;
  std::uint32_t rgb;
};
// ParseMarkupColor searches this from the top, ignoring case. Each rgb holds red in the high byte,
// then green, then blue, and has no alpha.
constexpr NamedColor kNames[] = {
    {"aqua", 0x00FFFF},   {"black", 0x000000},     {"blue", 0x0000FF},  {"brown", 0xA52A2A},  {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B}, {"fuchsia", 0xFF00FF}, {"gray", 0x808080},  {"green", 0x008000},  {"grey", 0x808080},
    {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},   {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"navy", 0x000080},
    {"olive", 0x808000},  {"orange", 0xFFA500},    {"purple", 0x800080}, {"red", 0xFF0000},   {"silver", 0xC0C0C0},
    {"teal", 0x008080},   {"white", 0xFFFFFF},     {"yellow", 0xFFFF00},
};

// Gives -1 for anything but a hex digit, which ParseMarkupColor uses to refuse the whole colour.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Folds ASCII letters by hand, so the result does not depend on the locale; other bytes must match
// exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

/// Decodes one UTF-8 sequence at `i`, moving `i` past it; U+FFFD (one byte consumed) for a
/// sequence that is malformed, overlong, a surrogate or beyond U+10FFFF.
std::uint32_t NextCodepoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  // `least` is the smallest code point that needs this many bytes; a smaller result means an
  // overlong form. The bytes C0 80, for example, decode to 0, below 0x80, and are refused.
  std::uint32_t cp = 0, least = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
    least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
    least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
    least = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    // A sequence cut off by the end of the text uses up one byte, so its remaining bytes are
    // decoded on their own and each gives a further U+FFFD.
    if (i + k >= s.size()) {
      ++i;
      return kReplacement;
    }
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = cp << 6 | (b & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// The no-break space U+00A0 is left out, so it offers no break and is not trimmed from line ends.
bool IsSpace(std::uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

/// Characters that lines may break before and after: ideographs, kana, hangul, CJK punctuation
/// and full-width forms.
bool IsCjk(std::uint32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

/// Punctuation a line may not start with.
bool IsClosing(std::uint32_t c) {
  switch (c) {
    case ',': case '.': case '!': case '?': case ';': case ':': case ')': case ']': case '}':
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0xFF1B: case 0xFF1A:
    case 0xFF09: case 0x300D: case 0x300F: case 0x3011: case 0x3009: case 0x300B: case 0x201D: case 0x2019:
    case 0x3015: case 0xFF3D: case 0xFF5D: case 0x2026: case 0x30FC:
      return true;
    default:
      return false;
  }
}

/// Punctuation a line may not end with.
bool IsOpening(std::uint32_t c) {
  switch (c) {
    case '(': case '[': case '{':
    case 0xFF08: case 0x300C: case 0x300E: case 0x3010: case 0x3008: case 0x300A: case 0x201C: case 0x2018:
    case 0x3014: case 0xFF3B: case 0xFF5B:
      return true;
    default:
      return false;
  }
}

/// May a line break between `a` and `b`?
bool CanBreak(std::uint32_t a, std::uint32_t b) {
  // Tested first, so punctuation overrides both rules below: no break falls between an ideograph
  // and the full stop after it, nor between a space and a closing bracket.
  if (IsClosing(b) || IsOpening(a)) return false;
  // A run of spaces breaks after its last one, which keeps the spaces at the end of the earlier
  // line, where BreakLines trims them.
  if (IsSpace(a)) return !IsSpace(b);
  return IsCjk(a) || IsCjk(b);
}

/// The faces, advances and kerning of one text at one pixel size.
class Measure {
 public:
  // Keeps references to `chars` and `cache`, so both must outlive this object. Each distinct code
  // point is looked up in the font chain once and the answer shared through faceOf_.
  Measure(const std::vector<StyledChar>& chars, const std::string& family, int pixelSize, GlyphCache& cache)
      : chars_(chars), chain_(Font::Chain(family)), size_(pixelSize), cache_(cache) {
    faces_.resize(chars.size(), nullptr);
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const std::uint32_t cp = chars[i].codepoint;
      // A newline keeps its null face, which gives it a zero advance and no glyph.
      if (cp == '\n') continue;
      auto it = faceOf_.find(cp);
      if (it == faceOf_.end()) it = faceOf_.emplace(cp, Font::For(chain_, cp)).first;
      faces_[i] = it->second;
    }
    // Line metrics come from the first face of the chain even where other faces supply characters,
    // so line spacing does not vary with the text. Without a usable face they stay 0.
    if (!chain_.empty()) primary_ = chain_.front();
    if (TTF_Font* f = primary_ ? primary_->At(pixelSize) : nullptr) {
      ascent = TTF_FontAscent(f);
      descent = TTF_FontDescent(f);
      lineSkip = TTF_FontLineSkip(f);
    }
  }

  /// The advance of character i. Pens advance by whole advances, as SDL_ttf's own lines do (the
  /// fonts' old kerning tables pull some pairs, "To", visibly tighter than their neighbours).
  int Advance(int i, int /*previous*/) const {
    const Font* face = faces_[static_cast<std::size_t>(i)];
    if (!face) return 0;
    const std::uint32_t cp = chars_[static_cast<std::size_t>(i)].codepoint;
    // A tab is as wide as one space; there are no tab stops.
    return cache_.Advance(*face, size_, cp == '\t' ? ' ' : cp);
  }
  std::shared_ptr<const Glyph> GlyphAt(int i) const {
    const Font* face = faces_[static_cast<std::size_t>(i)];
    if (!face) return nullptr;
    const std::uint32_t cp = chars_[static_cast<std::size_t>(i)].codepoint;
    // Spaces and tabs move the pen through Advance but have nothing to draw.
    if (IsSpace(cp)) return nullptr;
    return cache_.Get(*face, size_, cp);
  }

  // Pixels relative to the baseline. SDL_ttf normally reports the descent as a negative number,
  // which is why a line's full height is ascent - descent.
  int ascent = 0, descent = 0, lineSkip = 0;

 private:
  const std::vector<StyledChar>& chars_;
  const std::vector<const Font*>& chain_;
  std::vector<const Font*> faces_;
  std::unordered_map<std::uint32_t, const Font*> faceOf_;
  const Font* primary_ = nullptr;
  int size_;
  GlyphCache& cache_;
};

// One line as the half-open range [first, end) with its width in pixels. Trailing spaces are left
// out of both, so the next line's first may lie beyond end.
struct Broken {
  int first, end, width;
};

/// Breaks the characters into lines no wider than `width` (when `wrap`).
std::vector<Broken> BreakLines(const std::vector<StyledChar>& chars, const Measure& m, bool wrap, float width) {
  std::vector<Broken> lines;
  const int n = static_cast<int>(chars.size());
  // Trims trailing spaces before measuring, so centred and right-aligned lines are placed by their
  // visible part.
  auto visibleWidth = [&](int first, int end) {
    while (end > first && IsSpace(chars[static_cast<std::size_t>(end - 1)].codepoint)) --end;
    int w = 0;
    for (int k = first; k < end; ++k) w += m.Advance(k, k > first ? k - 1 : -1);
    return std::pair{end, w};
  };
  int i = 0;
  // The test includes i == n so that an empty text still yields one empty line, which gives the
  // caret a place and lets Fits subtract one from the count.
  while (i <= n) {
    const int first = i;
    int pen = 0, lastBreak = -1;
    bool ended = false;
    while (i < n) {
      const std::uint32_t c = chars[static_cast<std::size_t>(i)].codepoint;
      if (c == '\n') {
        auto [end, w] = visibleWidth(first, i);
        lines.push_back({first, end, w});
        ++i;
        ended = true;
        break;
      }
      const int advance = m.Advance(i, i > first ? i - 1 : -1);
      // Requiring i > first leaves at least one character on each line, so a width narrower than a
      // character still makes progress. Spaces may run past the edge, as they are trimmed anyway.
      if (wrap && i > first && !IsSpace(c) && static_cast<float>(pen + advance) > width) {
        // Goes back to the last permitted break, or splits the word here if the line has none.
        // With advances of 10 and a width of 35, "ab cd" overflows at c (30 + 10); lastBreak is 3,
        // so the line is {0, 2, 20} and the next one starts at c.
        const int at = lastBreak > first ? lastBreak : i;
        auto [end, w] = visibleWidth(first, at);
        lines.push_back({first, end, w});
        i = at;
        ended = true;
        break;
      }
      pen += advance;
      // The break is recorded after the overflow test, so it refers to characters already known to
      // fit.
      if (i + 1 < n && CanBreak(c, chars[static_cast<std::size_t>(i + 1)].codepoint)) lastBreak = i + 1;
      ++i;
    }
    if (!ended) {
      auto [end, w] = visibleWidth(first, n);
      lines.push_back({first, end, w});
      break;
    }
    if (i == n && chars[static_cast<std::size_t>(n - 1)].codepoint == '\n') {
      lines.push_back({n, n, 0});  // the empty line after a final "\n"
      break;
    }
    if (i == n) break;
  }
  return lines;
}

// Baseline to baseline: a lineSkip of 20 with spacing 1.5 gives 30. The minimum of 1 keeps lines
// moving downwards for zero or negative spacing.
int LineHeight(const Measure& m, float spacing) {
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(m.lineSkip) * spacing)));
}

bool Fits(const std::vector<Broken>& lines, const Measure& m, const TextSettings& s, float width, float height) {
  const int blockHeight = static_cast<int>(lines.size() - 1) * LineHeight(m, s.lineSpacing) + (m.ascent - m.descent);
  if (static_cast<float>(blockHeight) > height + 0.5f) return false;
  if (s.horizontalOverflow == HorizontalWrapMode::Overflow)
    for (const Broken& l : lines)
      if (static_cast<float>(l.width) > width + 0.5f) return false;
  return true;
}

}  // namespace

std::vector<std::uint32_t> DecodeUtf8(std::string_view text) {
  std::vector<std::uint32_t> out;
  // NextCodepoint moves i by at least one byte, so the loop ends for any input.
  for (std::size_t i = 0; i < text.size();) out.push_back(NextCodepoint(text, i));
  return out;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  // Replaced up front, so the branches below write well-formed sequences that NextCodepoint reads
  // back unchanged. U+20AC, for example, becomes E2 82 AC.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Returns false and leaves `out` untouched when the text is no colour. Quotes are removed just
// when both ends carry the same one.
bool ParseMarkupColor(std::string_view v, Color& out) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') {
    const std::string_view h = v.substr(1);
    int digits[8];
    // Stops at eight digits to stay within the array; a longer string is then refused by its
    // length.
    for (std::size_t i = 0; i < h.size() && i < 8; ++i)
      if ((digits[i] = Hex(h[i])) < 0) return false;
    // Alpha stays 1 when the digits do not give one.
    float ch[4] = {1, 1, 1, 1};
    if (h.size() == 6 || h.size() == 8) {
      for (std::size_t i = 0; i * 2 < h.size(); ++i) ch[i] = static_cast<float>(digits[i * 2] * 16 + digits[i * 2 + 1]) / 255;
    } else if (h.size() == 3 || h.size() == 4) {
      // Multiplying by 17 repeats the digit, as in the long form: 8 becomes 136, which is 0x88,
      // and f becomes 255.
      for (std::size_t i = 0; i < h.size(); ++i) ch[i] = static_cast<float>(digits[i] * 17) / 255;
    } else {
      return false;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
  }
  for (const NamedColor& n : kNames)
    if (EqualNoCase(v, n.name)) {
      // Orange, 0xFFA500, splits into 255, 165 and 0, giving 1, about 0.647 and 0.
      out = {static_cast<float>((n.rgb >> 16) & 255) / 255, static_cast<float>((n.rgb >> 8) & 255) / 255,
             static_cast<float>(n.rgb & 255) / 255, 1};
      return true;
    }
  return false;
}

std::vector<StyledChar> ParseMarkup(std::string_view text, bool richText) {
  std::vector<StyledChar> out;
  // A stack of open colours. The bottom entry is the uncoloured default and is not popped, so
  // back() is valid throughout, and more than one entry means the character lies inside a colour
  // tag.
  std::vector<Color> colors{Color{}};
  for (std::size_t i = 0; i < text.size();) {
    if (richText && text[i] == '<') {
      const std::size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        Color c;
        // A tag that is not understood falls through, and its "<" is stored as an ordinary
        // character, so unknown tags and bad colours show up as text. So does a closing tag with
        // no colour open.
        if (tag.size() > 6 && EqualNoCase(tag.substr(0, 6), "color=") && ParseMarkupColor(tag.substr(6), c)) {
          colors.push_back(c);
          i = close + 1;
          continue;
        }
        if (EqualNoCase(tag, "/color") && colors.size() > 1) {
          colors.pop_back();
          i = close + 1;
          continue;
        }
      }
    }
    const std::size_t at = i;
    const std::uint32_t cp = NextCodepoint(text, i);
    if (cp == '\r') continue;  // "\r\n" ends a line once
    // Stores the byte offset in the source along with the character, since tags make the two
    // counts differ: in "<color=red>a</color>b" the characters are 0 and 1, but their offsets are
    // 11 and 20.
    out.push_back({cp, colors.back(), colors.size() > 1, at});
  }
  return out;
}

// `width` and `height` are in pixels, already multiplied by the scale in Text::LayoutAt, while the
// sizes in the settings are in canvas units. Results are in pixels from the rectangle's upper-left
// corner, with y growing downwards.
TextLayoutResult LayoutText(const std::vector<StyledChar>& chars, const TextSettings& s, float width, float height,
                            float scale, GlyphCache& cache) {
  TextLayoutResult result;
  const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  // A font size of 14 at scale 1.5 gives 21 pixels; tiny sizes stay at one pixel or more.
  auto pixels = [scale](int units) { return std::max(1, static_cast<int>(std::lround(static_cast<float>(units) * scale))); };

  int size = pixels(s.fontSize);
  if (s.bestFit) {
    // The largest size that fits, by halving the range; a text that fits at no size takes the
    // smallest.
    int lo = pixels(std::max(1, s.minSize)), hi = std::max(lo, pixels(std::max(s.minSize, s.maxSize)));
    size = lo;
    // Relies on smaller sizes fitting whenever a larger one does. For 10..40 with 17 the largest
    // that fits, it tries 25, 17, 21, 19 and 18 and keeps 17.
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      Measure m(chars, s.font, mid, cache);
      if (Fits(BreakLines(chars, m, wrap, width), m, s, width, height)) {
        size = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
  }
  result.pixelSize = size;
  // Converts back to canvas units, so a best-fit result can be compared with the settings: 21
  // pixels at scale 1.5 is 14. A scale of zero would divide by zero.
  result.fontSize = scale > 0 ? static_cast<int>(std::lround(static_cast<float>(size) / scale)) : s.fontSize;

  Measure m(chars, s.font, size, cache);
  std::vector<Broken> lines = BreakLines(chars, m, wrap, width);
  const int lineHeight = LineHeight(m, s.lineSpacing);
  result.lineHeight = lineHeight;
  result.ascent = m.ascent;
  result.descent = m.descent;
  const int lineBox = m.ascent - m.descent;
  // The first character of the first dropped line: it and everything after it have no line.
  int keptEnd = static_cast<int>(chars.size());
  if (s.verticalOverflow == VerticalWrapMode::Truncate) {
    std::size_t keep = 0;
    while (keep < lines.size() &&
           static_cast<float>(static_cast<int>(keep) * lineHeight + lineBox) <= height + 0.5f)
      ++keep;
    // Must be read before the resize discards that line.
    if (keep < lines.size()) keptEnd = lines[keep].first;
    lines.resize(keep);
  }
  const int count = static_cast<int>(lines.size());
  const int blockHeight = count > 0 ? (count - 1) * lineHeight + lineBox : 0;
  result.height = blockHeight;
  // The alignment counts along rows of three: 5 gives column 2 and row 1, which is right-aligned
  // and vertically centred.
  const int column = static_cast<int>(s.alignment) % 3, row = static_cast<int>(s.alignment) / 3;
  int top = 0;
  // A block taller than the rectangle gets a negative top and sticks out on both sides. floor
  // rounds the same way on either side of zero: -7.5 becomes -8.
  if (row == 1) top = static_cast<int>(std::floor((height - static_cast<float>(blockHeight)) / 2));
  if (row == 2) top = static_cast<int>(std::lround(height - static_cast<float>(blockHeight)));

  // One entry more than there are characters, for the caret after the last one. A line of -1 marks
  // positions on dropped lines, where Text::DrawGraphic draws no caret.
  result.caretX.assign(chars.size() + 1, 0);
  result.caretLine.assign(chars.size() + 1, -1);
  for (int li = 0; li < count; ++li) {
    const Broken& b = lines[static_cast<std::size_t>(li)];
    TextLine line{b.first, b.end, top + m.ascent + li * lineHeight, 0, b.width};
    if (column == 1) line.x = static_cast<int>(std::floor((width - static_cast<float>(b.width)) / 2));
    if (column == 2) line.x = static_cast<int>(std::lround(width - static_cast<float>(b.width)));
    result.width = std::max(result.width, b.width);
    // Every character up to the next line's start belongs to this line for the caret (the
    // spaces a wrap swallowed sit at its end).
    const int next = li + 1 < count ? lines[static_cast<std::size_t>(li + 1)].first : keptEnd;
    int pen = 0;
    // Set before the loop because an empty line has no characters to set it. It also replaces the
    // position the previous line stored for this index, so at a wrap the caret shows at the start
    // of the new line.
    result.caretX[static_cast<std::size_t>(b.first)] = line.x;
    result.caretLine[static_cast<std::size_t>(b.first)] = li;
    for (int k = b.first; k < next && k < static_cast<int>(chars.size()); ++k) {
      result.caretX[static_cast<std::size_t>(k)] = line.x + pen;
      result.caretLine[static_cast<std::size_t>(k)] = li;
      // The caret before a newline sits at the end of its line; the position after it belongs to
      // the next line, or stays at -1 if that line was dropped.
      if (chars[static_cast<std::size_t>(k)].codepoint == '\n') break;
      const int advance = m.Advance(k, k > b.first ? k - 1 : -1);
      if (k < b.end) {
        if (auto g = m.GlyphAt(k); g && g->bitmap)
          result.glyphs.push_back({g, line.x + pen + g->left, line.baseline - g->top,
                                   chars[static_cast<std::size_t>(k)].color, chars[static_cast<std::size_t>(k)].colored});
      }
      pen += advance;
      // Sets the position after this character as well, which gives the end of the text its caret.
      result.caretX[static_cast<std::size_t>(k) + 1] = line.x + pen;
      result.caretLine[static_cast<std::size_t>(k) + 1] = li;
    }
    result.lines.push_back(line);
  }
  return result;
}

}  // namespace skewers

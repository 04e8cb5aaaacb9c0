// TextLayout: how a text's characters are coloured, broken into lines and placed in its
// rectangle, in whole pixels of the size it is drawn at.
//
// Markup (when richText is on): <color=red>…</color>, with a colour name or "#RRGGBB",
// "#RRGGBBAA", "#RGB", "#RGBA" (quotes round the value are allowed); colours nest, and a markup
// colour replaces the text's colour, alpha included. Anything else in angle brackets — an
// unknown tag, a closing tag with nothing open, a colour that does not parse — is text.
// Names: aqua, black, blue, brown, cyan, darkblue, fuchsia, gray, green, grey, lightblue, lime,
// magenta, maroon, navy, olive, orange, purple, red, silver, teal, white, yellow (the web's
// values), compared without case.
//
// Lines: "\n" ends a line. With wrapping on, a line that would grow past the rectangle's width
// breaks at the last place it may — after a run of spaces (which are not drawn at the line's
// end), or between two CJK characters (ideographs, kana, hangul, full-width forms), but never
// before closing punctuation (，。！？、）」… and ,.!?;:)]}) or after opening punctuation
// (（「… and ([{) — and where there is no such place, before the character that does not fit.
// Every line holds at least one character. Lines are lineSpacing × the first face's line skip
// apart; with vertical truncation a line that does not fit whole below the top is dropped with
// all after it.
//
// Placement: the block of lines is aligned in the rectangle by `alignment` (upper, middle,
// lower × left, centre, right); positions are whole pixels from the rectangle's upper-left
// corner, y down, so that a text drawn on whole pixels is crisp. Best fit picks the largest
// size from minSize to maxSize (canvas units) at which every line fits.
//
// Supports: UTF-8 text (a byte sequence that is not UTF-8 reads as U+FFFD), the fallback chain
// of Font per character, caret positions for input fields. Does not support: <b>, <i>, <size>
// and other tags (shown as text), kerning (pens advance by whole advances, as SDL_ttf's own
// lines do), right-to-left scripts, shaping, hyphenation, justified lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"
#include "platform/ui/GlyphCache.h"

namespace skewers {

/// Where a text's lines sit in its rectangle.
enum class TextAnchor : std::int32_t {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};
/// Whether lines wrap at the rectangle's width (Wrap) or run past it (Overflow).
enum class HorizontalWrapMode : std::int32_t { Wrap = 0, Overflow = 1 };
/// Whether lines below the rectangle are dropped (Truncate) or drawn (Overflow).
enum class VerticalWrapMode : std::int32_t { Truncate = 0, Overflow = 1 };

/// What a text's look depends on, besides its characters and rectangle.
struct TextSettings {
  std::string font;  ///< family name; empty for the default faces
  int fontSize = 14;  ///< canvas units (pixels of a canvas at scale 1)
  float lineSpacing = 1;
  bool richText = true;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool bestFit = false;
  int minSize = 10;
  int maxSize = 40;
  bool operator==(const TextSettings&) const = default;
};

/// One character of a text after markup: its code point, the markup colour it has (when
/// `colored`; else it takes the text's colour when drawn), and where it came from in the UTF-8
/// source (byte offset), for carets.
struct StyledChar {
  std::uint32_t codepoint;
  Color color;
  bool colored;
  std::size_t sourceByte;
};

/// The characters of `text` with their markup colours (see the file comment). Markup is read
/// only when `richText` is set.
std::vector<StyledChar> ParseMarkup(std::string_view text, bool richText);
/// Reads a markup colour: a name or a hex form (see the file comment). False when it is neither.
bool ParseMarkupColor(std::string_view value, Color& out);
/// The code points of the UTF-8 text `text` (U+FFFD for bytes that are not UTF-8).
std::vector<std::uint32_t> DecodeUtf8(std::string_view text);
/// `codepoint` as UTF-8 appended to `out`.
void AppendUtf8(std::string& out, std::uint32_t codepoint);

/// A glyph placed by the layout: its bitmap's upper-left corner in pixels from the rectangle's
/// upper-left corner (y down), and its markup colour when it has one.
struct PlacedGlyph {
  std::shared_ptr<const Glyph> glyph;
  int x = 0;
  int y = 0;
  Color color;
  bool colored = false;
};

/// A laid-out line: the characters it holds ([first, end) of the styled characters), its
/// baseline and left edge (pixels from the rectangle's top and left) and its width.
struct TextLine {
  int first = 0;
  int end = 0;
  int baseline = 0;
  int x = 0;
  int width = 0;
};

struct TextLayoutResult {
  std::vector<PlacedGlyph> glyphs;
  std::vector<TextLine> lines;
  /// The pixel size the glyphs were drawn at, and the size in canvas units it stands for (best
  /// fit picks it).
  int pixelSize = 0;
  int fontSize = 0;
  /// Line height, ascent and descent (negative, below the baseline) of the first face, pixels.
  int lineHeight = 0;
  int ascent = 0;
  int descent = 0;
  /// Pen position before each character (pixels from the rectangle's left) and its line; one
  /// more entry for the position after the last character. Characters on dropped lines have
  /// line -1.
  std::vector<int> caretX;
  std::vector<int> caretLine;
  /// The width of the widest line and the height of all lines, in pixels.
  int width = 0;
  int height = 0;
};

/// Lays out `chars` in a rectangle of `width` × `height` pixels, the text's canvas units being
/// `scale` pixels each. Glyphs are taken from `cache` (rendered as needed).
TextLayoutResult LayoutText(const std::vector<StyledChar>& chars, const TextSettings& settings, float width,
                            float height, float scale, GlyphCache& cache);

}  // namespace skewers

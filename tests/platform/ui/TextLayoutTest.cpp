// Text without a window: markup and UTF-8 decoding, font lookup and fallback, line breaking,
// alignment, truncation and best fit, measured in the pixels of the faces actually installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/GlyphCache.h"
#include "platform/ui/TextLayout.h"
#include "support/Harness.h"

namespace skewers::testing {
namespace {

// Turns parsed characters back into UTF-8 without their colours, so a tag left in the result is
// one the parser took as text.
std::string Plain(const std::vector<StyledChar>& chars) {
  std::string s;
  for (const StyledChar& c : chars) AppendUtf8(s, c.codepoint);
  return s;
}

TEST(TextMarkupTest, ColourTagsColourTheirRunAndEverythingElseIsText) {
  struct Case {
    const char* text;
    const char* shown;
    const char* coloredRuns;  // one letter per shown character: r red, y yellow, w white, g the 50% green, - none
  };
  // An inner closing tag returns to the outer colour, so c is red again in "ryr-". A closing tag
  // with nothing open is shown as text, and so is the one after an unknown colour name, since its
  // opening tag never counted.
  const Case cases[] = {
      {"ab<color=red>cd</color>ef", "abcdef", "--rr--"},
      {"<color=#FFFF00>a</color><color=#fff>b</color>", "ab", "yw"},
      {"<color=\"red\">a</color>", "a", "r"},
      {"<COLOR=Red>a</COLOR>", "a", "r"},
      {"<color=red>a<color=yellow>b</color>c</color>d", "abcd", "ryr-"},
      {"<color=#00FF0080>a</color>", "a", "g"},
      {"a</color>b", "a</color>b", "----------"},
      {"<b>a</b>", "<b>a</b>", "--------"},
      {"<color=nocolour>a</color>", "<color=nocolour>a</color>", "-------------------------"},
      {"<color=red>unclosed", "unclosed", "rrrrrrrr"},
      {"1 < 2 > 0", "1 < 2 > 0", "---------"},
  };
  for (const Case& c : cases) {
    const std::vector<StyledChar> chars = ParseMarkup(c.text, true);
    EXPECT_EQ(Plain(chars), c.shown) << c.text;
    // Must stop the test on a mismatch: the loop below indexes coloredRuns by character and would
    // otherwise read past its end.
    ASSERT_EQ(chars.size(), std::string(c.coloredRuns).size()) << c.text;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const char want = c.coloredRuns[i];
      const Color k = chars[i].color;
      // Unmarked characters are checked by `colored` alone, so their colour value does not matter.
      // The last branch serves 'g': hex 80 is 128, hence an alpha of 128 / 255, compared with a
      // tolerance because it is a fraction.
      const bool ok = want == '-'   ? !chars[i].colored
                      : want == 'r' ? chars[i].colored && k == Color{1, 0, 0, 1}
                      : want == 'y' ? chars[i].colored && k == Color{1, 1, 0, 1}
                      : want == 'w' ? chars[i].colored && k == Color{1, 1, 1, 1}
                                    : chars[i].colored && k.g == 1 && std::abs(k.a - 128.0f / 255) < 1e-6f;
      EXPECT_TRUE(ok) << c.text << " at " << i;
    }
  }
  EXPECT_EQ(Plain(ParseMarkup("<color=red>a</color>", false)), "<color=red>a</color>") << "markup off";
}

TEST(TextMarkupTest, Utf8DecodesAndBadBytesBecomeReplacementCharacters) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::uint32_t> codepoints;
  };
  // Each bad byte yields one U+FFFD, so a cut sequence of two bytes gives two. In the lone
  // continuation case the literal is split in two because "\x80b" would read b as another hex
  // digit.
  const Case cases[] = {
      {"ASCII", "Hi", {'H', 'i'}},
      {"two, three and four bytes", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", {0xE9, 0x4E2D, 0x1F600}},
      {"a lone continuation byte", "a\x80" "b", {'a', 0xFFFD, 'b'}},
      {"a sequence cut short at the end", "a\xE4\xB8", {'a', 0xFFFD, 0xFFFD}},
      {"an overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
      {"a surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.codepoints) << c.what;
  // The opposite direction, with one code point for each encoded length from one to four bytes.
  std::string round;
  for (std::uint32_t cp : {0x41u, 0xE9u, 0x4E2Du, 0x1F600u}) AppendUtf8(round, cp);
  EXPECT_EQ(round, "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

// The engine fixture supplies the `log` whose messages these tests count.
class TextFontTest : public EngineTest {};

TEST_F(TextFontTest, LatinAndCjkCharactersFindTheirFacesThroughTheChain) {
  const std::vector<const Font*>& chain = Font::Chain("");
  ASSERT_GE(chain.size(), 2u) << "the default chain holds a Latin and a CJK face";
  EXPECT_EQ(chain[0]->family(), "DejaVu Sans");
  // For takes the first face in the chain that has the character, so A stays with the front face
  // and the ideograph passes on to a later one. Both families must be installed for this test to
  // hold.
  EXPECT_EQ(Font::For(chain, 'A')->family(), "DejaVu Sans");
  EXPECT_EQ(Font::For(chain, 0x4E2D)->family(), "WenQuanYi Micro Hei") << "中 is not in DejaVu Sans";
  EXPECT_TRUE(Font::For(chain, 0x4E2D)->Has(0x4E2D));
  const Font* named = Font::Find("wenquanyi micro hei");
  ASSERT_TRUE(named) << "families are found without regard to case";
  // Comparing pointers also shows that a face has one Font object, however it is looked up.
  EXPECT_EQ(Font::Chain("WenQuanYi Micro Hei").front(), named);
  EXPECT_EQ(Font::For(Font::Chain("WenQuanYi Micro Hei"), 'A'), named)
      << "the named face draws Latin too when it has it";
}

TEST_F(TextFontTest, AMissingFamilyIsLoggedOnceAndTheFallbackDraws) {
  EXPECT_EQ(Font::Find("No Such Family 7f3a"), nullptr);
  const auto& chain = Font::Chain("No Such Family 7f3a");
  ASSERT_FALSE(chain.empty());
  EXPECT_EQ(chain.front()->family(), "DejaVu Sans");
  // Asked again only to provoke a second message; the count over Find and both Chain calls must
  // still be 1.
  Font::Chain("No Such Family 7f3a");
  EXPECT_EQ(log.Count("Text: the font 'No Such Family 7f3a' is not installed; drawing with " + Font::DefaultNames() +
                      " instead"),
            1);
  // A family name is a value, never a fontconfig pattern of its own: ":" cannot add conditions.
  EXPECT_EQ(Font::Find("DejaVu Sans:weight=200"), nullptr);
}

TEST_F(TextFontTest, ACharacterNoFontHasIsLoggedOnceAndDrawnAsTheFirstFacesBox) {
  const std::vector<const Font*>& chain = Font::Chain("");
  const std::uint32_t unassigned = 0x10FFFD;  // a private-use code point no installed font draws
  EXPECT_EQ(Font::For(chain, unassigned), chain.front());
  // The repeat must give the same fallback face without logging again, which the count below
  // checks.
  EXPECT_EQ(Font::For(chain, unassigned), chain.front());
  EXPECT_EQ(log.Count("Text: no installed font has the character U+10FFFD; it is drawn as a box"), 1);
}

/// A layout of `text` at 20 canvas units and scale 1 in a `width` × `height` rectangle.
TextLayoutResult Lay(const std::string& text, float width, float height, TextSettings s = {}) {
  // A size of 14 is taken as one the caller left alone, so this helper cannot lay text out at 14.
  // Scale 1 makes canvas units and pixels the same, which lets tests compare the results with
  // plain numbers.
  if (s.fontSize == 14) s.fontSize = 20;
  return LayoutText(ParseMarkup(text, s.richText), s, width, height, 1, GlyphCache::Current());
}

// A line's `first` and `end` index parsed characters, not bytes, and `end` is one past the last.
// The text is parsed again with markup on to recover them, so `r` must come from a layout of the
// same text with markup on.
std::vector<std::string> LinesOf(const std::string& text, const TextLayoutResult& r) {
  const std::vector<StyledChar> chars = ParseMarkup(text, true);
  std::vector<std::string> out;
  for (const TextLine& l : r.lines) {
    std::string s;
    for (int i = l.first; i < l.end; ++i) AppendUtf8(s, chars[static_cast<std::size_t>(i)].codepoint);
    out.push_back(s);
  }
  return out;
}

class TextLayoutTest : public EngineTest {
 protected:
  /// The width of `text` on one line at 20 units.
  int WidthOf(const std::string& text) { return Lay(text, 1e6f, 1e6f).width; }
};

TEST_F(TextLayoutTest, LinesBreakAtSpacesBetweenCjkCharactersAndInsideWordsTooLong) {
  struct Case {
    const char* what;
    std::string text;
    // Measured from the font at run time rather than written as a number, so the cases do not
    // depend on glyph widths.
    std::string fitsOnOneLine;  // the rectangle is exactly this wide
    std::vector<std::string> lines;
  };
  // In the closing mark case three ideographs fit, but 。 would then start the second line, so the
  // 天 before it moves down too. In the opening mark case （ still fits on the first line, yet moves
  // down to stay with what it opens.
  const Case cases[] = {
      {"at the last space that fits", "one two three", "one two", {"one two", "three"}},
      {"spaces at a break are not drawn", "one    two", "one", {"one", "two"}},
      {"a word wider than the line breaks inside", "abcdefgh", "abcd", {"abcd", "efgh"}},
      {"between ideographs", "今天天气很好", "今天天", {"今天天", "气很好"}},
      {"never before a closing mark", "今天天。气", "今天天", {"今天", "天。气"}},
      {"never after an opening mark", "今天（天气", "今天（", {"今天", "（天气"}},
      {"a new line ends a line", "ab\ncd", "abcdefgh", {"ab", "cd"}},
      {"mixed Latin and CJK", "OK 好的", "OK 好", {"OK 好", "的"}},
  };
  for (const Case& c : cases) {
    // A line exactly as wide as the rectangle must still fit; the height of 1000 keeps truncation
    // from dropping lines.
    const float width = static_cast<float>(WidthOf(c.fitsOnOneLine));
    EXPECT_EQ(LinesOf(c.text, Lay(c.text, width, 1000)), c.lines) << c.what;
  }
  TextSettings overflow;
  overflow.horizontalOverflow = HorizontalWrapMode::Overflow;
  EXPECT_EQ(LinesOf("one two three", Lay("one two three", 10, 1000, overflow)),
            std::vector<std::string>{"one two three"})
      << "without wrapping a line runs past the rectangle";
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockOfLinesInTheRectangle) {
  // Measures the text first, so the expected places below follow from its real width and height.
  const TextLayoutResult one = Lay("ab", 200, 100);
  const int w = one.width, h = one.height;
  ASSERT_GT(w, 0);
  struct Case {
    TextAnchor anchor;
    int x, top;
  };
  // The free space is 200 - w across and 100 - h down: none of it goes before the text for left or
  // upper, half for centre or middle, all for right or lower. Halves are whole-number divisions,
  // so an odd pixel is dropped.
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0, 0},
      {TextAnchor::UpperCenter, (200 - w) / 2, 0},
      {TextAnchor::MiddleRight, 200 - w, (100 - h) / 2},
      {TextAnchor::LowerLeft, 0, 100 - h},
      {TextAnchor::LowerRight, 200 - w, 100 - h},
  };
  for (const Case& c : cases) {
    TextSettings s;
    s.alignment = c.anchor;
    const TextLayoutResult r = Lay("ab", 200, 100, s);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].x, c.x) << static_cast<int>(c.anchor);
    // Lines are placed by their baseline, counted down from the rectangle's top, so the ascent is
    // added to the block's top.
    EXPECT_EQ(r.lines[0].baseline, c.top + r.ascent) << static_cast<int>(c.anchor);
    EXPECT_EQ(r.caretX[0], c.x);
    // There is one caret place more than there are characters: "ab" has places 0, 1 and 2.
    EXPECT_EQ(r.caretX[2], c.x + w) << "the caret after the last character";
  }
}

TEST_F(TextLayoutTest, TruncationDropsLinesThatDoNotFitWholeAndOverflowKeepsThem) {
  const TextLayoutResult all = Lay("a\nb\nc", 100, 1000);
  ASSERT_EQ(all.lines.size(), 3u);
  // The first baseline is one ascent down and the second a line height further. The descent is
  // negative below the baseline, so subtracting it adds the room under the last line.
  const float twoLines = static_cast<float>(all.lineHeight + all.ascent - all.descent);
  EXPECT_EQ(Lay("a\nb\nc", 100, twoLines).lines.size(), 2u);
  const TextLayoutResult one = Lay("a\nb\nc", 100, twoLines - 2);
  EXPECT_EQ(one.lines.size(), 1u);
  EXPECT_EQ(one.caretLine, (std::vector<int>{0, 0, -1, -1, -1, -1})) << "the dropped lines' characters have no line";
  EXPECT_EQ(Lay("a\nb\nc", 100, 3).lines.size(), 0u) << "not even one line fits";
  TextSettings overflow;
  overflow.verticalOverflow = VerticalWrapMode::Overflow;
  EXPECT_EQ(Lay("a\nb\nc", 100, 3, overflow).lines.size(), 3u);
}

TEST_F(TextLayoutTest, BestFitTakesTheLargestSizeAtWhichEveryLineFits) {
  TextSettings s;
  s.bestFit = true;
  s.minSize = 8;
  s.maxSize = 60;
  // Without wrapping, the text can meet the width only by getting smaller, not by breaking at its
  // space.
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  const std::string text = "Best fit";
  const TextLayoutResult r = LayoutText(ParseMarkup(text, true), s, 120, 40, 1, GlyphCache::Current());
  // Strictly between the limits, so the size comes from the fit itself and not from minSize or
  // maxSize.
  ASSERT_GT(r.fontSize, 8);
  ASSERT_LT(r.fontSize, 60);
  EXPECT_LE(r.width, 120);
  EXPECT_LE(r.height, 40);
  // A plain layout one size up, with both overflows on so that its full width and height are
  // measured instead of being wrapped or cut.
  TextSettings bigger;
  bigger.fontSize = r.fontSize + 1;
  bigger.horizontalOverflow = HorizontalWrapMode::Overflow;
  bigger.verticalOverflow = VerticalWrapMode::Overflow;
  const TextLayoutResult next = LayoutText(ParseMarkup(text, true), bigger, 120, 40, 1, GlyphCache::Current());
  EXPECT_TRUE(next.width > 120 || next.height > 40) << "one size more no longer fits";
  EXPECT_EQ(LayoutText(ParseMarkup("x", true), s, 1000, 1000, 1, GlyphCache::Current()).fontSize, 60)
      << "a short text in a large rectangle takes the largest size";
  EXPECT_EQ(LayoutText(ParseMarkup("a long line of text", true), s, 5, 5, 1, GlyphCache::Current()).fontSize, 8)
      << "one that fits at no size takes the smallest";
}

TEST_F(TextLayoutTest, TheScaleSetsThePixelSizeAndEachGlyphIsRenderedOnce) {
  // The counts below are absolute, so the test needs a cache that has rendered nothing yet.
  GlyphCache& cache = GlyphCache::Current();
  TextSettings s;
  s.fontSize = 20;
  const auto chars = ParseMarkup("aaa bbb", true);
  const TextLayoutResult r1 = LayoutText(chars, s, 1000, 1000, 1, cache);
  EXPECT_EQ(r1.pixelSize, 20);
  EXPECT_EQ(cache.rendered(), 2u) << "'a' and 'b' once each; the space has no bitmap to render";
  const TextLayoutResult r2 = LayoutText(chars, s, 1000, 1000, 2, cache);
  EXPECT_EQ(r2.pixelSize, 40) << "twice the scale, twice the pixels";
  // Glyphs are kept by pixel size, so a and b at 40 pixels are new bitmaps beside those at 20.
  EXPECT_EQ(cache.rendered(), 4u);
  // Widths are whole pixels and each size rounds for itself, so doubling is only approximate.
  EXPECT_NEAR(r2.width, 2 * r1.width, 3);
  LayoutText(chars, s, 1000, 1000, 1, cache);
  EXPECT_EQ(cache.rendered(), 4u) << "nothing rendered again";
  EXPECT_GT(cache.bitmapBytes(), 0u);
}

TEST_F(TextLayoutTest, OverItsBudgetTheCacheLetsGoOfGlyphsNoTextHoldsThatWereNotUsedLately) {
  GlyphCache& cache = GlyphCache::Current();
  cache.SetBudget(1);  // every bitmap is over it
  TextSettings s;
  s.fontSize = 30;
  // Keeping the result is what holds A and B in the cache; the next call's result is dropped,
  // leaving C and D unheld.
  TextLayoutResult held = LayoutText(ParseMarkup("AB", true), s, 1000, 1000, 1, cache);
  LayoutText(ParseMarkup("CD", true), s, 1000, 1000, 1, cache);  // dropped at once: nobody holds C, D
  ASSERT_EQ(cache.glyphCount(), 4u);
  const std::size_t before = cache.bitmapBytes();
  // Being over budget is not enough for a glyph to go: two frames after their last use, even the
  // unheld ones must survive Trim.
  RunFrames(2);
  cache.Trim();
  EXPECT_EQ(cache.glyphCount(), 4u) << "recently used glyphs stay, held or not";
  // Now all four glyphs are long unused, so being held is the only difference between them.
  RunFrames(301);
  cache.Trim();
  EXPECT_EQ(cache.glyphCount(), 2u) << "C and D go; A and B are held by a layout";
  EXPECT_LT(cache.bitmapBytes(), before);
  // Assigning an empty result releases A and B. One frame is enough this time, because holding
  // glyphs did not renew their last use.
  held = {};
  RunFrames(1);
  cache.Trim();
  EXPECT_EQ(cache.glyphCount(), 0u);
  EXPECT_EQ(cache.bitmapBytes(), 0u);
  LayoutText(ParseMarkup("A", true), s, 1000, 1000, 1, cache);
  // The count of renderings does not fall when glyphs are trimmed: four before, and A once more
  // makes five.
  EXPECT_EQ(cache.rendered(), 5u) << "a glyph let go is rendered again when asked for";
}

}  // namespace
}  // namespace skewers::testing

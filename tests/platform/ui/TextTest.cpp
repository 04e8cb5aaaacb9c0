// Text drawn headless, checked by the pixels it inks: glyphs exactly where SDL_ttf itself puts
// them, blocks where their rectangle and alignment put them, colour markup, Chinese with
// English, the display's pixel density, world-space text through the camera.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "UITestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Font.h"
#include "platform/ui/GlyphCache.h"
#include "platform/ui/Text.h"

namespace skewers::testing {
namespace {

/// The smallest box (SDL pixels, y down, inclusive) of pixels brighter than `threshold` in any
/// channel; empty (x0 > x1) when there is none.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0; }
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
};
Box InkBox(const SDL_Surface& s, int threshold = 100, int fromX = 0, int toX = 1 << 30) {
  Box b;
  for (int y = 0; y < s.h; ++y)
    for (int x = std::max(0, fromX); x < std::min(s.w, toX); ++x) {
      const Rgba c = PixelAt(s, x, y);
      if (std::max({c.r, c.g, c.b}) > threshold) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
      }
    }
  return b;
}

class TextTest : public UITest {
 protected:
  /// A white text in a rectangle whose lower-left corner is at (x, y) of the canvas.
  Text& AddText(const std::string& text, float x, float y, float w, float h, int size = 24) {
    RectTransform& rt = AddElement(canvas->gameObject(), "Text", {0, 0}, {0, 0}, {w, h}, {x + w / 2, y + h / 2});
    Text& t = rt.gameObject().AddComponent<Text>();
    t.SetText(text);
    t.SetFontSize(size);
    return t;
  }
  SDL_Surface& Drawn() {
    RunFrames(1);
    At(0, 0);
    return *pixels;
  }
};

TEST_F(TextTest, GlyphsLandWhereSdlTtfItselfDrawsTheSameLine) {
  const Font* face = Font::Find("DejaVu Sans");
  ASSERT_TRUE(face);
  // Digits and letters, "To" among them, which an old kerning table would pull together.
  AddText("0123 Top Wave", 10, 300, 190, 90).SetFont("DejaVu Sans");  // upper-left corner at SDL pixel (10, 10)
  SDL_Surface& frame = Drawn();
  SurfacePtr reference(TTF_RenderUTF8_Blended(face->At(24), "0123 Top Wave", SDL_Color{255, 255, 255, 255}));
  ASSERT_TRUE(reference);
  int worst = 0, inked = 0;
  for (int y = 0; y < reference->h; ++y)
    for (int x = 0; x < reference->w; ++x) {
      const int want = PixelAt(*reference, x, y).a;  // white over black shows the coverage
      const int got = PixelAt(frame, 10 + x, 10 + y).r;
      worst = std::max(worst, std::abs(want - got));
      inked += want > 128;
    }
  EXPECT_GT(inked, 200) << "the reference line has ink";
  EXPECT_LE(worst, 2) << "every pixel as SDL_ttf draws it";
}

TEST_F(TextTest, AlignmentPutsTheInkWhereTheRectangleSays) {
  // A 160 × 100 rectangle from canvas (20, 100): SDL pixels x 20..180, y 200..300.
  struct Case {
    TextAnchor anchor;
    const char* what;
  };
  const Case cases[] = {{TextAnchor::UpperLeft, "upper left"},    {TextAnchor::MiddleCenter, "centre"},
                        {TextAnchor::LowerRight, "lower right"}, {TextAnchor::UpperRight, "upper right"},
                        {TextAnchor::LowerLeft, "lower left"}};
  Text& text = AddText("HHH", 20, 100, 160, 100);
  for (const Case& c : cases) {
    text.SetAlignment(c.anchor);
    const Box ink = InkBox(Drawn());
    ASSERT_FALSE(ink.empty()) << c.what;
    const int column = static_cast<int>(c.anchor) % 3, row = static_cast<int>(c.anchor) / 3;
    // 'H' stands on the baseline and reaches its cap height; its side bearings are 2 or 3 px.
    if (column == 0) {
      EXPECT_NEAR(ink.x0, 20 + 3, 2) << c.what;
    }
    if (column == 1) {
      EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, 100, 2) << c.what;
    }
    if (column == 2) {
      EXPECT_NEAR(ink.x1, 180 - 3, 2) << c.what;
    }
    const TextLayoutResult& layout = text.Layout();
    const int baseline = 200 + layout.lines[0].baseline;
    EXPECT_EQ(ink.y1, baseline - 1) << c.what << ": the ink stands on the baseline";
    if (row == 0) {
      EXPECT_EQ(layout.lines[0].baseline, layout.ascent) << c.what;
    }
    if (row == 2) {
      EXPECT_EQ(layout.lines[0].baseline, 100 + layout.descent) << c.what;
    }
  }
}

TEST_F(TextTest, AColourRunDrawsInItsColourAndTheRestInTheTextsColour) {
  Text& text = AddText("<color=red>MMM</color>MMM", 10, 300, 190, 90, 30);
  text.SetColor({0, 1, 0, 1});
  SDL_Surface& frame = Drawn();
  const Box ink = InkBox(frame);
  ASSERT_FALSE(ink.empty());
  const int middle = (ink.x0 + ink.x1) / 2;
  int red = 0, green = 0, mixed = 0;
  for (int y = ink.y0; y <= ink.y1; ++y)
    for (int x = ink.x0; x <= ink.x1; ++x) {
      const Rgba c = PixelAt(frame, x, y);
      if (c.r < 200 && c.g < 200) continue;
      if (x < middle && c.r >= 200 && c.g < 30) ++red;
      else if (x > middle && c.g >= 200 && c.r < 30) ++green;
      else ++mixed;
    }
  EXPECT_GT(red, 100) << "the first three letters are red";
  EXPECT_GT(green, 100) << "the last three take the text's green";
  EXPECT_EQ(mixed, 0) << "no red on the right, no green on the left";
}

TEST_F(TextTest, ChineseAndEnglishDrawSideBySideFromTheirOwnFaces) {
  Text& text = AddText("Hi 中文", 10, 300, 190, 90, 30);
  SDL_Surface& frame = Drawn();
  const TextLayoutResult& layout = text.Layout();
  ASSERT_EQ(layout.glyphs.size(), 4u) << "H, i, 中, 文";
  for (const PlacedGlyph& g : layout.glyphs) {
    const Box ink = InkBox(frame, 100, 10 + g.x, 10 + g.x + g.glyph->width);
    EXPECT_FALSE(ink.empty()) << "ink where the glyph at x " << g.x << " is placed";
  }
  const int hanWidth = layout.glyphs[2].glyph->width;
  EXPECT_GT(hanWidth, layout.glyphs[0].glyph->width) << "中 is a full-width ideograph, not a narrow box";
  const Box han = InkBox(frame, 100, 10 + layout.glyphs[2].x, 10 + layout.glyphs[3].x + layout.glyphs[3].glyph->width);
  EXPECT_GT(han.height(), 20) << "the ideographs stand nearly a full em high";
}

TEST_F(TextTest, TextIsRenderedAtTheDisplaysPixelDensity) {
  Text& text = AddText("H", 10, 50, 80, 90, 20);  // on screen at either density
  const int singleHeight = InkBox(Drawn()).height();
  EXPECT_EQ(text.Layout().pixelSize, 20);
  Screen::SetSize(kWidth, kHeight, 2);  // a doubled display: a canvas unit is two pixels
  const Box ink = InkBox(Drawn());
  EXPECT_EQ(text.Layout().pixelSize, 40) << "glyphs rendered for the real pixels, not scaled up";
  EXPECT_NEAR(ink.height(), 2 * singleHeight, 2);
  Screen::SetSize(kWidth, kHeight, 1);
}

TEST_F(TextTest, AWorldSpaceTextIsDrawnThroughTheCameraAtTheCamerasPixels) {
  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 0, -10});
  Camera& camera = cam.AddComponent<Camera>();
  camera.SetOrthographicSize(2);  // 100 pixels per unit
  camera.SetBackgroundColor({0, 0, 0, 1});
  canvas->SetRenderMode(RenderMode::WorldSpace);
  canvas->SetWorldCamera(&camera);
  canvas->rectTransform().SetSizeDelta({100, 60});
  canvas->transform().SetLocalScale({0.01f, 0.01f, 1});  // 1 × 0.6 units round the origin
  RectTransform& rt = AddElement(canvas->gameObject(), "Label", {0, 0}, {1, 1}, {0, 0});
  Text& label = rt.gameObject().AddComponent<Text>();
  label.SetText("0/4");
  label.SetFontSize(40);
  label.SetAlignment(TextAnchor::MiddleCenter);
  const Box ink = InkBox(Drawn());
  EXPECT_EQ(label.Layout().pixelSize, 40) << "40 canvas units at 0.01 units each, 100 pixels a unit";
  ASSERT_FALSE(ink.empty());
  EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, 100, 2) << "centred on world x 0 (pixel 100)";
  EXPECT_GT(ink.height(), 20);
  EXPECT_LT(ink.height(), 45);
}

TEST_F(TextTest, DrawingAgainRendersNoGlyphAgainAndAChangedTextRendersOnlyWhatIsNew) {
  Text& text = AddText("abab", 10, 300, 190, 90);
  RunFrames(3);
  GlyphCache& cache = GlyphCache::Current();
  EXPECT_EQ(cache.rendered(), 2u);
  text.SetText("abc");
  RunFrames(2);
  EXPECT_EQ(cache.rendered(), 3u);
  EXPECT_EQ(cache.glyphCount(), 3u);
}

}  // namespace
}  // namespace skewers::testing

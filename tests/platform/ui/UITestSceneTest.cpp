// The toolkit's test window (assets/scenes/UITest.json) drawn headless at 540×960 and checked
// the way a player would look at it: text where its rectangle and alignment put it, Chinese and
// English side by side, the red run red and nothing else red, a wrapped paragraph, the progress
// bar and slider at their values, and taps reaching only the topmost of two overlapping buttons.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "UITestSupport.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Text.h"
#include "support/HeadlessWindow.h"
#include "support/TempDir.h"
#include "support/Pointer.h"

namespace skewers::testing {
namespace {

/// A screen rectangle in SDL pixels (y down), inclusive of x0, y0, exclusive of x1, y1.
struct PixelRect {
  // With the far edges exclusive, x1 - x0 is the width and neighbouring rectangles share an edge
  // value.
  int x0, y0, x1, y1;
};

class UITestSceneTest : public EngineTest {
 protected:
  static constexpr int kWidth = 540, kHeight = 960;

  UITestSceneTest() {
    window = OpenHeadlessWindow(kWidth, kHeight);
  }
  // Runs before the base class is torn down, so the window closes while the engine's fixture still
  // exists.
  ~UITestSceneTest() override { window.reset(); }

  void SetUp() override {
    ASSERT_TRUE(window);
    // A fatal failure in SetUp keeps the test body from running, so the tests can take the scene
    // as loaded.
    ASSERT_NE(SceneLoader::LoadScene("scenes/UITest"), nullptr);
    RunFrames(2);
    Draw();
  }
  void Draw() {
    RunFrames(1);
    frame = window->ReadPixels();
    // Returns from Draw alone: a caller goes on after a failed read, with the failure recorded.
    ASSERT_TRUE(frame);
  }

  /// The object at `path` ("Canvas/Panel/Title": a root's name, then names below it).
  GameObject& Find(const std::string& path) {
    // "Canvas/Panel/Title" splits into the root "Canvas" and the rest "Panel/Title"; a path
    // without a slash means the root itself. If a root of that name lacks the rest, the search
    // goes on to the next root.
    const std::size_t slash = path.find('/');
    const std::string root = path.substr(0, slash), rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    for (Scene* s : engine->LoadedScenes())
      for (auto& r : s->roots()) {
        if (r->name() != root) continue;
        if (rest.empty()) return *r;
        if (Transform* t = r->transform().Find(rest)) return t->gameObject();
      }
    // A reference has no null to return, so a missing object ends the test by exception.
    throw std::runtime_error("the test window has no " + path);
  }
  Text& TextAt(const std::string& path) { return *Find(path).GetComponent<Text>(); }

  /// The screen rectangle of an element.
  PixelRect RectOf(const std::string& path) {
    Vector3 c[4];
    Find(path).GetComponent<RectTransform>()->GetWorldCorners(c);
    // Corner 0 is the lower left and corner 2 the upper right, with y up. Flipping y makes the
    // upper corner the smaller value: on 960 rows, corners at y 800 and 900 become y0 60 and y1
    // 160. World units are taken as screen pixels.
    return {static_cast<int>(std::lround(c[0].x)), static_cast<int>(std::lround(kHeight - c[2].y)),
            static_cast<int>(std::lround(c[2].x)), static_cast<int>(std::lround(kHeight - c[0].y))};
  }

  Rgba Pixel(int x, int y) const { return PixelAt(*frame, x, y); }

  /// The box of pixels in `r` darker than the panel by `darker` in every channel, or with a
  /// channel far from the panel's: the ink of text drawn on the cream panel.
  PixelRect Ink(PixelRect r) const {
    // Starts inside out, and stays so when no pixel is ink. Callers therefore test x0 < x1 before
    // they trust the box.
    PixelRect b{1 << 30, 1 << 30, -1, -1};
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x)
        if (IsInk(Pixel(x, y))) {
          b.x0 = std::min(b.x0, x);
          b.y0 = std::min(b.y0, y);
          // One past the last ink pixel, to keep the far edges exclusive.
          b.x1 = std::max(b.x1, x + 1);
          b.y1 = std::max(b.y1, y + 1);
        }
    return b;
  }
  static bool IsInk(const Rgba& c) {
    const Rgba panel{246, 240, 230};
    // The differences are summed over the channels, lighter or darker alike: 50 off in each makes
    // 150 and is ink, 40 in each makes exactly 120 and is not. Faint smoothed edges of letters
    // thus drop out of the box.
    return std::abs(c.r - panel.r) + std::abs(c.g - panel.g) + std::abs(c.b - panel.b) > 120;
  }
  static bool IsRed(const Rgba& c) { return c.r > 200 && c.g < 90 && c.b < 90; }

  /// Sends a press and release at SDL pixel (x, y) and draws the next frame.
  void Tap(int x, int y) {
    // The click is only queued here; the frame that Draw runs handles it, and the pixels read
    // afterwards show the result.
    PushClick(x, y);
    Draw();
  }

  std::unique_ptr<Window> window;
  // A copy of the last drawn frame. Pixel and Ink read this and not the live window, so a change
  // shows up only after Draw.
  SurfacePtr frame;
};

TEST_F(UITestSceneTest, TextSitsWhereItsRectangleAndAlignmentPutIt) {
  const PixelRect title = RectOf("Canvas/Panel/Title");
  const PixelRect ink = Ink(title);
  ASSERT_LT(ink.x0, ink.x1) << "the title has ink";
  EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, (title.x0 + title.x1) / 2.0, 3) << "centred across";
  EXPECT_NEAR((ink.y0 + ink.y1) / 2.0, (title.y0 + title.y1) / 2.0, 5) << "and down";

  const PixelRect paragraph = RectOf("Canvas/Panel/Paragraph");
  const PixelRect pInk = Ink(paragraph);
  EXPECT_NEAR(pInk.x0, paragraph.x0, 3) << "upper left: the first letters start at the left edge";
  EXPECT_LT(pInk.y0 - paragraph.y0, 8) << "and the first line at the top";
  EXPECT_LE(pInk.x1, paragraph.x1) << "wrapped inside its width";

  const PixelRect timer = RectOf("Canvas/Panel/Timer");
  const PixelRect tInk = Ink(timer);
  EXPECT_NEAR(tInk.x0, timer.x0, 4) << "middle left";
  EXPECT_NEAR((tInk.y0 + tInk.y1) / 2.0, (timer.y0 + timer.y1) / 2.0, 6);
  // Nothing of these texts strays outside its rectangle.
  for (const char* path : {"Canvas/Panel/Title", "Canvas/Panel/Paragraph", "Canvas/Panel/Timer"}) {
    const PixelRect r = RectOf(path);
    // Looks 12 pixels beyond the rectangle to catch stray ink, then allows one pixel of spill.
    // Other ink within that margin would fail the check too, so neighbours in the scene must keep
    // their distance.
    const PixelRect grown{r.x0 - 12, r.y0 - 12, r.x1 + 12, r.y1 + 12};
    const PixelRect all = Ink(grown);
    EXPECT_TRUE(all.x0 >= r.x0 - 1 && all.x1 <= r.x1 + 1 && all.y0 >= r.y0 - 1 && all.y1 <= r.y1 + 1) << path;
  }
}

TEST_F(UITestSceneTest, ChineseAndEnglishAreBothDrawnAndTheParagraphWraps) {
  Text& title = TextAt("Canvas/Panel/Title");
  const PixelRect r = RectOf("Canvas/Panel/Title");
  const TextLayoutResult& layout = title.Layout();
  ASSERT_EQ(layout.glyphs.size(), 10u) << "设, 置 and the eight letters of Settings";
  for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
    const PlacedGlyph& g = layout.glyphs[i];
    // Glyph positions count from the upper-left corner of the text's rectangle, so adding that
    // corner gives screen pixels.
    const PixelRect box{r.x0 + g.x, r.y0 + g.y, r.x0 + g.x + g.glyph->width, r.y0 + g.y + g.glyph->height};
    const PixelRect ink = Ink(box);
    EXPECT_LT(ink.x0, ink.x1) << "glyph " << i << " has ink where it is placed";
  }
  EXPECT_GT(layout.glyphs[0].glyph->width, 30) << "设 is a full-width ideograph at 40 units";

  Text& paragraph = TextAt("Canvas/Panel/Paragraph");
  EXPECT_GE(paragraph.Layout().lines.size(), 4u) << "English, Chinese and the red run over several lines";
  const PixelRect p = Ink(RectOf("Canvas/Panel/Paragraph"));
  // One line height less than the four lines asked for above, since ink need not reach the top of
  // the first line or the bottom of the last.
  EXPECT_GE(p.y1 - p.y0, 3 * paragraph.Layout().lineHeight) << "ink on every line";
}

TEST_F(UITestSceneTest, TheColourMarkupIsRedWhereItSaysAndNowhereElse) {
  for (const char* path : {"Canvas/Panel/Timer", "Canvas/Panel/Paragraph"}) {
    Text& text = TextAt(path);
    const PixelRect r = RectOf(path);
    int redGlyphs = 0, plainGlyphs = 0;
    for (const PlacedGlyph& g : text.Layout().glyphs) {
      // Counted per glyph box, so a failure points to a wrongly coloured letter and not just to
      // red somewhere in the text.
      int red = 0, ink = 0;
      for (int y = r.y0 + g.y; y < r.y0 + g.y + g.glyph->height; ++y)
        for (int x = r.x0 + g.x; x < r.x0 + g.x + g.glyph->width; ++x) {
          const Rgba c = Pixel(x, y);
          red += IsRed(c);
          ink += IsInk(c);
        }
      if (g.colored) {
        ++redGlyphs;
        EXPECT_GT(red, 0) << path << ": a glyph of the red run is red";
      } else {
        ++plainGlyphs;
        EXPECT_EQ(red, 0) << path << ": a glyph outside the run has no red";
        // Without this, a glyph that was not drawn at all would pass as having no red.
        EXPECT_GT(ink, 0) << path;
      }
    }
    // Makes sure both branches above were really taken: markup that was ignored would leave no
    // coloured glyph to check.
    EXPECT_GT(redGlyphs, 3) << path;
    EXPECT_GT(plainGlyphs, 3) << path;
  }
}

TEST_F(UITestSceneTest, TheProgressBarAndTheSliderShowTheirValues) {
  const PixelRect bar = RectOf("Canvas/Panel/Progress");
  const int midY = (bar.y0 + bar.y1) / 2;
  // Turns a share of the bar into a pixel column, rounding down. In a bar from x 100 to 400, 0.59
  // gives 277 and 0.61 gives 283, one on each side of the 60% edge at 280.
  const auto at = [&](double share) { return bar.x0 + static_cast<int>((bar.x1 - bar.x0) * share); };
  EXPECT_TRUE(Pixel(at(0.3), midY).Near({93, 174, 91}, 2)) << "filled: " << Pixel(at(0.3), midY);
  EXPECT_TRUE(Pixel(at(0.59), midY).Near({93, 174, 91}, 2)) << "up to 60%";
  EXPECT_TRUE(Pixel(at(0.61), midY).Near({217, 206, 190}, 2)) << "the track after: " << Pixel(at(0.61), midY);

  const PixelRect handle = RectOf("Canvas/Panel/Slider/HandleArea/Handle");
  const PixelRect area = RectOf("Canvas/Panel/Slider/HandleArea");
  // The share is measured along the handle's area, not the whole slider, and compared with the
  // handle's centre.
  EXPECT_NEAR((handle.x0 + handle.x1) / 2.0, area.x0 + 0.3 * (area.x1 - area.x0), 1) << "the handle at 30%";
  EXPECT_TRUE(Pixel((handle.x0 + handle.x1) / 2, (handle.y0 + handle.y1) / 2).Near({47, 90, 168}, 2));
}

TEST_F(UITestSceneTest, ATapReachesOnlyTheTopmostOfTwoOverlappingButtons) {
  Text& status = TextAt("Canvas/Panel/Status");
  // Pins the starting text, so the later texts can only come from the taps.
  EXPECT_EQ(status.text(), "未点击 Nothing tapped");
  const PixelRect bottom = RectOf("Canvas/Panel/BottomButton"), top = RectOf("Canvas/Panel/TopButton");
  ASSERT_LT(top.x0, bottom.x1) << "the buttons overlap";
  // Halfway between the top button's left edge and the bottom one's right edge, and likewise
  // between its upper edge and the other's lower edge. This hits both buttons as long as TopButton
  // lies to the right of and below BottomButton.
  const int overlapX = (top.x0 + bottom.x1) / 2, overlapY = (top.y0 + bottom.y1) / 2;
  EXPECT_TRUE(Pixel(overlapX, overlapY).Near({208, 112, 74}, 2)) << "the top button is drawn over the other";
  Tap(overlapX, overlapY);
  EXPECT_EQ(status.text(), "上面 Top");
  // Near the upper-left corner of the lower button, away from the overlap. It shows that this
  // button does react when nothing covers it.
  Tap(bottom.x0 + 20, bottom.y0 + 10);
  EXPECT_EQ(status.text(), "下面 Bottom");
  const PixelRect statusInk = Ink(RectOf("Canvas/Panel/Status"));
  EXPECT_LT(statusInk.x0, statusInk.x1) << "the new status is drawn";
}

TEST_F(UITestSceneTest, TheScreenshotFileHoldsTheFrameAsDrawn) {
  TempDir dir("ui-shot");
  const std::string file = (dir.path() / "window.png").string();
  // No frame runs between SetUp's Draw and this call, so the file and the stored frame must show
  // the same picture.
  ASSERT_TRUE(window->SaveScreenshot(file));
  SurfacePtr loaded(IMG_Load(file.c_str()));
  ASSERT_TRUE(loaded);
  // The sizes are settled first, because the loop reads both pictures at the same coordinates.
  ASSERT_EQ(loaded->w, kWidth);
  ASSERT_EQ(loaded->h, kHeight);
  // A sparse grid of 26 rows by 19 columns, 494 pixels in all. The tolerance is 0 because PNG is
  // lossless.
  for (int y = 0; y < kHeight; y += 37)
    for (int x = 0; x < kWidth; x += 29) ASSERT_TRUE(PixelAt(*loaded, x, y).Near(Pixel(x, y), 0)) << x << "," << y;
}

}  // namespace
}  // namespace skewers::testing

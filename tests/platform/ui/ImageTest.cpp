// Images drawn by their canvas, headless, checked by sampling pixels: placement, draw order,
// the image types (simple, sliced, tiled, filled), canvas groups' alpha, stacking of canvases
// and world-space canvases seen through the camera.
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"

namespace skewers::testing {
namespace {

using ImageTest = UITest;

// Components run from 0 to 1 here, while sampled pixels are compared on a 0 to 255 scale with
// kRed, kGreen and kBlue, so each hue needs a constant of both kinds.
constexpr Color kRedC{1, 0, 0, 1}, kGreenC{0, 1, 0, 1}, kBlueC{0, 0, 1, 1};

// Positions count from the canvas's lower-left corner with y upward. Red and green overlap in
// 70..120 × 90..140, and the blue child, offset from green's corner rather than the canvas's,
// covers 80..100 × 100..120.
TEST_F(ImageTest, ABoxCoversItsRectangleAndLaterSiblingsAndChildrenDrawOnTop) {
  AddBox("Red", 20, 40, 100, 100, kRedC);                  // 20..120 × 40..140
  Image& green = AddBox("Green", 70, 90, 100, 100, kGreenC);  // over the red one's upper-right
  AddBox(green.gameObject(), "Blue child", 10, 10, 20, 20, kBlueC);  // 10 units into the green box
  RunFrames(1);
  EXPECT_TRUE(At(25, 45).Near(kRed)) << At(25, 45);
  // One pixel inside red's upper-right corner, so both boxes cover it and only the draw order
  // decides its colour.
  EXPECT_TRUE(At(119, 139).Near(kGreen)) << "the later sibling on top: " << At(119, 139);
  EXPECT_TRUE(At(165, 185).Near(kGreen));
  EXPECT_TRUE(At(90, 110).Near(kBlue)) << "the child over its parent: " << At(90, 110);
  EXPECT_TRUE(At(15, 45).Near(kBlack)) << "left of the red box";
  EXPECT_TRUE(At(25, 145).Near(kBlack)) << "above the red box";
}

// The two switches sit at different levels: one turns off the whole object, the other only its
// Image. The boxes are apart, so each sample tests one switch.
TEST_F(ImageTest, InactiveObjectsAndDisabledImagesDrawNothing) {
  Image& red = AddBox("Red", 0, 0, 50, 50, kRedC);
  Image& green = AddBox("Green", 100, 0, 50, 50, kGreenC);
  red.gameObject().SetActive(false);
  green.SetEnabled(false);
  RunFrames(1);
  EXPECT_TRUE(At(25, 25).Near(kBlack));
  EXPECT_TRUE(At(125, 25).Near(kBlack));
}

TEST_F(ImageTest, AFilledImageShowsItsShareFromItsOrigin) {
  struct Case {
    const char* what;
    FillMethod method;
    // What the number means depends on the method: 0 is left or bottom and 1 right or top for the
    // linear fills, while the radial cases start from the bottom at 0 and from the top at 2.
    int origin;
    // Matters to the radial cases; the linear ones pass true merely to fill the field.
    bool clockwise;
    float amount;
    int inX, inY, outX, outY;  // one pixel shown, one not (the box is 0..100 × 0..100)
  };
  // Linear samples lie 5 pixels either side of the cut: 30% from the left shows 0..30, so 25 is
  // red and 35 black; 60% from the top shows 40..100, so 45 is red and 35 black. Radial samples
  // are the middles of quadrants: three quarters clockwise from the bottom pass lower-left,
  // upper-left and upper-right, leaving the lower-right.
  const Case cases[] = {
      {"left 30%", FillMethod::Horizontal, 0, true, 0.3f, 25, 50, 35, 50},
      {"right 30%", FillMethod::Horizontal, 1, true, 0.3f, 75, 50, 65, 50},
      {"bottom 60%", FillMethod::Vertical, 0, true, 0.6f, 50, 55, 50, 65},
      {"top 60%", FillMethod::Vertical, 1, true, 0.6f, 50, 45, 50, 35},
      {"a quarter clockwise from the top: upper-right", FillMethod::Radial360, 2, true, 0.25f, 75, 75, 25, 75},
      {"a quarter counter-clockwise from the top: upper-left", FillMethod::Radial360, 2, false, 0.25f, 25, 75, 75, 75},
      {"three quarters clockwise from the bottom: all but the lower-right", FillMethod::Radial360, 0, true, 0.75f,
       75, 75, 75, 25},
      {"nothing", FillMethod::Horizontal, 0, true, 0, -1, -1, 5, 50},
  };
  Image& box = AddBox("Bar", 0, 0, 100, 100, kRedC);
  box.SetType(ImageType::Filled);
  // One image serves all the cases, so each pass sets all four fill properties and nothing carries
  // over from the case before. The frame must run before sampling, or the pixels would still show
  // the previous fill.
  for (const Case& c : cases) {
    box.SetFillMethod(c.method);
    box.SetFillOrigin(c.origin);
    box.SetFillClockwise(c.clockwise);
    box.SetFillAmount(c.amount);
    RunFrames(1);
    // An amount of 0 shows no pixel at all; its -1 coordinates skip this half of the check.
    if (c.inX >= 0) {
      EXPECT_TRUE(At(c.inX, c.inY).Near(kRed)) << c.what << ": " << At(c.inX, c.inY);
    }
    EXPECT_TRUE(At(c.outX, c.outY).Near(kBlack)) << c.what << ": " << At(c.outX, c.outY);
  }
}

TEST_F(ImageTest, ASlicedImageKeepsItsCornersAndATiledOneRepeats) {
  // 30×30: a red 10-pixel frame round a blue middle; its border is 10 on every side.
  SpriteSettings settings;
  settings.borderLeft = settings.borderRight = settings.borderTop = settings.borderBottom = 10;
  auto frame = MakeSprite(30, 30, [](int x, int y) { return (x < 10 || x >= 20 || y < 10 || y >= 20) ? kRed : kBlue; },
                          settings);
  // White leaves the sprite's own red and blue unchanged, so the samples tell border from middle.
  Image& sliced = AddBox("Sliced", 0, 0, 150, 90, Color{1, 1, 1, 1});
  sliced.SetSprite(frame);
  sliced.SetType(ImageType::Sliced);
  RunFrames(1);
  EXPECT_TRUE(At(5, 45).Near(kRed)) << "the left border keeps 10 units";
  // (Linear filtering blends the border into the stretched middle for a few pixels at the seams.)
  EXPECT_TRUE(At(20, 45).Near(kBlue)) << "the middle stretches from 10 on: " << At(20, 45);
  // Across the 150 units the left border takes 0..10, the middle 10..140 and the right border
  // 140..150. Upward, the top border takes 80..90 of the 90 units.
  EXPECT_TRUE(At(129, 45).Near(kBlue)) << "to 140: " << At(129, 45);
  EXPECT_TRUE(At(145, 45).Near(kRed));
  EXPECT_TRUE(At(75, 85).Near(kRed)) << "the top border";

  // Tiles keep the sprite's 30 units, frame included: the second one starts at x = 30, its left
  // border covers 30..40 and its blue middle 40..50.
  sliced.SetType(ImageType::Tiled);
  RunFrames(1);
  EXPECT_TRUE(At(15, 15).Near(kBlue)) << "the first tile's middle";
  EXPECT_TRUE(At(45, 15).Near(kBlue)) << "the second tile's middle: " << At(45, 15);
  EXPECT_TRUE(At(35, 15).Near(kRed)) << "the second tile's left border";
  EXPECT_TRUE(At(145, 85).Near(kRed)) << "the last tile, cut";
}

TEST_F(ImageTest, TheCanvasReferencePixelsPerUnitSizesSlicedCornersAndTiles) {
  // The same 30×30 frame with its 10-pixel border, on a canvas where a sprite pixel covers two
  // units (a layout made for a screen twice as large as the art was drawn for).
  SpriteSettings settings;
  settings.borderLeft = settings.borderRight = settings.borderTop = settings.borderBottom = 10;
  auto frame = MakeSprite(30, 30, [](int x, int y) { return (x < 10 || x >= 20 || y < 10 || y >= 20) ? kRed : kBlue; },
                          settings);
  // Ten sprite pixels make 10 units at the default 100, so 200 doubles them to 20 and the whole
  // 30-pixel tile to 60.
  canvas->SetReferencePixelsPerUnit(200);
  Image& sliced = AddBox("Sliced", 0, 0, 150, 90, Color{1, 1, 1, 1});
  sliced.SetSprite(frame);
  sliced.SetType(ImageType::Sliced);
  RunFrames(1);
  // At x = 15 the doubled border is still red, where a 10-unit border would already have given way
  // to the blue middle.
  EXPECT_TRUE(At(15, 45).Near(kRed)) << "the left border covers 20 units: " << At(15, 45);
  EXPECT_TRUE(At(35, 45).Near(kBlue)) << At(35, 45);
  EXPECT_TRUE(At(135, 45).Near(kRed)) << "the right border from 130 on: " << At(135, 45);
  EXPECT_TRUE(At(75, 75).Near(kRed)) << "the top border from 70 up";

  sliced.SetType(ImageType::Tiled);
  RunFrames(1);
  // In a 60-unit tile the frame takes 0..20 and 40..60 and the middle 20..40, so 30 is blue and 50
  // red.
  EXPECT_TRUE(At(30, 30).Near(kBlue)) << "the first tile, 60 units a side: its middle";
  EXPECT_TRUE(At(50, 30).Near(kRed)) << "its right border: " << At(50, 30);

  canvas->SetReferencePixelsPerUnit(0);  // not a size: the default 100 holds
  sliced.SetType(ImageType::Sliced);
  RunFrames(1);
  EXPECT_TRUE(At(20, 45).Near(kBlue)) << "10 units of border again: " << At(20, 45);
}

TEST_F(ImageTest, CanvasGroupsMultiplyTheirAlphaIntoEverythingBelow) {
  // Anchors from 0 to 1 with no extra size stretch the panel, and Inner below it, over the whole
  // canvas, so the boxes' positions stay canvas positions.
  GameObject& panel = AddElement(canvas->gameObject(), "Panel", {0, 0}, {1, 1}, {0, 0}).gameObject();
  AddBox(panel, "White", 0, 0, 100, 100, {1, 1, 1, 1});
  GameObject& inner = AddElement(panel, "Inner", {0, 0}, {1, 1}, {0, 0}).gameObject();
  AddBox(inner, "White inner", 100, 0, 100, 100, {1, 1, 1, 1});
  CanvasGroup& outer = panel.AddComponent<CanvasGroup>();
  outer.SetAlpha(0.5f);
  CanvasGroup& group = inner.AddComponent<CanvasGroup>();
  group.SetAlpha(0.5f);
  RunFrames(1);
  // White at half alpha over black gives 255 × 0.5, about 128; through both groups it is 255 ×
  // 0.25, about 64. The tolerance of 2 absorbs rounding.
  EXPECT_TRUE(At(50, 50).Near({128, 128, 128, 255}, 2)) << At(50, 50);
  EXPECT_TRUE(At(150, 50).Near({64, 64, 64, 255}, 2)) << "a quarter below both groups: " << At(150, 50);
  group.SetIgnoreParentGroups(true);
  RunFrames(1);
  EXPECT_TRUE(At(150, 50).Near({128, 128, 128, 255}, 2)) << "only its own half: " << At(150, 50);
  outer.SetAlpha(0);
  RunFrames(1);
  EXPECT_TRUE(At(50, 50).Near(kBlack));
}

TEST_F(ImageTest, ScreenCanvasesStackByOrderOverTheWorldAndANestedCanvasIsPartOfItsParent) {
  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 0, -10});
  // The black background makes the white samples below proof that the world sprite was drawn.
  cam.AddComponent<Camera>().SetBackgroundColor({0, 0, 0, 1});
  // A world sprite covering the whole view, under every canvas.
  SpriteSettings big;
  big.pixelsPerUnit = 1;
  GameObject& world = GameObject::Create("World");
  world.AddComponent<SpriteRenderer>().SetSprite(MakeSprite(100, 100, Solid(kWhite), big));

  AddBox("Red", 0, 0, 100, 100, kRedC);
  GameObject& second = GameObject::Create("Second canvas");
  Canvas& top = second.AddComponent<Canvas>();
  AddBox(second, "Green", 50, 50, 100, 100, kGreenC);
  RunFrames(1);
  // Red covers 0..100 and green 50..150 both ways, so (75, 75) lies in both and shows which canvas
  // came last.
  EXPECT_TRUE(At(75, 75).Near(kGreen)) << "the later canvas on top at equal order";
  EXPECT_TRUE(At(190, 390).Near(kWhite)) << "the world under both";
  top.SetSortingOrder(-1);
  RunFrames(1);
  EXPECT_TRUE(At(75, 75).Near(kRed)) << "a lower order goes under";

  // The second canvas moved below the first one becomes part of it, drawn in its order.
  second.transform().SetParent(&canvas->transform(), false);
  // Created after the move, so the first canvas's children run red, second canvas, blue. The
  // second canvas still has order -1, yet green must cover red: once nested, its place among its
  // siblings counts, not its own order.
  AddBox("Blue after", 60, 60, 10, 10, kBlueC);
  RunFrames(1);
  EXPECT_TRUE(At(75, 75).Near(kGreen)) << "nested: after the red box in hierarchy order";
  EXPECT_TRUE(At(65, 65).Near(kBlue)) << "and before the blue box that follows it";
  top.SetEnabled(false);
  RunFrames(1);
  // This point lies in the green box alone, outside red and blue, so hiding green uncovers the
  // world sprite.
  EXPECT_TRUE(At(120, 120).Near(kWhite)) << "a disabled nested canvas hides its part";
}

TEST_F(ImageTest, AWorldCanvasIsDrawnThroughTheCameraAtItsPlace) {
  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({0, 0, -10});
  Camera& camera = cam.AddComponent<Camera>();
  // The size is half the view's height: 4 units over 400 pixels give 100 pixels per unit, and the
  // 200-pixel width shows 2 units.
  camera.SetOrthographicSize(2);  // 100 pixels per unit, world (0, 0) at pixel (100, 200)
  camera.SetBackgroundColor({0, 0, 0, 1});
  canvas->SetRenderMode(RenderMode::WorldSpace);
  canvas->rectTransform().SetSizeDelta({100, 50});
  canvas->transform().SetPosition({0.5f, 1, 0});
  canvas->transform().SetLocalScale({0.01f, 0.01f, 1});  // 1 × 0.5 units round (0.5, 1)
  // Stretched over the canvas, the fill covers world 0..1 × 0.75..1.25, which is pixels 100..200 ×
  // 275..325. The samples below lie 5 pixels inside or outside those edges.
  RectTransform& fill = AddElement(canvas->gameObject(), "Fill", {0, 0}, {1, 1}, {0, 0});
  fill.gameObject().AddComponent<Image>().SetColor(kRedC);
  RunFrames(1);
  EXPECT_TRUE(At(105, 280).Near(kRed)) << "world (0.05, 0.8): " << At(105, 280);
  EXPECT_TRUE(At(195, 320).Near(kRed)) << "world (0.95, 1.2)";
  EXPECT_TRUE(At(95, 300).Near(kBlack)) << "left of it";
  EXPECT_TRUE(At(150, 330).Near(kBlack)) << "above it";
}

}  // namespace
}  // namespace skewers::testing

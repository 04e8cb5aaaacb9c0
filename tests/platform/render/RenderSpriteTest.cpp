// Sprites drawn headless with the software renderer, checked by sampling pixels of the frame:
// placement through the camera, sorting, the full world transform, flips, tints and the three
// draw modes.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "RenderTestSupport.h"
#include "platform/render/Graphics.h"
#include "platform/render/SortingLayer.h"
#include "platform/scene/Transform.h"

namespace skewers::testing {
namespace {

/// 10 pixels per unit: a 10×10 image is one unit square.
SpriteSettings Ppu10() {
  SpriteSettings s;
  s.pixelsPerUnit = 10;
  return s;
}
/// Left half red, right half blue, one unit square. 40 pixels wide because SDL's software
/// renderer maps texture coordinates onto texel centres, which may shift an image by up to a
/// texel: at 40 texels a unit that is 0.025 units, well clear of every sample below.
std::shared_ptr<Sprite> RedBlue() {
  SpriteSettings s;
  s.pixelsPerUnit = 40;
  return MakeSprite(40, 40, [](int x, int) { return x < 20 ? kRed : kBlue; }, s);
}

using RenderSpriteTest = RenderTest;

TEST_F(RenderSpriteTest, ASpriteCoversItsWorldRectangleAndTheBackgroundShowsElsewhere) {
  camera->SetBackgroundColor({0, 0, 1, 1});
  AddSprite("red", MakeSprite(10, 10, Solid(kRed), Ppu10()), {-0.5f, 1, 0});  // x -1..0, y 0.5..1.5
  RunFrames(1);
  EXPECT_TRUE(At({-0.5f, 1, 0}).Near(kRed)) << At({-0.5f, 1, 0});
  EXPECT_TRUE(At({-0.95f, 0.55f, 0}).Near(kRed)) << "lower-left corner inside";
  EXPECT_TRUE(At({0.05f, 1, 0}).Near(kBlue)) << "just right of it is background: " << At({0.05f, 1, 0});
  EXPECT_TRUE(At({-0.5f, 0.45f, 0}).Near(kBlue)) << "just below it is background";
}

TEST_F(RenderSpriteTest, TheCameraPositionAndSizeDecideWhereTheSpriteLands) {
  AddSprite("red", MakeSprite(10, 10, Solid(kRed), Ppu10()), {3, 3, 0});
  EXPECT_TRUE(Frame({0, 0, 0}).Near(kBlack)) << "off screen before the camera moves";
  camera->transform().SetPosition({3, 3, -10});
  camera->SetOrthographicSize(1);  // 200 px per unit: the unit square covers the whole width
  RunFrames(1);
  const Vector3 s = camera->WorldToScreenPoint({3, 3, 0});
  EXPECT_FLOAT_EQ(s.x, 100);
  EXPECT_FLOAT_EQ(s.y, 200);
  EXPECT_TRUE(At({3, 3, 0}).Near(kRed));
  EXPECT_TRUE(At({2.55f, 3.45f, 0}).Near(kRed)) << "0.45 units from the centre is 90 px: still inside";
  EXPECT_TRUE(At({3, 3.55f, 0}).Near(kBlack));
}

TEST_F(RenderSpriteTest, SortingIsLayerThenOrderThenNearerZThenHierarchy) {
  SortingLayer::SetLayers({"Back", "Default", "Front"});
  struct Case {
    const char* what;
    const char* layerA;
    int orderA;
    float zA;
    const char* layerB;
    int orderB;
    float zB;
    Rgba expected;  // A is red and made first, B green and made second
  };
  const Case cases[] = {
      {"all equal: later in the hierarchy on top", "Default", 0, 0, "Default", 0, 0, kGreen},
      {"higher order on top", "Default", 1, 0, "Default", 0, 0, kRed},
      {"layer beats order", "Front", -5, 0, "Default", 10, 0, kRed},
      {"a back layer is under everything", "Default", 0, 0, "Back", 99, 0, kRed},
      {"nearer z on top at equal order", "Default", 0, -1, "Default", 0, 0, kRed},
      {"order beats z", "Default", 0, -1, "Default", 1, 5, kGreen},
      {"an unknown layer sorts as Default", "Nowhere", 1, 0, "Default", 0, 0, kRed},
  };
  for (const Case& c : cases) {
    SpriteRenderer& a = AddSprite("A", MakeSprite(10, 10, Solid(kRed), Ppu10()), {0, 0, c.zA});
    SpriteRenderer& b = AddSprite("B", MakeSprite(10, 10, Solid(kGreen), Ppu10()), {0, 0, c.zB});
    a.SetSortingLayerName(c.layerA);
    a.SetSortingOrder(c.orderA);
    b.SetSortingLayerName(c.layerB);
    b.SetSortingOrder(c.orderB);
    EXPECT_TRUE(Frame({0, 0, 0}).Near(c.expected)) << c.what << ": " << At({0, 0, 0});
    Object::Destroy(&a.gameObject());
    Object::Destroy(&b.gameObject());
  }
  SortingLayer::SetLayers({});
}

TEST_F(RenderSpriteTest, ANewLayerListOrANewLayerNameReordersRenderersAlreadyDrawn) {
  // A renderer keeps where its layer sorts; it must follow the list and its own name when
  // either changes between frames.
  SortingLayer::SetLayers({"Back", "Default", "Front"});
  SpriteRenderer& a = AddSprite("A", MakeSprite(10, 10, Solid(kRed), Ppu10()), {0, 0, 0});
  SpriteRenderer& b = AddSprite("B", MakeSprite(10, 10, Solid(kGreen), Ppu10()), {0, 0, 0});
  a.SetSortingLayerName("Front");
  b.SetSortingLayerName("Back");
  EXPECT_TRUE(Frame({0, 0, 0}).Near(kRed)) << "Front over Back";
  SortingLayer::SetLayers({"Front", "Default", "Back"});
  EXPECT_TRUE(Frame({0, 0, 0}).Near(kGreen)) << "the list turned round";
  b.SetSortingLayerName("Front");
  a.SetSortingLayerName("Back");
  EXPECT_TRUE(Frame({0, 0, 0}).Near(kRed)) << "the names swapped";
  SortingLayer::SetLayers({});
  EXPECT_TRUE(Frame({0, 0, 0}).Near(kGreen)) << "both unknown now: Default, hierarchy order";
}

TEST_F(RenderSpriteTest, ADisabledRendererOrAnInactiveObjectDrawsNothing) {
  SpriteRenderer& top = AddSprite("top", MakeSprite(10, 10, Solid(kGreen), Ppu10()), {0, 0, 0});
  top.SetSortingOrder(1);
  AddSprite("under", MakeSprite(10, 10, Solid(kRed), Ppu10()), {0, 0, 0});
  EXPECT_TRUE(Frame({0, 0, 0}).Near(kGreen));
  top.SetEnabled(false);
  EXPECT_TRUE(Frame({0, 0, 0}).Near(kRed));
  top.SetEnabled(true);
  top.gameObject().SetActive(false);
  EXPECT_TRUE(Frame({0, 0, 0}).Near(kRed));
}

TEST_F(RenderSpriteTest, RotationAndNonUniformScaleOfParentAndChildAreExact) {
  // Parent turned a quarter turn counter-clockwise; the child stretched twice along its own x:
  // the sprite's x axis now runs up the screen, two units long, one unit wide.
  GameObject& parent = GameObject::Create("parent");
  parent.transform().SetLocalRotation(90);
  SpriteRenderer& r = AddSprite("child", RedBlue(), {0, 0, 0});
  r.transform().SetParent(&parent.transform(), false);
  r.transform().SetLocalScale({2, 1, 1});
  RunFrames(1);
  EXPECT_TRUE(At({0, -0.8f, 0}).Near(kRed)) << "the left (red) half turned downwards: " << At({0, -0.8f, 0});
  EXPECT_TRUE(At({0, 0.8f, 0}).Near(kBlue)) << "the right (blue) half upwards";
  EXPECT_TRUE(At({0.4f, 0.5f, 0}).Near(kBlue)) << "half a unit wide";
  EXPECT_TRUE(At({0.6f, 0.5f, 0}).Near(kBlack)) << "not stretched sideways: " << At({0.6f, 0.5f, 0});
  EXPECT_TRUE(At({0, 1.1f, 0}).Near(kBlack)) << "two units long, no more";

  parent.transform().SetLocalRotation(45);
  RunFrames(1);
  // Along the 45° diagonal the sprite reaches 1 unit; at (0.6, 0.6) (0.85 along) it is blue.
  EXPECT_TRUE(At({0.6f, 0.6f, 0}).Near(kBlue)) << At({0.6f, 0.6f, 0});
  EXPECT_TRUE(At({-0.6f, -0.6f, 0}).Near(kRed));
  EXPECT_TRUE(At({0.6f, -0.6f, 0}).Near(kBlack)) << "across the diagonal, 0.85 units off its axis";
}

TEST_F(RenderSpriteTest, FlipsMirrorTheImageAboutThePivot) {
  SpriteRenderer& r = AddSprite("s", RedBlue(), {0, 0, 0});
  EXPECT_TRUE(Frame({-0.3f, 0, 0}).Near(kRed));
  r.SetFlipX(true);
  EXPECT_TRUE(Frame({-0.3f, 0, 0}).Near(kBlue));
  EXPECT_TRUE(At({0.3f, 0, 0}).Near(kRed));

  auto topBottom = MakeSprite(10, 10, [](int, int y) { return y < 5 ? kGreen : kRed; }, Ppu10());
  r.SetFlipX(false);
  r.SetSprite(topBottom);
  EXPECT_TRUE(Frame({0, 0.3f, 0}).Near(kGreen)) << "image row 0 is the top";
  r.SetFlipY(true);
  EXPECT_TRUE(Frame({0, 0.3f, 0}).Near(kRed));

  // A pivot at the lower-left corner: flipping X mirrors the sprite to the left of its origin.
  SpriteSettings corner = Ppu10();
  corner.pivot = {0, 0};
  r.SetFlipY(false);
  r.SetSprite(MakeSprite(10, 10, Solid(kWhite), corner));
  EXPECT_TRUE(Frame({0.5f, 0.5f, 0}).Near(kWhite));
  r.SetFlipX(true);
  EXPECT_TRUE(Frame({-0.5f, 0.5f, 0}).Near(kWhite));
  EXPECT_TRUE(At({0.5f, 0.5f, 0}).Near(kBlack));
}

TEST_F(RenderSpriteTest, TheColourTintsTheImageAndItsAlphaBlendsOverWhatIsBelow) {
  camera->SetBackgroundColor({0, 0, 1, 1});
  SpriteRenderer& r = AddSprite("s", MakeSprite(10, 10, Solid(kWhite), Ppu10()), {0, 0, 0});
  r.SetColor({1, 0.5f, 0, 1});
  EXPECT_TRUE(Frame({0, 0, 0}).Near({255, 128, 0}, 4)) << At({0, 0, 0});
  r.SetColor({1, 0, 0, 0.5f});
  EXPECT_TRUE(Frame({0, 0, 0}).Near({128, 0, 128}, 4)) << "half red over blue: " << At({0, 0, 0});
}

TEST_F(RenderSpriteTest, ASlicedSpriteKeepsItsCornersWhileTheMiddleStretches) {
  // 30×30 image, a 10-pixel border (1 unit at 10 px/unit): corners red, edges green, centre blue.
  SpriteSettings s = Ppu10();
  s.borderLeft = s.borderBottom = s.borderRight = s.borderTop = 10;
  auto framed = MakeSprite(
      30, 30,
      [](int x, int y) {
        const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
        return edgeX && edgeY ? kRed : edgeX || edgeY ? kGreen : kBlue;
      },
      s);
  SpriteRenderer& r = AddSprite("framed", framed, {0, 0, 0});
  r.SetDrawMode(SpriteDrawMode::Sliced);
  r.SetSize({2.4f, 3.6f});  // x -1.2..1.2 (a middle column 0.4 wide), y -1.8..1.8
  RunFrames(1);
  const struct {
    Vector3 at;
    Rgba expected;
    const char* what;
  } samples[] = {
      {{-0.5f, -1.3f, 0}, kRed, "lower-left corner keeps one unit"},
      {{0.5f, 1.3f, 0}, kRed, "upper-right corner"},
      {{0, -1.5f, 0}, kGreen, "bottom edge stretched"},
      {{-0.9f, 0, 0}, kGreen, "left edge stretched"},
      {{0, 0, 0}, kBlue, "centre"},
      {{0, 0.7f, 0}, kBlue, "the centre stretched up to 0.8"},
      {{0, 1.9f, 0}, kBlack, "nothing beyond the size"},
  };
  for (const auto& p : samples) EXPECT_TRUE(At(p.at).Near(p.expected)) << p.what << ": " << At(p.at);

  r.SetSize({1, 1});  // smaller than both borders: they shrink together, no centre left
  RunFrames(1);
  EXPECT_TRUE(At({-0.25f, -0.25f, 0}).Near(kRed)) << At({-0.25f, -0.25f, 0});
  EXPECT_TRUE(At({0.25f, 0.25f, 0}).Near(kRed));
}

TEST_F(RenderSpriteTest, ATiledSpriteRepeatsAndCutsTheLastTile) {
  SpriteRenderer& r = AddSprite("tiles", RedBlue(), {0, 0, 0});
  r.SetDrawMode(SpriteDrawMode::Tiled);
  r.SetSize({1.8f, 1});  // x -0.9..0.9: red, blue, red, then a cut tile of 0.3 (red, blue cut at 0.8)
  RunFrames(1);
  const struct {
    float x;
    Rgba expected;
  } samples[] = {{-0.7f, kRed}, {-0.2f, kBlue}, {0.3f, kRed}, {0.7f, kBlue}, {0.95f, kBlack}};
  for (const auto& p : samples) EXPECT_TRUE(At({p.x, 0, 0}).Near(p.expected)) << "x " << p.x << ": " << At({p.x, 0, 0});
}

TEST_F(RenderSpriteTest, AnSvgSpriteIsRasterisedForThePixelsItCovers) {
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
      R"(<rect x="0" y="0" width="5" height="10" fill="#ff0000"/><rect x="5" y="0" width="5" height="10" fill="#0000ff"/></svg>)";
  std::string error;
  auto sprite = Sprite::Decode(svg, "vector", Ppu10(), error);
  ASSERT_TRUE(sprite) << error;
  EXPECT_TRUE(sprite->isVector());
  EXPECT_EQ(sprite->width(), 10);
  AddSprite("svg", sprite, {0, 0, 0});
  RunFrames(1);
  EXPECT_TRUE(At({-0.3f, 0, 0}).Near(kRed)) << At({-0.3f, 0, 0});
  EXPECT_TRUE(At({0.3f, 0, 0}).Near(kBlue));
  // One unit is 100 screen pixels: the texture holds at least that many, not the 10 declared.
  Graphics& graphics = window->graphics();
  int w = 0, h = 0;
  ASSERT_TRUE(graphics.TextureSize(graphics.TextureFor(*sprite, camera->pixelsPerUnit()), w, h));
  EXPECT_GE(w, 100);
  EXPECT_GE(h, 100);
  // Zoomed in four times, it is rasterised again, larger, once the zoom has held.
  camera->SetOrthographicSize(0.5f);
  RunFrames(static_cast<int>(Graphics::kSettleFrames) + 2);
  int w4 = 0, h4 = 0;
  ASSERT_TRUE(graphics.TextureSize(graphics.TextureFor(*sprite, camera->pixelsPerUnit()), w4, h4));
  EXPECT_GE(w4, 400);
  EXPECT_TRUE(At({-0.1f, 0, 0}).Near(kRed)) << At({-0.1f, 0, 0});
  // Back out to 2.5 times the first size, the large raster is not kept for it (it would be
  // shown at 0.625 of its size, 1.6 texels to a pixel): once the size has held it is the step
  // for that size.
  camera->SetOrthographicSize(kHeight / (2.0f * 250));  // 250 pixels a unit
  RunFrames(static_cast<int>(Graphics::kSettleFrames) + 2);
  int w25 = 0, h25 = 0;
  ASSERT_TRUE(graphics.TextureSize(graphics.TextureFor(*sprite, camera->pixelsPerUnit()), w25, h25));
  EXPECT_GE(w25 * 1.01f, 250) << "not magnified";
  EXPECT_LE(w25, 250 * std::exp2(0.25f) + 1) << "at most a step larger than wanted";
  EXPECT_TRUE(At({-0.3f, 0, 0}).Near(kRed)) << At({-0.3f, 0, 0});
}

// The raster made for a size is the first quarter-octave step at or above it, give or take a
// magnification of 1% that no eye sees: a size just above a step does not cost a raster 19%
// larger (the menu backdrop at 540x960 wants 0.844 of its size, and 0.841 is a step).
TEST_F(RenderSpriteTest, AnSvgIsRasterisedAtTheStepAtOrJustBelowTheSizeWanted) {
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 10 10">)"
      R"(<rect x="0" y="0" width="10" height="10" fill="#ff0000"/></svg>)";
  // The sizes just above a step are served by that step; the others take the step above them.
  const float wanted[] = {1.0f, 1.005f, 1.02f, 0.84375f, 0.83f, 0.5f, 0.504f, 2.1f};
  const float step = std::exp2(0.25f);
  Graphics& graphics = window->graphics();
  int sides[std::size(wanted)] = {};
  for (std::size_t i = 0; i < std::size(wanted); ++i) {
    std::string error;
    auto sprite = Sprite::Decode(svg, "vector", Ppu10(), error);  // a texture of its own
    ASSERT_TRUE(sprite) << error;
    int h = 0;
    ASSERT_TRUE(graphics.TextureSize(graphics.TextureFor(*sprite, wanted[i] * sprite->pixelsPerUnit()), sides[i], h));
    const float side = static_cast<float>(sides[i]);
    EXPECT_GE(side * 1.01f, wanted[i] * 100 - 1) << "never magnified more than 1%, wanted " << wanted[i];
    EXPECT_LE(side, wanted[i] * 100 * step + 1) << "at most one step larger, wanted " << wanted[i];
  }
  EXPECT_EQ(sides[1], sides[0]) << "1.005 is served by the raster of 1";
  EXPECT_EQ(sides[3], 84) << "0.844 is served by the step 0.841";
  EXPECT_EQ(sides[6], sides[5]) << "0.504 is served by the raster of 0.5";
  EXPECT_GT(sides[2], sides[0]) << "1.02 takes the next step";
}

// An SVG is measured without being drawn whole: the size its root states in whole pixels, or
// else the size SDL_image reads; bytes SDL_image cannot read are refused.
TEST_F(RenderSpriteTest, AnSvgTakesTheSizeItStatesOrTheOneItIsReadAt) {
  const std::string body = R"(<rect x="0" y="0" width="4" height="2" fill="#ff0000"/></svg>)";
  const struct {
    const char* root;
    int width, height;
  } cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 4 2">)", 40, 20},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="40px" height="20px">)", 40, 20},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 15">)", 30, 15},           // no size stated
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="50%" height="7.5" viewBox="0 0 30 15">)", -1, -1},
  };
  for (auto c : cases) {
    const std::string bytes = c.root + body;
    if (c.width < 0) {  // not whole pixels: the size SDL_image reads
      SDL_Surface* read = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
      ASSERT_TRUE(read) << c.root;
      c.width = read->w;
      c.height = read->h;
      SDL_FreeSurface(read);
    }
    std::string error;
    auto sprite = Sprite::Decode(bytes, "vector", Ppu10(), error);
    ASSERT_TRUE(sprite) << c.root << ": " << error;
    EXPECT_TRUE(sprite->isVector());
    EXPECT_EQ(sprite->width(), c.width) << c.root;
    EXPECT_EQ(sprite->height(), c.height) << c.root;
    SurfacePtr drawn = sprite->Rasterize(1);
    ASSERT_TRUE(drawn) << c.root;
    EXPECT_EQ(drawn->w, c.width) << c.root;
  }
  // (A broken SVG document is not tried here: SDL_image leaks a little on one, which the
  // sanitizer build reports.)
  std::string error;
  EXPECT_FALSE(Sprite::Decode("width=\"40\" height=\"20\" but no picture", "broken", Ppu10(), error));
  EXPECT_NE(error.find("'broken' is not an image SDL_image can read"), std::string::npos) << error;
}

// A document drawn at a fractional scale ends inside its last row or column, which SDL_image
// leaves part transparent; a picture that fills its box is made opaque there, so the renderer
// can store it instead of blending it. Pictures with transparency of their own keep it.
TEST(SpriteRasterTest, APictureThatFillsItsBoxIsOpaqueToItsLastRowAtAFractionalScale) {
  const struct {
    const char* name;
    const char* svg;
    float scale;
    bool opaque;  // every pixel of the raster
  } cases[] = {
      // 40 x 70 at 1.4142: 57 x 99, drawn at 99/70 = 1.414, whose width is 56.6 columns.
      {"a backdrop", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="70"><rect width="40" height="70" fill="#3080c0"/></svg>)", 1.4142f, true},
      // 70 x 40: 99 x 57, drawn at 99/70 again, whose height is 56.6 rows.
      {"a wide one", R"(<svg xmlns="http://www.w3.org/2000/svg" width="70" height="40"><rect width="70" height="40" fill="#3080c0"/></svg>)", 1.4142f, true},
      {"a round sprite", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="70"><circle cx="20" cy="35" r="20" fill="#3080c0"/></svg>)", 1.4142f, false},
      {"a translucent sheet", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="70"><rect width="40" height="70" fill="#3080c0" fill-opacity="0.5"/></svg>)", 1.4142f, false},
  };
  for (const auto& c : cases) {
    std::string error;
    auto sprite = Sprite::Decode(c.svg, c.name, Ppu10(), error);
    ASSERT_TRUE(sprite) << error;
    SurfacePtr raster = sprite->Rasterize(c.scale);
    ASSERT_TRUE(raster) << c.name;
    ASSERT_EQ(raster->format->format, SDL_PIXELFORMAT_RGBA32) << c.name;
    int seeThrough = 0;
    for (int y = 0; y < raster->h; ++y)
      for (int x = 0; x < raster->w; ++x)
        seeThrough += static_cast<const Uint8*>(raster->pixels)[y * raster->pitch + x * 4 + 3] != 255;
    EXPECT_EQ(seeThrough == 0, c.opaque) << c.name << ": " << seeThrough << " pixels not opaque";
  }
}

TEST(SpriteRasterTest, OnlyTheLastLineOfAnOtherwiseOpaqueRasterIsFilled) {
  // 3 x 3 rasters; `alphas` row by row, then the line asked for, then what the alphas become.
  const struct {
    const char* name;
    Uint8 alphas[9];
    bool lastRow;
    Uint8 after[9];
  } cases[] = {
      {"the last row in part", {255, 255, 255, 255, 255, 255, 90, 120, 60}, true, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {"the last column in part", {255, 255, 90, 255, 255, 90, 255, 255, 90}, false, {255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {"a hole elsewhere", {255, 0, 255, 255, 255, 255, 90, 90, 90}, true, {255, 0, 255, 255, 255, 255, 90, 90, 90}},
      {"a line with a clear pixel", {255, 255, 255, 255, 255, 255, 90, 0, 90}, true, {255, 255, 255, 255, 255, 255, 90, 0, 90}},
      {"the other line", {255, 255, 90, 255, 255, 90, 255, 255, 90}, true, {255, 255, 90, 255, 255, 90, 255, 255, 90}},
  };
  for (const auto& c : cases) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 3, 3, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(s);
    auto* bytes = static_cast<Uint8*>(s->pixels);
    for (int i = 0; i < 9; ++i) {
      Uint8* p = bytes + (i / 3) * s->pitch + (i % 3) * 4;
      p[0] = 10, p[1] = 20, p[2] = 30, p[3] = c.alphas[i];
    }
    Sprite::FillLastLine(*s, c.lastRow);
    for (int i = 0; i < 9; ++i) {
      const Uint8* p = bytes + (i / 3) * s->pitch + (i % 3) * 4;
      EXPECT_EQ(p[3], c.after[i]) << c.name << ", pixel " << i;
      EXPECT_EQ(p[0] + p[1] + p[2], 60) << c.name << ": the colour is kept";
    }
  }
}

// Regression: an SVG drawn small and then large in one frame is rasterised again for the large
// copy, which used to free the texture that the small copy's pending batch still named, so the
// small copy vanished from the frame (and a window's renderer was handed a freed texture).
TEST_F(RenderSpriteTest, AnSvgDrawnAtTwoSizesInOneFrameShowsBothCopies) {
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
      R"(<rect x="0" y="0" width="10" height="10" fill="#00ff00"/></svg>)";
  std::string error;
  auto sprite = Sprite::Decode(svg, "vector", Ppu10(), error);
  ASSERT_TRUE(sprite) << error;
  SpriteRenderer& small = AddSprite("small", sprite, {0, 1.2f, 0});
  SpriteRenderer& large = AddSprite("large", sprite, {0, -0.8f, 0});
  large.transform().SetLocalScale({1.5f, 1.5f, 1});
  // Turned, so both go out as triangles that wait in a batch until the texture changes.
  small.transform().SetRotation(10);
  large.transform().SetRotation(10);
  small.SetSortingOrder(0);
  large.SetSortingOrder(1);  // the large copy is drawn second, in the same frame
  RunFrames(1);
  EXPECT_TRUE(At({0, 1.2f, 0}).Near(kGreen)) << "small copy: " << At({0, 1.2f, 0});
  EXPECT_TRUE(At({0, -0.8f, 0}).Near(kGreen)) << "large copy: " << At({0, -0.8f, 0});
  RunFrames(1);  // and in the frames after, once the small texture is gone
  EXPECT_TRUE(At({0, 1.2f, 0}).Near(kGreen)) << "small copy, next frame: " << At({0, 1.2f, 0});
}

// Regression: an SVG file cut short (a copy stopped half way) was read as far as it went and
// drew part of its picture, or none, with no word in the log.
TEST(SpriteDecodeTest, AnSvgCutShortIsRefusedByNameAndAWholeOneWithTrailingCommentsIsRead) {
  const std::string whole =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
      R"(<rect x="0" y="0" width="10" height="10" fill="#00ff00"/>)"
      R"(<rect x="2" y="2" width="6" height="6" fill="#ff0000"/></svg>)";
  const struct {
    const char* name;
    std::string text;
    bool read;
  } cases[] = {
      {"whole", whole, true},
      {"whole, white space and comments after", whole + "\n  <!-- made by hand -->\n\n", true},
      {"closing tag with space", whole.substr(0, whole.size() - 1) + " >", true},
      {"cut after the first shape", whole.substr(0, whole.find("<rect x=\"2\"")), false},
      {"cut inside the closing tag", whole.substr(0, whole.size() - 3), false},
      {"text after the closing tag", whole + "<rect/>", false},
      {"comment left open", whole + "<!-- ", false},
  };
  for (const auto& c : cases) {
    std::string error;
    const std::shared_ptr<Sprite> sprite = Sprite::Decode(c.text, "art/Leaf", Ppu10(), error);
    EXPECT_EQ(sprite != nullptr, c.read) << c.name << ": " << error;
    if (!c.read) {
      EXPECT_NE(error.find("'art/Leaf' is cut short"), std::string::npos) << c.name << ": " << error;
    }
  }
}

TEST_F(RenderSpriteTest, WithNoCameraTheFrameIsClearedAndNothingIsDrawn) {
  AddSprite("red", MakeSprite(10, 10, Solid(kRed), Ppu10()), {0, 0, 0});
  Object::DestroyImmediate(&camera->gameObject());
  RunFrames(1);
  SurfacePtr p = window->ReadPixels();
  EXPECT_TRUE(PixelAt(*p, 100, 200).Near(kBlack));
  EXPECT_EQ(window->graphics().renderersDrawn(), 0);
}

TEST_F(RenderSpriteTest, TexturesOfSpritesNobodyHoldsAnyMoreAreFreed) {
  SpriteRenderer& r = AddSprite("s", MakeSprite(10, 10, Solid(kRed), Ppu10()), {0, 0, 0});
  RunFrames(1);
  EXPECT_EQ(window->graphics().textureCount(), 1u);
  r.SetSprite(nullptr);
  RunFrames(1);
  EXPECT_EQ(window->graphics().textureCount(), 0u);
}

}  // namespace
}  // namespace skewers::testing

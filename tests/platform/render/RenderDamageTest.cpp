// Drawing only what changed: a draw cut to a clip rectangle writes exactly the pixels the same
// draw writes there unclipped, and nothing outside it; and a run of frames drawn where they
// changed (sprites moving, turning, appearing, vanishing, changing order, colour and texture,
// the background changing) shows, frame after frame, exactly the pixels of each frame drawn
// whole — in one piece and in bands.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/render/Graphics.h"
#include "platform/render/SoftwareRaster.h"
#include "platform/scene/Transform.h"

namespace skewers::testing {
namespace {

// ---------------------------------------------------------------------------------------------
// The raster's clip.

/// Straight-alpha ARGB texels `paint(x, y)` gives.
struct Image {
  Image(int w, int h, bool linear, std::uint32_t (*paint)(int, int)) : texels(static_cast<std::size_t>(w * h)) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) texels[static_cast<std::size_t>(y * w + x)] = paint(x, y);
    view = {texels.data(), w, h, w, linear};
  }
  std::vector<std::uint32_t> texels;
  RasterImage view;
};

std::uint32_t Translucent(int x, int y) {
  return static_cast<std::uint32_t>(40 + (x * 13 + y * 7) % 216) << 24 | static_cast<std::uint32_t>(x * 17 % 256) << 16 |
         static_cast<std::uint32_t>(y * 29 % 256) << 8 | static_cast<std::uint32_t>((x ^ y) * 11 % 256);
}
std::uint32_t Opaque(int x, int y) { return 0xFF000000u | (Translucent(x, y) & 0xFFFFFFu); }

/// A background no draw makes: every pixel differs from its neighbours.
std::vector<std::uint32_t> Backdrop(int w, int h) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(w * h));
  for (int i = 0; i < w * h; ++i) p[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  return p;
}

TEST(SoftwareRasterClip, ADrawCutToAClipWritesExactlyItsOwnPixelsThereAndNothingElse) {
  constexpr int kW = 160, kH = 120;
  const std::vector<std::uint32_t> backdrop = Backdrop(kW, kH);
  const Image images[] = {
      Image(16, 16, true, Translucent), Image(37, 23, true, Opaque), Image(16, 16, false, Translucent),
      Image(1, 9, true, Translucent),   Image(9, 1, true, Opaque),   Image(300, 2, true, Translucent),
  };
  std::mt19937 rng(20261225);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto colour = [&]() {
    const Uint8 alpha[] = {255, 255, 128, 7, 0};
    return SDL_Color{static_cast<Uint8>(pick(256)), static_cast<Uint8>(pick(256)), static_cast<Uint8>(pick(256)),
                     alpha[pick(5)]};
  };
  auto corner = [&](double spread) {
    // Mostly on or near the target; some far off it (clipped in floating point first).
    const bool far = pick(12) == 0;
    const double x = far ? uniform(-3e6, 3e6) : uniform(-spread, kW + spread);
    const double y = far ? uniform(-3e6, 3e6) : uniform(-spread, kH + spread);
    return SDL_FPoint{static_cast<float>(x), static_cast<float>(y)};
  };
  int drawn = 0;
  for (int round = 0; round < 600; ++round) {
    const int kind = pick(4);  // 0: plain triangle, 1: textured, 2: per-corner colours, 3: a copy
    const RasterImage* image = kind == 0 ? nullptr : &images[pick(6)].view;
    SDL_Vertex v[3];
    const SDL_Color one = colour();
    for (SDL_Vertex& c : v) {
      c.position = corner(40);
      c.color = kind == 2 ? colour() : one;
      if (kind == 2 && c.color.a == 0) c.color.a = 90;
      c.tex_coord = {static_cast<float>(uniform(-0.3, 1.3)), static_cast<float>(uniform(-0.3, 1.3))};
    }
    const SDL_Rect source{pick(6) - 1, pick(6) - 1, pick(40) + 1, pick(30) + 1};
    const SDL_FRect dest{static_cast<float>(uniform(-50, kW)), static_cast<float>(uniform(-50, kH)),
                         static_cast<float>(uniform(0.5, 170)), static_cast<float>(uniform(0.5, 130))};
    const auto flip = static_cast<SDL_RendererFlip>(pick(4));
    auto draw = [&](SoftwareRaster& r) {
      if (kind == 3) r.DrawCopy(*image, source, dest, flip, one);
      else r.DrawTriangle(image, v[0], v[1], v[2]);
    };
    std::vector<std::uint32_t> whole = backdrop, cut = backdrop;
    SoftwareRaster full(whole.data(), kW, kH, kW, 0, kH);
    draw(full);
    // A clip of any size and place, some reaching past the target.
    const int x0 = pick(kW + 20) - 10, y0 = pick(kH + 20) - 10;
    const SDL_Rect clip{x0, y0, pick(kW) + 1, pick(kH) + 1};
    SoftwareRaster part(cut.data(), kW, kH, kW, 0, kH);
    part.SetClip(clip);
    draw(part);
    int wrong = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const auto i = static_cast<std::size_t>(y * kW + x);
        const bool in = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
        if (in) wrong += cut[i] != whole[i];
        else outside += cut[i] != backdrop[i];
        drawn += in && whole[i] != backdrop[i];
      }
    ASSERT_EQ(wrong, 0) << "round " << round << " (kind " << kind << "): pixels inside the clip differ";
    ASSERT_EQ(outside, 0) << "round " << round << " (kind " << kind << "): pixels written outside the clip";
  }
  EXPECT_GT(drawn, 100000) << "the draws land inside their clips often enough to mean something";
}

TEST(SoftwareRasterClip, ASpanCutAnywhereAlongItGivesTheWholeSpansPixels) {
  // Long spans whose texture coordinates and colours step by awkward amounts: a cut span that
  // worked its values out afresh at the cut, rather than stepping them from the span's start,
  // would land a rounding step off somewhere along the thousands of pixels, and sample or
  // weigh differently there.
  constexpr int kW = 3000, kH = 2;
  const std::vector<std::uint32_t> backdrop = Backdrop(kW, kH);
  const Image linear(61, 3, true, Translucent), nearest(977, 3, false, Translucent);
  struct Case {
    const char* name;
    const RasterImage* image;
    SDL_Color left, right;  // the corners' colours at the span's two ends
  };
  const Case cases[] = {
      {"linear texels", &linear.view, {255, 255, 255, 255}, {255, 255, 255, 255}},
      {"nearest texels", &nearest.view, {200, 255, 90, 255}, {200, 255, 90, 255}},
      {"colours across", nullptr, {3, 250, 17, 251}, {251, 5, 240, 9}},
      {"texels and colours across", &linear.view, {255, 10, 200, 255}, {40, 240, 60, 120}},
  };
  // Several slopes, so that some step by an amount far from a whole number of fixed-point units.
  const float ends[] = {0.9871f, 0.7713f, 0.6151f};
  for (const Case& c : cases) {
    int wrong = 0;
    for (const float end : ends) {
    const SDL_Vertex a{{-0.37f, -1.1f}, c.left, {0.0123f, 0}}, b{{kW + 0.61f, -1.1f}, c.right, {end, 0}};
    const SDL_Vertex d{{-0.37f, kH + 1.3f}, c.left, {0.0123f, 1}}, e{{kW + 0.61f, kH + 1.3f}, c.right, {end, 1}};
    std::vector<std::uint32_t> whole = backdrop;
    SoftwareRaster full(whole.data(), kW, kH, kW, 0, kH);
    full.DrawTriangle(c.image, a, b, d);
    full.DrawTriangle(c.image, b, e, d);
    for (int left = 1; left < kW; left += 13) {
      std::vector<std::uint32_t> cut = backdrop;
      SoftwareRaster part(cut.data(), kW, kH, kW, 0, kH);
      part.SetClip({left, 0, kW - left - left % 5, kH});
      part.DrawTriangle(c.image, a, b, d);
      part.DrawTriangle(c.image, b, e, d);
      for (int y = 0; y < kH; ++y)
        for (int x = part.clipLeft(); x < part.clipRight(); ++x)
          wrong += cut[static_cast<std::size_t>(y * kW + x)] != whole[static_cast<std::size_t>(y * kW + x)];
    }
    }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST(SoftwareRasterClip, ClearFillsTheClipOnlyAndAClipOffTheTargetTouchesNothing) {
  constexpr int kW = 40, kH = 30;
  const std::vector<std::uint32_t> backdrop = Backdrop(kW, kH);
  struct Case {
    SDL_Rect clip;
    int left, top, right, bottom;  // the clip as the raster keeps it, within the target
  };
  const Case cases[] = {
      {{5, 6, 10, 4}, 5, 6, 15, 10},   {{-5, -5, 12, 9}, 0, 0, 7, 4},     {{35, 25, 50, 50}, 35, 25, 40, 30},
      {{50, 10, 5, 5}, 40, 10, 40, 15}, {{10, 10, 0, 5}, 10, 10, 10, 15}, {{10, 10, -3, 5}, 10, 10, 10, 15},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> p = backdrop;
    SoftwareRaster r(p.data(), kW, kH, kW, 0, kH);
    r.SetClip(c.clip);
    EXPECT_EQ(r.clipLeft(), c.left);
    EXPECT_EQ(r.clipTop(), c.top);
    EXPECT_EQ(r.clipRight(), c.right);
    EXPECT_EQ(r.clipBottom(), c.bottom);
    r.Clear({1, 2, 3, 255});
    SDL_Vertex tri[3] = {{{-100, -100}, {9, 9, 9, 255}, {0, 0}},
                         {{500, -100}, {9, 9, 9, 255}, {0, 0}},
                         {{-100, 500}, {9, 9, 9, 255}, {0, 0}}};
    r.DrawTriangle(nullptr, tri[0], tri[1], tri[2]);  // covers the whole target
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool in = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        const std::uint32_t want = in ? 0xFF090909u : backdrop[static_cast<std::size_t>(y * kW + x)];
        ASSERT_EQ(p[static_cast<std::size_t>(y * kW + x)], want) << "pixel " << x << "," << y;
      }
  }
}

// ---------------------------------------------------------------------------------------------
// Frames drawn where they changed, against the same frames drawn whole.

/// A second pass drawing the running engine's frames whole onto a target of its own.
class WholeFrames {
 public:
  WholeFrames(int w, int h)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_.get()) : nullptr) {
    if (!renderer_) return;
    graphics_ = std::make_unique<Graphics>(*renderer_);
    graphics_->UseBands(*surface_, 1);
  }
  ~WholeFrames() {
    graphics_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
  }
  bool ok() const { return graphics_ != nullptr; }
  /// The frame the engine's scenes show now, drawn on a target filled afresh.
  const SDL_Surface& Draw() {
    auto* p = static_cast<std::uint32_t*>(surface_->pixels);
    std::fill_n(p, surface_->h * surface_->pitch / 4, 0xFFFF00FFu);
    graphics_->Invalidate();
    graphics_->DrawFrame();
    return *surface_;
  }

 private:
  SurfacePtr surface_;
  SDL_Renderer* renderer_;
  std::unique_ptr<Graphics> graphics_;
};

/// Pixels at which two ARGB8888 surfaces of the same size differ.
int Differing(const SDL_Surface& a, const SDL_Surface& b) {
  int n = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x)
      n += static_cast<const std::uint32_t*>(a.pixels)[y * a.pitch / 4 + x] !=
           static_cast<const std::uint32_t*>(b.pixels)[y * b.pitch / 4 + x];
  return n;
}

struct DamageCase {
  const char* name;
  int bands;
  double minWork;
};

class RenderDamageTest : public RenderTest, public ::testing::WithParamInterface<DamageCase> {
 protected:
  void SetUp() override {
    window.reset();
    WindowSettings settings;
    settings.headless = true;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.renderThreads = GetParam().bands;
    settings.drawChangesOnly = true;
    window = Window::Open(settings);
    window->graphics().SetMinWorkForBands(GetParam().minWork);
  }
};

TEST_P(RenderDamageTest, EveryFrameOfARandomRunIsPixelIdenticalToTheSameFrameDrawnWhole) {
  ASSERT_TRUE(window->graphics().drawsChangesOnly());
  WholeFrames reference(kWidth, kHeight);
  ASSERT_TRUE(reference.ok()) << SDL_GetError();

  SpriteSettings fine, coarse;
  coarse.pixelsPerUnit = 10;
  const std::shared_ptr<Sprite> art[] = {
      MakeSprite(24, 24, [](int x, int y) { return Rgba{x * 10, y * 10, 200, 60 + (x + y) * 4}; }, fine),
      MakeSprite(30, 18, [](int x, int y) { return Rgba{255 - x * 8, 120, y * 14, 255}; }, fine),
      MakeSprite(2, 40, [](int, int y) { return Rgba{0, y * 6, 255, 200}; }, fine),
      MakeSprite(20, 40, [](int x, int y) { return Rgba{40 + x, 90 + y, 60, 255}; }, coarse),  // the whole view
  };
  std::mt19937 rng(7);
  auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

  SpriteRenderer& backdrop = AddSprite("backdrop", art[3], {0, 0, 0});
  backdrop.SetSortingOrder(-5);
  std::vector<SpriteRenderer*> sprites;
  for (int i = 0; i < 14; ++i) {
    SpriteRenderer& s = AddSprite("s" + std::to_string(i), art[i % 3], {uniform(-1.2f, 1.2f), uniform(-2.2f, 2.2f), 0});
    s.SetSortingOrder(pick(4));
    sprites.push_back(&s);
  }
  int partial = 0, whole = 0, unchanged = 0, fromKept = 0;
  for (int frame = 0; frame < 90; ++frame) {
    const int calm = pick(4);  // a quarter of the frames change nothing at all
    for (SpriteRenderer* s : sprites) {
      if (calm == 0 || !chance(0.2)) continue;
      Transform& t = s->transform();
      switch (pick(9)) {
        case 0: t.SetPosition({uniform(-1.4f, 1.4f), uniform(-2.4f, 2.4f), 0}); break;  // off the edges too
        case 1: t.SetPosition(t.position() + Vector3{uniform(-0.004f, 0.004f), uniform(-0.004f, 0.004f), 0}); break;
        case 2: t.SetLocalRotation(chance(0.3) ? 0.0f : uniform(0, 360)); break;  // a copy, or triangles
        case 3: s->SetEnabled(!s->enabled()); break;
        case 4: s->SetSortingOrder(pick(4)); break;
        case 5: s->SetColor({uniform(0, 1), 1, uniform(0, 1), chance(0.5) ? 1.0f : uniform(0, 1)}); break;
        case 6: s->SetSprite(art[pick(3)]); break;
        case 7: s->SetFlipX(!s->flipX()); break;
        default: t.SetLocalScale({uniform(0.3f, 2.5f), uniform(0.3f, 2.5f), 1}); break;
      }
    }
    if (calm != 0 && chance(0.05)) camera->SetBackgroundColor({uniform(0, 1), uniform(0, 1), uniform(0, 1), 1});
    if (calm != 0 && chance(0.08)) backdrop.SetEnabled(!backdrop.enabled());
    if (calm != 0 && chance(0.08)) backdrop.transform().SetPosition({uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f), 0});
    RunFrames(1);
    const Graphics& g = window->graphics();
    if (g.drewWhole()) ++whole;
    else if (g.damagedPixels() == 0) ++unchanged;
    else ++partial;
    fromKept += g.keptPixels() > 0;
    ASSERT_EQ(Differing(*window->surface(), reference.Draw()), 0) << "frame " << frame;
  }
  // The run took every path: frames drawn whole, in part, and not at all, and the still
  // backdrop copied from its kept picture.
  EXPECT_GT(whole, 1);
  EXPECT_GT(partial, 20);
  EXPECT_GT(unchanged, 5);
  EXPECT_GT(fromKept, 10);
}

TEST_P(RenderDamageTest, AStillBackdropIsCopiedFromItsKeptPictureUntilItMovesOrChanges) {
  // A backdrop larger than the view, shown scaled (sampled linearly), with a sprite moving over
  // it: once it holds still its picture is drawn over a few frames and then copied; moved,
  // tinted or given another image, it is sampled again until it holds still again.
  WholeFrames reference(kWidth, kHeight);
  ASSERT_TRUE(reference.ok()) << SDL_GetError();
  SpriteSettings coarse;
  coarse.pixelsPerUnit = 9;
  const auto art = MakeSprite(24, 44, [](int x, int y) { return Rgba{40 + x * 5, 90 + y * 3, 60, 255}; }, coarse);
  const auto other = MakeSprite(24, 44, [](int x, int y) { return Rgba{200, 10 + x * 3, y * 5, 255}; }, coarse);
  SpriteRenderer& backdrop = AddSprite("backdrop", art, {0.013f, -0.021f, 0});
  backdrop.SetSortingOrder(-5);
  SpriteRenderer& mover = AddSprite("mover", MakeSprite(24, 24, [](int x, int y) { return Rgba{x * 10, y * 10, 200, 90 + x * 4}; }), {0, 0, 0});
  const Graphics& g = window->graphics();
  int frame = 0;
  // Runs frames, each compared with the frame drawn whole, until one copies the kept picture;
  // returns how many it took (0: none within 20).
  auto framesUntilKept = [&](const char* what) {
    for (int n = 1; n <= 20; ++n) {
      ++frame;  // the mover moves every frame, so every frame has damage
      mover.transform().SetPosition({-0.6f + 0.03f * static_cast<float>(frame % 40), 0.5f - 0.02f * static_cast<float>(frame % 50), 0});
      RunFrames(1);
      EXPECT_EQ(Differing(*window->surface(), reference.Draw()), 0) << what << " (frame " << frame << ")";
      if (g.keptPixels() > 0) return n;
    }
    return 0;
  };
  // The frame that takes it, the frames that draw it, then the first that copies it.
  const int wait = Graphics::kKeptDrawnInFrames + 2;
  EXPECT_EQ(framesUntilKept("at first"), wait);
  EXPECT_EQ(framesUntilKept("still"), 1);
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"moved", [&] { backdrop.transform().SetPosition({0.05f, -0.02f, 0}); }},
      {"tinted", [&] { backdrop.SetColor({1, 0.9f, 0.8f, 1}); }},
      {"another image", [&] { backdrop.SetSprite(other); }},
      {"moved back and forth", [&] {
         backdrop.transform().SetPosition({0.02f, -0.02f, 0});
         RunFrames(3);
         backdrop.transform().SetPosition({0.05f, -0.02f, 0});
       }},
  };
  for (const auto& c : changes) {
    c.change();
    EXPECT_EQ(framesUntilKept(c.what), wait) << c.what;
  }
  backdrop.SetEnabled(false);
  RunFrames(1);
  EXPECT_EQ(g.keptPixels(), 0u) << "no backdrop";
  backdrop.SetEnabled(true);
  EXPECT_EQ(framesUntilKept("back"), wait);
}

TEST_P(RenderDamageTest, AnOpaqueCurtainSlidingOverTheSceneShowsExactlyTheFrameDrawnWhole) {
  // Where an opaque copy covers a damaged rectangle across, nothing beneath it is cleared or
  // drawn there; above and below it everything is. A curtain wider than the view slides down
  // over a backdrop and moving sprites, at sub-pixel steps, a translucent sprite and a turned
  // one over it, another opaque sprite beneath: every frame must be the frame drawn whole.
  ASSERT_TRUE(window->graphics().drawsChangesOnly());
  WholeFrames reference(kWidth, kHeight);
  ASSERT_TRUE(reference.ok()) << SDL_GetError();
  SpriteSettings coarse;
  coarse.pixelsPerUnit = 10;
  SpriteRenderer& backdrop =
      AddSprite("backdrop", MakeSprite(20, 40, [](int x, int y) { return Rgba{40 + x, 90 + y, 60, 255}; }, coarse), {0, 0, 0});
  backdrop.SetSortingOrder(-5);
  SpriteRenderer& below = AddSprite("below", MakeSprite(30, 18, [](int x, int y) { return Rgba{255 - x * 8, 120, y * 14, 255}; }), {0.3f, 1, 0});
  SpriteRenderer& glass = AddSprite("glass", MakeSprite(24, 24, [](int x, int y) { return Rgba{x * 10, y * 10, 200, 60 + (x + y) * 4}; }), {-0.4f, -1, 0});
  SpriteRenderer& curtain =
      AddSprite("curtain", MakeSprite(24, 44, [](int x, int y) { return Rgba{200, 30 + x * 5, 40 + y * 4, 255}; }, coarse), {0, 4.6f, 0});
  curtain.SetSortingOrder(2);
  SpriteRenderer& over = AddSprite("over", MakeSprite(24, 24, [](int x, int y) { return Rgba{250, x * 10, y * 10, 40 + x * 8}; }), {0.2f, 0, 0});
  over.SetSortingOrder(3);
  SpriteRenderer& turned = AddSprite("turned", MakeSprite(30, 18, [](int x, int y) { return Rgba{x * 8, 255, y * 14, 255}; }), {-0.3f, 0.5f, 0});
  turned.SetSortingOrder(3);
  turned.transform().SetLocalRotation(30);
  int covered = 0;
  for (int frame = 0; frame < 40; ++frame) {
    curtain.transform().SetPosition({0.013f * static_cast<float>(frame % 3), 4.6f - 0.2337f * static_cast<float>(frame), 0});
    below.transform().SetPosition({0.3f - 0.01f * static_cast<float>(frame), 1 - 0.05f * static_cast<float>(frame), 0});
    glass.transform().SetPosition({-0.4f + 0.02f * static_cast<float>(frame), -1 + 0.03f * static_cast<float>(frame), 0});
    over.transform().SetPosition({0.2f, 1.5f - 0.08f * static_cast<float>(frame), 0});
    turned.transform().SetLocalRotation(30 + 7 * static_cast<float>(frame));
    if (frame == 25) backdrop.SetEnabled(false);
    RunFrames(1);
    ASSERT_EQ(Differing(*window->surface(), reference.Draw()), 0) << "frame " << frame;
    covered += std::abs(At({0.9f, 0, 0}).r - 200) <= 3;  // only the curtain is that red there
  }
  EXPECT_GT(covered, 5) << "the curtain was over the middle of the view in some frames";
}

TEST_P(RenderDamageTest, WhatAnOpaqueCoverHidesIsSkippedAndEveryFrameIsStillTheFrameDrawnWhole) {
  // Where a cover (a copy in an opaque colour whose samples read only opaque texels, or such an
  // axis-aligned quad of triangles: a sliced panel's middle) lies over damage, that part is
  // drawn from the cover on, neither cleared nor drawn beneath; the parts round it are drawn as
  // before. In each case things move beneath, between and over the covers at sub-pixel steps:
  // every frame must be the frame drawn whole, which skips nothing, and the covers must have
  // been used, or, where a cover's edge samples a translucent texel, not.
  ASSERT_TRUE(window->graphics().drawsChangesOnly());
  WholeFrames reference(kWidth, kHeight);
  ASSERT_TRUE(reference.ok()) << SDL_GetError();
  const std::shared_ptr<Sprite> opaque =
      MakeSprite(30, 20, [](int x, int y) { return Rgba{40 + x * 6, 220 - y * 9, 90 + x * y % 100, 255}; });
  // Opaque but for a ring of translucent texels round it, three wide on the left and the
  // bottom (so a mirrored copy's cover is not its unmirrored one): only the pixels whose samples
  // stay inside the ring are covered.
  const std::shared_ptr<Sprite> softEdged = MakeSprite(24, 24, [](int x, int y) {
    const bool ring = x < 3 || y == 0 || x == 23 || y > 20;
    return Rgba{200 - x * 4, 60 + y * 6, 30 + x * y % 50, ring ? 110 : 255};
  });
  const std::shared_ptr<Sprite> glass =
      MakeSprite(24, 24, [](int x, int y) { return Rgba{x * 10, y * 10, 200, 60 + (x + y) * 4}; });
  // A panel of 24 texels with an 8-texel border and rounded corners; with a soft seam the
  // border's column next to the middle is translucent, and the middle's edge samples it.
  SpriteSettings nine;
  nine.borderLeft = nine.borderRight = nine.borderTop = nine.borderBottom = 8;
  auto panel = [&](bool softSeam) {
    return MakeSprite(
        24, 24,
        [softSeam](int x, int y) {
          const int dx = std::max({0, 4 - x, x - 19}), dy = std::max({0, 4 - y, y - 19});
          const int alpha = dx * dx + dy * dy > 16 ? 0 : softSeam && x == 7 ? 150 : 255;
          return Rgba{250 - y * 3, 235 - x * 2, 200 + x, alpha};
        },
        nine);
  };
  const std::shared_ptr<Sprite> solidPanel = panel(false), seamedPanel = panel(true);

  std::vector<SpriteRenderer*> made;
  auto add = [&](const std::shared_ptr<Sprite>& art, int order, Vector3 scale) -> SpriteRenderer& {
    SpriteRenderer& r = AddSprite("s" + std::to_string(made.size()), art, {0, 0, 0});
    r.SetSortingOrder(order);
    r.transform().SetLocalScale(scale);
    made.push_back(&r);
    return r;
  };
  auto place = [](SpriteRenderer* r, float x, float y) { r->transform().SetPosition({x, y, 0}); };
  struct Case {
    const char* name;
    bool covers;  // the covers are used
    std::function<std::function<void(float)>()> make;  // the scene; what moves at frame t
  };
  const Case cases[] = {
      {"an opaque sprite hanging over the view's edges", true,
       [&] {
         SpriteRenderer* under = &add(glass, 0, {3, 3, 1});
         SpriteRenderer* cover = &add(opaque, 1, {4, 4.5f, 1});
         return std::function<void(float)>([=](float t) {
           // Round the view's edges: off the left, the top, the right and the bottom in turn.
           const float edges[4][2] = {{-1.1f, 0.3f}, {0.2f, 2.05f}, {1.05f, -0.6f}, {-0.3f, -2.1f}};
           const auto at = static_cast<int>(t) / 6 % 4;
           place(cover, edges[at][0] + 0.0137f * t, edges[at][1] - 0.0093f * t);
           place(under, edges[at][0] + 0.2f - 0.021f * t, edges[at][1] + 0.1f + 0.017f * t);
         });
       }},
      {"overlapping opaque sprites with a translucent one between", true,
       [&] {
         SpriteRenderer* under = &add(glass, 0, {4, 4, 1});
         SpriteRenderer* a = &add(opaque, 1, {4, 4, 1});
         SpriteRenderer* between = &add(glass, 2, {3, 3, 1});
         SpriteRenderer* b = &add(softEdged, 3, {3.3f, 3.3f, 1});
         return std::function<void(float)>([=](float t) {
           place(under, -0.5f + 0.031f * t, 0.4f - 0.027f * t);
           place(a, -0.2f + 0.0071f * t, 0.1f);
           place(between, 0.3f - 0.023f * t, -0.2f + 0.019f * t);
           place(b, 0.1f, -0.3f + 0.0113f * t);
         });
       }},
      {"a still cover beneath a translucent sprite, things moving under both", true,
       [&] {
         SpriteRenderer* under = &add(glass, 0, {2, 2, 1});
         SpriteRenderer* cover = &add(opaque, 1, {5, 6, 1});
         SpriteRenderer* over = &add(glass, 2, {2.5f, 2.5f, 1});
         place(cover, 0.013f, 0);
         return std::function<void(float)>([=](float t) {
           place(under, -0.6f + 0.05f * t, -0.5f + 0.043f * t);
           place(over, 0.5f - 0.047f * t, 0.6f - 0.051f * t);
         });
       }},
      {"a cover moving over a still one", true,
       [&] {
         SpriteRenderer* still = &add(softEdged, 1, {5, 5, 1});
         SpriteRenderer* moving = &add(opaque, 2, {3, 3, 1});
         place(still, -0.2f, 0.3f);
         return std::function<void(float)>([=](float t) { place(moving, -0.7f + 0.061f * t, 0.9f - 0.047f * t); });
       }},
      {"flipped and stretched soft-edged copies", true,
       [&] {
         SpriteRenderer* under = &add(glass, 0, {4, 5, 1});
         SpriteRenderer* flippedX = &add(softEdged, 1, {4.3f, 3.1f, 1});
         flippedX->SetFlipX(true);
         SpriteRenderer* flippedY = &add(softEdged, 2, {2.9f, 5.7f, 1});
         flippedY->SetFlipY(true);
         SpriteRenderer* both = &add(softEdged, 3, {-3.6f, 3.6f, 1});  // mirrored by its scale
         both->SetFlipY(true);
         return std::function<void(float)>([=](float t) {
           place(under, -0.4f + 0.037f * t, 0.3f - 0.029f * t);
           place(flippedX, -0.3f + 0.0061f * t, 0.5f + 0.0047f * t);
           place(flippedY, 0.35f - 0.0053f * t, -0.1f);
           place(both, 0.0f, -1.2f + 0.0077f * t);
         });
       }},
      {"linear sampling at a magnified cover's edge", true,
       [&] {
         SpriteRenderer* under = &add(glass, 0, {3, 7, 1});
         SpriteRenderer* cover = &add(softEdged, 1, {6.37f, 9.13f, 1});  // a texel 6 to 9 pixels
         return std::function<void(float)>([=](float t) {
           place(under, -0.9f + 0.071f * t, 0.2f);
           place(cover, 0.0037f * t, 0.0029f * t);
         });
       }},
      {"a sliced panel's opaque middle", true,
       [&] {
         SpriteRenderer* under = &add(glass, 0, {3, 3, 1});
         SpriteRenderer* p = &add(solidPanel, 1, {1, 1, 1});
         p->SetDrawMode(SpriteDrawMode::Sliced);
         p->SetSize({1.37f, 2.61f});
         SpriteRenderer* over = &add(glass, 2, {2, 2, 1});
         return std::function<void(float)>([=](float t) {
           place(under, -0.8f + 0.067f * t, 1.1f - 0.083f * t);
           place(p, 0.0031f * t, 0.0023f * t);
           place(over, 0.4f - 0.03f * t, -0.9f + 0.05f * t);
         });
       }},
      {"a sliced middle whose edge samples a translucent seam", false,
       [&] {
         SpriteRenderer* under = &add(glass, 0, {3, 3, 1});
         SpriteRenderer* p = &add(seamedPanel, 1, {1, 1, 1});
         p->SetDrawMode(SpriteDrawMode::Sliced);
         p->SetSize({1.37f, 2.61f});
         return std::function<void(float)>([=](float t) {
           place(under, -0.8f + 0.067f * t, 1.1f - 0.083f * t);
           place(p, 0.0031f * t, 0.0023f * t);
         });
       }},
  };
  for (const Case& c : cases) {
    const std::function<void(float)> step = c.make();
    std::size_t covered = 0;
    for (int frame = 0; frame < 24; ++frame) {
      step(static_cast<float>(frame));
      RunFrames(1);
      ASSERT_EQ(Differing(*window->surface(), reference.Draw()), 0) << c.name << ", frame " << frame;
      covered += window->graphics().coveredPixels();
    }
    if (c.covers) EXPECT_GT(covered, 0u) << c.name;
    else EXPECT_EQ(covered, 0u) << c.name;
    for (SpriteRenderer* r : made) r->SetEnabled(false);
    made.clear();
  }
}

TEST_P(RenderDamageTest, WhatChangesWhollyBeneathAStillCoverIsNotDrawnAgain) {
  // A sprite moving beneath a still opaque sprite that hides it changes no pixel: those frames
  // draw nothing. Once it shows past the cover's edge, what shows is drawn again, exactly.
  ASSERT_TRUE(window->graphics().drawsChangesOnly());
  WholeFrames reference(kWidth, kHeight);
  ASSERT_TRUE(reference.ok()) << SDL_GetError();
  SpriteRenderer& under =
      AddSprite("under", MakeSprite(24, 24, [](int x, int y) { return Rgba{x * 10, y * 10, 200, 60 + (x + y) * 4}; }), {0, 0, 0});
  SpriteRenderer& cover =
      AddSprite("cover", MakeSprite(30, 20, [](int x, int y) { return Rgba{40 + x * 6, 220 - y * 9, 90, 255}; }), {0, 0, 0});
  cover.SetSortingOrder(1);
  cover.transform().SetLocalScale({5, 8, 1});  // 150 by 160 pixels round the view's middle
  const Graphics& g = window->graphics();
  RunFrames(2);
  for (int frame = 0; frame < 30; ++frame) {
    // Within the cover for the first frames (24 pixels wide, up to 50 from the middle), then
    // out past its right edge.
    under.transform().SetPosition({-0.5f + 0.043f * static_cast<float>(frame), 0.011f * static_cast<float>(frame), 0});
    RunFrames(1);
    ASSERT_EQ(Differing(*window->surface(), reference.Draw()), 0) << "frame " << frame;
    if (frame < 18) {
      EXPECT_EQ(g.damagedPixels(), 0u) << "frame " << frame << ": the sprite is wholly hidden";
    }
  }
  EXPECT_GT(g.damagedPixels(), 0u) << "past the cover's edge it shows";
}

TEST_P(RenderDamageTest, AFrameRedrawsOnlyWhatChangedAndAllOfItAfterInvalidate) {
  const std::size_t all = static_cast<std::size_t>(kWidth) * kHeight;
  SpriteRenderer& a = AddSprite("a", MakeSprite(20, 20, Solid(kRed)), {0, 0, 0});
  AddSprite("b", MakeSprite(20, 20, Solid(kGreen)), {-0.5f, 1, 0});
  RunFrames(1);
  Graphics& g = window->graphics();
  EXPECT_TRUE(g.drewWhole()) << "the first frame";
  EXPECT_EQ(g.damagedPixels(), all);
  RunFrames(1);
  EXPECT_FALSE(g.drewWhole());
  EXPECT_EQ(g.damagedPixels(), 0u) << "nothing changed";
  EXPECT_TRUE(g.damage().empty());

  a.transform().SetPosition({0.3f, 0, 0});  // 30 pixels right: where it was and where it is
  RunFrames(1);
  EXPECT_FALSE(g.drewWhole());
  EXPECT_GE(g.damagedPixels(), 2u * 20 * 20);
  EXPECT_LE(g.damagedPixels(), 4u * 32 * 32) << "the tiles round the sprite's two places";
  for (const SDL_Rect& r : g.damage()) {
    EXPECT_GE(r.y, 200 - 32);
    EXPECT_LE(r.y + r.h, 200 + 32) << "the green sprite, a hundred pixels up, is not drawn again";
  }
  EXPECT_TRUE(Frame({0.3f, 0, 0}).Near(kRed));
  EXPECT_TRUE(At({0, 0, 0}).Near(kBlack)) << "where it was is cleared";

  // Something else wrote into the target: after Invalidate the frame is drawn whole again.
  SDL_Surface& target = *window->surface();
  std::fill_n(static_cast<std::uint32_t*>(target.pixels), target.h * target.pitch / 4, 0xFFFF00FFu);
  g.Invalidate();
  RunFrames(1);
  EXPECT_TRUE(g.drewWhole());
  EXPECT_TRUE(At({-0.5f, 1, 0}).Near(kGreen));
  EXPECT_TRUE(At({0.9f, -1.9f, 0}).Near(kBlack));

  camera->SetBackgroundColor({0, 0, 1, 1});
  RunFrames(1);
  EXPECT_TRUE(g.drewWhole()) << "a new background colour";
  EXPECT_TRUE(At({0.9f, -1.9f, 0}).Near(kBlue));
}

// Regression: an SVG drawn at two very different sizes in every frame (a food on its rope and
// the same food small in an order) was rasterised again for each of them in every frame, so
// nothing that showed it ever stayed the same from one frame to the next.
TEST_P(RenderDamageTest, AnSvgDrawnAtTwoSizesEveryFrameKeepsATextureForEach) {
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
      R"(<circle cx="5" cy="5" r="4" fill="#00ff00"/></svg>)";
  std::string error;
  SpriteSettings ppu10;
  ppu10.pixelsPerUnit = 10;
  const std::shared_ptr<Sprite> sprite = Sprite::Decode(svg, "art/Pea", ppu10, error);
  ASSERT_TRUE(sprite) << error;
  AddSprite("large", sprite, {0, 0.8f, 0});
  SpriteRenderer& small = AddSprite("small", sprite, {0, -1, 0});
  small.transform().SetLocalScale({0.2f, 0.2f, 1});
  RunFrames(2);
  RunFrames(1);
  EXPECT_EQ(window->graphics().damagedPixels(), 0u) << "the same two copies as the frame before";
  EXPECT_TRUE(At({0, 0.8f, 0}).Near(kGreen));
  EXPECT_TRUE(At({0, -1, 0}).Near(kGreen));
}

INSTANTIATE_TEST_SUITE_P(Passes, RenderDamageTest,
                         ::testing::Values(DamageCase{"OnePiece", 1, 0}, DamageCase{"ThreeBandsOnThreads", 3, 0},
                                           DamageCase{"ThreeBandsWhenWorthIt", 3, Graphics::kMinWorkForBands}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skewers::testing

// What a headless frame clears and where it is drawn: only the pixels the frame before drew are
// cleared (less what an opaque copy drawn first covers), yet every frame looks exactly as if it
// had been drawn on a cleared target; a frame too small to pay for the band threads is drawn in
// one piece on the calling thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "RenderTestSupport.h"
#include "platform/scene/Transform.h"

namespace skewers::testing {
namespace {

/// Pixels of `a` and `b` that differ.
int Differing(const SDL_Surface& a, const SDL_Surface& b) {
  int n = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) n += !PixelAt(a, x, y).Near(PixelAt(b, x, y), 0);
  return n;
}

/// bands: the window's band threads; minWork: the threshold for sending a frame to them.
struct ClearCase {
  const char* name;
  int bands;
  double minWork;
};

class RenderClearTest : public RenderTest, public ::testing::WithParamInterface<ClearCase> {
 protected:
  void SetUp() override {
    window.reset();
    WindowSettings settings;
    settings.headless = true;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.renderThreads = GetParam().bands;
    window = Window::Open(settings);
    window->graphics().SetMinWorkForBands(GetParam().minWork);
  }
  /// The same frame drawn afresh: the target is filled with a colour no frame draws and the
  /// pass is started again, so it knows nothing of what is in the target; no pixel of that
  /// colour may be left.
  SurfacePtr FromScratch() {
    SDL_Surface& target = *window->surface();
    for (int y = 0; y < target.h; ++y)
      std::fill_n(static_cast<std::uint32_t*>(target.pixels) + y * target.pitch / 4, target.w, kPoison);
    window->graphics().UseBands(target, GetParam().bands);
    window->graphics().SetMinWorkForBands(GetParam().minWork);
    RunFrames(1);
    SurfacePtr frame = window->ReadPixels();
    int poisoned = 0;
    for (int y = 0; y < frame->h; ++y)
      for (int x = 0; x < frame->w; ++x) poisoned += PixelAt(*frame, x, y).Near({255, 0, 255}, 0);
    EXPECT_EQ(poisoned, 0) << "pixels neither cleared nor drawn";
    return frame;
  }
  static constexpr std::uint32_t kPoison = 0xFFFF00FFu;  // opaque magenta
};

TEST_P(RenderClearTest, EveryFrameLooksAsIfDrawnOnAClearedTarget) {
  // An opaque backdrop drawn first (a copy), a half-transparent sprite over it.
  SpriteSettings coarse;
  coarse.pixelsPerUnit = 10;
  SpriteRenderer& backdrop = AddSprite("backdrop", MakeSprite(20, 20, Solid(kGreen), coarse), {0, 0, 0});
  backdrop.transform().SetLocalScale({1, 2, 1});  // the whole 2 × 4 view
  backdrop.SetSortingOrder(-1);
  SpriteRenderer& mover = AddSprite("mover", MakeSprite(30, 30, Solid({255, 0, 0, 160})), {-0.5f, 1, 0});
  camera->SetBackgroundColor({0.2f, 0.1f, 0.3f, 1});

  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"the first frame", [] {}},
      {"nothing changed", [] {}},
      {"the sprite moved", [&] { mover.transform().SetPosition({0.6f, -1.2f, 0}); }},
      {"the sprite turned", [&] { mover.transform().SetLocalRotation(30); }},
      {"the backdrop covers the left half only",
       [&] {
         backdrop.transform().SetLocalScale({0.5f, 2, 1});
         backdrop.transform().SetPosition({-0.5f, 0, 0});
       }},
      {"the backdrop slid off the left edge", [&] { backdrop.transform().SetPosition({-1.3f, 0.4f, 0}); }},
      {"the backdrop is turned: triangles, not a copy", [&] { backdrop.transform().SetLocalRotation(10); }},
      {"the backdrop is gone", [&] { backdrop.SetEnabled(false); }},
      {"a new background colour", [&] { camera->SetBackgroundColor({0.9f, 0.8f, 0.1f, 1}); }},
      {"the sprite is gone: nothing is drawn", [&] { mover.SetEnabled(false); }},
      {"the backdrop is back over the whole view",
       [&] {
         backdrop.SetEnabled(true);
         backdrop.transform().SetLocalRotation(0);
         backdrop.transform().SetLocalScale({1, 2, 1});
         backdrop.transform().SetPosition({0, 0, 0});
       }},
      {"the sprite is back over it", [&] { mover.SetEnabled(true); }},
      {"a new background colour behind the backdrop", [&] { camera->SetBackgroundColor({0, 0, 1, 1}); }},
      {"the sprite moved half off the view", [&] { mover.transform().SetPosition({0.95f, 1.9f, 0}); }},
  };
  for (const Step& step : steps) {
    step.change();
    RunFrames(1);
    SurfacePtr drawn = window->ReadPixels();
    SurfacePtr fresh = FromScratch();
    ASSERT_TRUE(drawn && fresh);
    EXPECT_EQ(Differing(*drawn, *fresh), 0) << "after " << step.what;
  }
}

TEST_P(RenderClearTest, AFrameClearsWhatTheLastOneDrewLessAnOpaqueBackdrop) {
  const std::size_t all = static_cast<std::size_t>(kWidth) * kHeight;
  RunFrames(1);
  EXPECT_EQ(window->graphics().clearedPixels(), all) << "the first frame clears everything";
  RunFrames(1);
  EXPECT_EQ(window->graphics().clearedPixels(), 0u) << "an empty frame after an empty one";

  SpriteRenderer& small = AddSprite("small", MakeSprite(20, 20, Solid(kRed)), {0, 0, 0});  // 20 × 20 pixels
  RunFrames(2);
  EXPECT_GT(window->graphics().clearedPixels(), 0u);
  EXPECT_LE(window->graphics().clearedPixels(), 24u * 24u) << "about the sprite's own pixels";

  camera->SetBackgroundColor({0.5f, 0.5f, 0.5f, 1});
  RunFrames(1);
  EXPECT_EQ(window->graphics().clearedPixels(), all) << "a new background colour clears everything";

  SpriteSettings coarse;
  coarse.pixelsPerUnit = 10;
  SpriteRenderer& backdrop = AddSprite("backdrop", MakeSprite(20, 20, Solid(kGreen), coarse), {0, 0, 0});
  backdrop.transform().SetLocalScale({1, 2, 1});
  backdrop.SetSortingOrder(-1);
  RunFrames(2);
  EXPECT_EQ(window->graphics().clearedPixels(), 0u) << "an opaque copy over the whole view needs no clear";
  camera->SetBackgroundColor({0.1f, 0.5f, 0.5f, 1});
  RunFrames(1);
  EXPECT_EQ(window->graphics().clearedPixels(), 0u) << "not even for a new background colour";

  backdrop.SetColor({1, 1, 1, 0.99f});  // no longer opaque: what is under it shows through
  RunFrames(1);
  EXPECT_GT(window->graphics().clearedPixels(), all / 2);
  (void)small;
}

INSTANTIATE_TEST_SUITE_P(Passes, RenderClearTest,
                         ::testing::Values(ClearCase{"OnePiece", 1, 0}, ClearCase{"ThreeBandsOnThreads", 3, 0},
                                           ClearCase{"ThreeBandsWhenWorthIt", 3, Graphics::kMinWorkForBands}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, AFrameGoesToTheBandsOnlyWhenItHasTheWorkForThem) {
  window.reset();
  WindowSettings settings;
  settings.headless = true;
  settings.width = kWidth;
  settings.height = kHeight;
  settings.renderThreads = 2;
  window = Window::Open(settings);
  ASSERT_EQ(window->graphics().bands(), 2);
  RunFrames(2);
  EXPECT_EQ(window->graphics().bandsUsed(), 1) << "an empty frame";
  AddSprite("small", MakeSprite(20, 20, Solid(kRed)), {0, 0, 0});
  RunFrames(1);
  EXPECT_EQ(window->graphics().bandsUsed(), 1) << "one small sprite";
  SpriteSettings coarse;
  coarse.pixelsPerUnit = 10;
  for (int i = 0; i < 4; ++i)  // four layers over the whole view: 320,000 pixels to blend
    AddSprite("layer", MakeSprite(20, 40, Solid({0, 0, 255, 100}), coarse), {0, 0, 0});
  RunFrames(1);
  EXPECT_EQ(window->graphics().bandsUsed(), 2) << "a frame of four layers over the whole view";
}

}  // namespace
}  // namespace skewers::testing

// The test window drawn twice — in a real window on an X server (Xvfb, started for the test on
// a display of its own) through SDL's renderer, and headless by the engine's rasteriser — must
// look the same: what a headless screenshot shows is what a player sees. When no X server can
// be started the test says why and is skipped, never passed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "UITestSupport.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneLoader.h"
#include "support/Xvfb.h"

namespace skewers::testing {
namespace {

class WindowAgreementTest : public EngineTest {
 protected:
  static constexpr int kWidth = 540, kHeight = 960;

  /// The test window's third frame drawn in `window`, on a fresh engine.
  SurfacePtr DrawTestWindow(std::unique_ptr<Window>& window) {
    EXPECT_NE(SceneLoader::LoadScene("scenes/UITest"), nullptr);
    RunFrames(3);
    return window->ReadPixels();
  }
};

TEST_F(WindowAgreementTest, TheTestWindowLooksTheSameInARealWindowAndHeadless) {
  Xvfb server;
  if (server.display().empty()) GTEST_SKIP() << "no X server for a real window: " << server.failure();
  std::optional<ScopedRealWindowDriver> driver(std::in_place, server);

  // The X and GL libraries SDL loads for a real window keep a few allocations to the end of the
  // program (libdbus, Mesa's drivers); they are not the engine's to free, so the leak checker of
  // the sanitizer build does not count what is allocated while the real window lives.
  std::optional<LeakCheckPause> pause(std::in_place);
  WindowSettings real;
  real.width = kWidth;
  real.height = kHeight;
  real.vsync = false;
  std::unique_ptr<Window> window = Window::Open(real);
  if (!window) {
    GTEST_SKIP() << "Xvfb runs on " << server.display() << " but SDL cannot open a window on it: " << SDL_GetError();
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(window->renderer(), &info);
  ASSERT_EQ(Screen::width(), kWidth);
  ASSERT_EQ(Screen::height(), kHeight);
  SurfacePtr windowed = DrawTestWindow(window);
  ASSERT_TRUE(windowed);
  window.reset();
  driver.reset();
  pause.reset();

  Restart({});
  WindowSettings headless;
  headless.headless = true;
  headless.width = kWidth;
  headless.height = kHeight;
  window = Window::Open(headless);
  ASSERT_TRUE(window);
  SurfacePtr drawn = DrawTestWindow(window);
  ASSERT_TRUE(drawn);

  // Pixel by pixel: the largest difference of a channel, how many pixels differ by more than a
  // rounding, and the mean difference.
  long long total = 0, differing = 0;
  int worst = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Rgba a = PixelAt(*windowed, x, y), b = PixelAt(*drawn, x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      worst = std::max(worst, d);
      total += d;
      differing += d > 4;
    }
  const double pixels = static_cast<double>(kWidth) * kHeight;
  const double mean = static_cast<double>(total) / pixels;
  RecordProperty("renderer", info.name ? info.name : "?");
  RecordProperty("meanDifference", std::to_string(mean));
  RecordProperty("worstDifference", worst);
  RecordProperty("pixelsDifferingBy4", static_cast<int>(differing));
  // Measured with Mesa's OpenGL renderer: a mean of 0.02 and no channel more than 2 apart.
  const std::string renderer = info.name ? info.name : "?";
  EXPECT_LT(mean, 0.25) << "mean channel difference; renderer " << renderer;
  EXPECT_LE(worst, 12) << "renderer " << renderer;
  EXPECT_LT(static_cast<double>(differing) / pixels, 0.001)
      << differing << " pixels differ by more than 4 (worst " << worst << "); renderer " << renderer;
}

}  // namespace
}  // namespace skewers::testing

// The game program run headless as a player or a script would start it: screenshots of a
// chosen frame at a chosen size, and the fall-back to headless when there is no display.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "app/App.h"
#include "app/CommandLine.h"
#include "platform/base/Debug.h"
#include "support/TempDir.h"

namespace skewers {
namespace {

/// Sets (or, with nullopt, removes) an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(GameProgramTest, AHeadlessScreenshotOfTheStartSceneHasTheAskedSizeAndShowsTheMenuBackdrop) {
  testing::TempDir temp("game-program");
  const auto file = temp.path() / "shot.png";
  LogCapture log;
  CommandLine options;
  options.headless = true;
  options.frames = 3;
  options.screenshot = file.string();
  options.screenshotFrame = 2;
  options.width = 270;
  options.height = 480;
  EXPECT_EQ(RunGame(options), 0);
  SDL_Surface* shot = IMG_Load(file.string().c_str());
  ASSERT_TRUE(shot) << IMG_GetError();
  EXPECT_EQ(shot->w, 270);
  EXPECT_EQ(shot->h, 480);
  Uint32 px = 0;
  std::memcpy(&px, static_cast<std::uint8_t*>(shot->pixels) + 240 * shot->pitch + 135 * shot->format->BytesPerPixel,
              shot->format->BytesPerPixel);
  Uint8 r, g, b, a;
  SDL_GetRGBA(px, shot->format, &r, &g, &b, &a);
  // The centre of the screen is the main menu's beach sky (light blue), not the camera's paper
  // background (#F3E3C3) the scene would show without its backdrop.
  EXPECT_NE((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0xF3, 0xE3, 0xC3}));
  EXPECT_GT(b, 200) << "the sky";
  EXPECT_GT(b, r + 40) << "the sky";
  SDL_FreeSurface(shot);
  EXPECT_FALSE(log.Contains("", LogLevel::Error));
}

TEST(GameProgramTest, AScreenshotOfAFrameTheRunNeverReachesIsAnError) {
  LogCapture log;
  CommandLine options;
  options.headless = true;
  options.frames = 2;
  testing::TempDir temp("game-program");
  options.screenshot = (temp.path() / "never.png").string();
  options.screenshotFrame = 5;
  EXPECT_EQ(RunGame(options), 1);
  EXPECT_TRUE(log.Contains("frame 5 was not written (the run ended at frame 2)", LogLevel::Error));
}

TEST(GameProgramTest, WithNoDisplayTheGameSaysSoAndRunsHeadless) {
  ScopedEnv display("DISPLAY", std::nullopt);
  ScopedEnv wayland("WAYLAND_DISPLAY", "");
  EXPECT_FALSE(HasDisplay());
  LogCapture log;
  CommandLine options;  // not asked to be headless
  options.frames = 3;
  EXPECT_EQ(RunGame(options), 0);
  EXPECT_TRUE(log.Has("skewers: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running headless"));
}

}  // namespace
}  // namespace skewers

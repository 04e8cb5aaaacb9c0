// The window's application events, injected through SDL's event queue and taken in the
// Input phase of a real frame: pause on focus loss and minimise, resume on focus regain, one
// quit on close, F11, and screenshots of a chosen frame.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/Screen.h"
#include "platform/system/Input.h"
#include "platform/system/Window.h"
#include "support/Harness.h"
#include "support/HeadlessWindow.h"
#include "support/TempDir.h"

namespace skewers::testing {
namespace {

// Each test queues SDL events or a request first and then calls RunFrames, because the window acts
// on them only while a frame runs. What the component recorded as "app" receives is then read back
// from the trace.
class WindowTest : public EngineTest {
 protected:
  WindowTest() {
    window = OpenHeadlessWindow(90, 160);
    CreateRecorded("app");
  }
  // A derived destructor finishes before its base's begins, so the window closes while the
  // EngineTest part still exists.
  ~WindowTest() override { window.reset(); }

  // SDL_PushEvent copies the event, so the local may go out of scope at once. The braces zero the
  // other fields, so windowID is 0 and the event names no particular window.
  static void PushWindowEvent(Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    SDL_PushEvent(&e);
  }
  static void PushKey(SDL_Keycode key, bool down = true) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  // Matches whole trace lines, so the pause argument counts: OnApplicationPause(true) and
  // OnApplicationPause(false) are separate tallies.
  int Count(const std::string& line) const { return static_cast<int>(std::count(trace.begin(), trace.end(), line)); }

  std::unique_ptr<Window> window;
};

TEST_F(WindowTest, TheHeadlessSurfaceSetsTheScreen) {
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->headless());
  EXPECT_EQ(Screen::width(), 90);
  EXPECT_EQ(Screen::height(), 160);
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 90, 160}));
}

TEST_F(WindowTest, FocusLossAndMinimisePauseOnceAndFocusRegainResumes) {
  RunFrames(1);
  // Drops what the first frame recorded, so the counts below start from zero.
  trace.clear();
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // already paused: not sent again
  RunFrames(1);
  EXPECT_EQ(Count("app.OnApplicationPause(true)"), 1);
  EXPECT_EQ(Count("app.OnApplicationPause(false)"), 0);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  RunFrames(1);
  EXPECT_EQ(Count("app.OnApplicationPause(false)"), 1);
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  RunFrames(1);
  // The trace was not cleared in between: one call is from the focus loss, the second from this
  // minimise.
  EXPECT_EQ(Count("app.OnApplicationPause(true)"), 2) << "minimising alone pauses too";
  // The pause is delivered in the Input phase, before the frame's updates.
  const auto pause = std::find(trace.rbegin(), trace.rend(), "app.OnApplicationPause(true)");
  // The search ran backwards from the newest entry, so one step back on the reverse iterator is
  // the entry recorded just after the pause.
  EXPECT_EQ(*(pause - 1), "app.Update");
}

TEST_F(WindowTest, ClosingTheWindowQuitsTheEngineOnce) {
  RunFrames(1);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  // SDL itself sends SDL_QUIT when the last window closes, so both events can arrive in one frame;
  // together they must give a single quit.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  RunFrames(1);
  EXPECT_TRUE(engine->quitting());
  EXPECT_EQ(Count("app.OnApplicationQuit"), 1);
  EXPECT_EQ(Count("app.OnDestroy"), 1) << "the scene is destroyed cleanly";
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  RunFrames(1);
  EXPECT_EQ(Count("app.OnApplicationQuit"), 1);
}

TEST_F(WindowTest, F11TogglesFullscreenAndStillReachesInput) {
  PushKey(SDLK_F11);
  RunFrames(1);
  EXPECT_TRUE(window->fullscreen());
  EXPECT_TRUE(Screen::fullScreen());
  EXPECT_TRUE(Input::GetKeyDown(SDLK_F11));
  // Release and second press are taken in the same frame, and the press must still count as a new
  // one that toggles back.
  PushKey(SDLK_F11, false);
  PushKey(SDLK_F11);
  RunFrames(1);
  EXPECT_FALSE(window->fullscreen());
}

TEST_F(WindowTest, AScreenshotOfTheRequestedFrameIsAPngOfTheFrame) {
  TempDir temp("window");
  const auto file = temp.path() / "window-test-shot.png";
  window->RequestScreenshot(file.string(), 3);
  // Runs frames 1 and 2; the next call runs 3 and 4, so the file is checked one frame after it was
  // due.
  RunFrames(2);
  EXPECT_FALSE(std::filesystem::exists(file)) << "not before frame 3";
  RunFrames(2);
  ASSERT_TRUE(window->screenshotWritten());
  SurfacePtr shot(IMG_Load(file.string().c_str()));
  ASSERT_TRUE(shot) << IMG_GetError();
  EXPECT_EQ(shot->w, 90);
  EXPECT_EQ(shot->h, 160);
}

TEST_F(WindowTest, AScreenshotThatCannotBeWrittenIsNamedInAnError) {
  window->RequestScreenshot("/nonexistent-dir/shot.png", 1);
  RunFrames(1);
  EXPECT_FALSE(window->screenshotWritten());
  EXPECT_TRUE(log.Contains("/nonexistent-dir/shot.png", LogLevel::Error));
}

TEST_F(WindowTest, ClosingTheWindowLeavesTheFrameLoop) {
  window.reset();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  RunFrames(2);  // nobody takes events any more; the engine runs on
  EXPECT_FALSE(engine->quitting());
  // The quit event is still queued, and SDL's queue belongs to the whole process, so a later test
  // could otherwise take it.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// SDL's dummy video driver (the tests' environment) has windows without a display: the real
// window path runs, drawing with the software renderer into the window's frame buffer.
class RealWindowTest : public EngineTest {};

TEST_F(RealWindowTest, AWindowDrawsPresentsAndFollowsResizes) {
  WindowSettings settings;
  settings.width = 120;
  settings.height = 200;
  auto window = Window::Open(settings);
  ASSERT_TRUE(window) << "SDL_VIDEODRIVER=dummy gives a window without a display";
  EXPECT_FALSE(window->headless());
  EXPECT_EQ(Screen::width(), 120);
  EXPECT_EQ(Screen::height(), 200);
  TempDir temp("window");
  const auto file = temp.path() / "real-window-shot.png";
  window->RequestScreenshot(file.string(), 1);
  RunFrames(1);
  SurfacePtr pixels = window->ReadPixels();
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->w, 120);
  EXPECT_TRUE(window->screenshotWritten()) << "screenshots work in a window too";
  SurfacePtr shot(IMG_Load(file.string().c_str()));
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->h, 200);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  // The event's data1 and data2 stay zero, so the expected height of 300 comes from
  // SDL_SetWindowSize, not from this event.
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  // SDL numbers windows from 1, so this lookup relies on the window above being the first one
  // created since SDL's video subsystem started.
  SDL_SetWindowSize(SDL_GetWindowFromID(1), 150, 300);
  SDL_PushEvent(&e);
  RunFrames(1);
  EXPECT_EQ(Screen::height(), 300) << "the camera is fitted to the new size";
}

}  // namespace
}  // namespace skewers::testing

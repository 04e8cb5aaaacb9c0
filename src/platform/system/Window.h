// Window: where the game draws and where its events come from — an SDL window, or, headless,
// a surface the engine's own rasteriser draws on (no display, no GPU; see Graphics and
// SoftwareRaster). The headless surface keeps an SDL software renderer too, which reads the
// frame back for screenshots and which Graphics::UseSdlRenderer may draw with instead.
//
// Made after the engine and ended before it, the window joins the frame loop: in the Input
// phase it takes SDL's events (pointer and keys go to Input), in the Render phase it draws the
// scene through the main camera, writes a requested screenshot and presents the frame.
//
// Application events: losing focus or being minimised sends Engine::SendApplicationPause(true),
// regaining focus sends false (each only when the state changes); closing the window (or a
// quit request from the system) calls Engine::Quit once. F11 toggles fullscreen.
//
// Supports: a portrait window (540×960 points by default), resizable, high-density displays
// (the drawable is in pixels), vsync, fullscreen on the desktop's resolution, headless runs of
// any size (drawn in bands on several threads, see Graphics), PNG screenshots of any frame in
// either mode. Does not support: several windows, changing the headless size after creation.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/Graphics.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Engine.h"

namespace skewers {

struct WindowSettings {
  /// No window: draw with the engine's rasteriser on a surface.
  bool headless = false;
  /// Window size in points, or the headless surface's size in pixels.
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  std::string title = "Skewers";
  /// Wait for the display's refresh on present (window only).
  bool vsync = true;
  /// Headless only: threads that draw the frame, each a band of its rows; 0 for one per core,
  /// at most 8 and at most one per 128 rows.
  int renderThreads = 0;
  /// Headless only: redraw only where a frame differs from the one before
  /// (Graphics::SetDrawChangesOnly); the pixels are the same either way.
  bool drawChangesOnly = false;
};

class Window {
 public:
  /// Opens the window (or the headless surface) for the running engine. Null after an error
  /// log naming what SDL refused; nothing is left open then.
  static std::unique_ptr<Window> Open(const WindowSettings& settings);
  /// Leaves the frame loop and closes the window; its textures go first.
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool headless() const { return sdlWindow_ == nullptr; }
  bool fullscreen() const { return fullscreen_; }
  /// Switches between a window and the whole display; headless only keeps the flag.
  void SetFullscreen(bool value);

  /// Writes the frame numbered `frame` (Time::frameCount) to the PNG `file` once it is drawn.
  void RequestScreenshot(std::string file, std::int64_t frame);
  /// True once the requested screenshot was written; false before, or when writing failed.
  bool screenshotWritten() const { return screenshotWritten_; }
  /// True when the requested frame was drawn but its screenshot could not be written (the
  /// error was logged then).
  bool screenshotFailed() const { return screenshotFailed_; }
  /// Writes what was drawn last to the PNG `file`. False after an error log naming the file
  /// and the reason (the system's, such as "No such file or directory", when it has one);
  /// a file left half written is removed.
  bool SaveScreenshot(const std::string& file);
  /// What was drawn last, as a new RGBA32 surface; null if SDL cannot read it back.
  SurfacePtr ReadPixels();

  /// Takes one SDL event as the Input phase does (window events, then pointer and keys).
  void HandleEvent(const SDL_Event& event);
  /// Takes every waiting SDL event; the Input phase calls it.
  void PumpEvents();
  /// With `on`, frames are drawn only when a screenshot asks for them: a headless run nobody
  /// watches (the autoplay player's) then spends nothing on pictures no one sees. Off by default.
  void SetDrawOnlyScreenshots(bool on) { drawOnlyScreenshots_ = on; }
  /// Draws the frame and presents it; the Render phase calls it.
  void Render();

  Graphics& graphics() { return *graphics_; }
  SDL_Renderer* renderer() const { return renderer_; }
  /// The headless target; null for a real window.
  SDL_Surface* surface() const { return surface_.get(); }

 private:
  Window() = default;
  void UpdateScreenSize();
  void SetPaused(bool paused);

  std::uint32_t sdlFlags_ = 0;
  SDL_Window* sdlWindow_ = nullptr;
  SurfacePtr surface_;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Graphics> graphics_;
  Engine* engine_ = nullptr;
  std::uint64_t engineRun_ = 0;
  Engine::SystemId inputSystem_ = 0;
  Engine::SystemId renderSystem_ = 0;
  bool fullscreen_ = false;
  bool paused_ = false;
  bool quitSent_ = false;
  std::string screenshotFile_;
  std::int64_t screenshotFrame_ = -1;
  bool screenshotWritten_ = false;
  bool screenshotFailed_ = false;
  bool drawOnlyScreenshots_ = false;
};

}  // namespace skewers

/*
 * Ties one SDL drawing target to the engine's frame loop. `Open` builds the target, its renderer
 * and the `Graphics` on top, then registers two engine systems: one drains SDL's event queue
 * through `HandleEvent`, the other draws, saves a due screenshot and presents. Size changes,
 * fullscreen switches and start-up all go through `UpdateScreenSize`, which keeps `Screen` and
 * `Input` on the same pixel density. The destructor undoes these steps, and it also cleans up
 * after an `Open` that stopped halfway.
 */
#include "platform/system/Window.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/base/Debug.h"
#include "platform/render/ImageLibrary.h"
#include "platform/system/Input.h"
#include "platform/tasks/Time.h"

namespace skewers {
namespace {

/// The cores this process may run on (its affinity mask), which on a shared machine or in a
/// container is fewer than the machine has; the headless bands are counted from it.
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return CPU_COUNT(&set);
  // Reached when the mask cannot be read. `hardware_concurrency` may return 0, which the clamp in
  // `Open` raises to 1.
  return static_cast<int>(std::thread::hardware_concurrency());
}

}  // namespace

// Each early return destroys the half-built window, so the destructor must cope with any prefix of
// these steps. The engine systems are added last, when nothing can return null any more.
std::unique_ptr<Window> Window::Open(const WindowSettings& settings) {
  std::unique_ptr<Window> w(new Window());
  // Headless runs need only the event queue (for injected and system events), no display.
  w->sdlFlags_ = settings.headless ? SDL_INIT_EVENTS : SDL_INIT_VIDEO;
  if (SDL_InitSubSystem(w->sdlFlags_) != 0) {
    Debug::LogError(std::string("Window: SDL cannot start its ") + (settings.headless ? "events" : "video") +
                    ": " + SDL_GetError());
    // Cleared so that the destructor does not quit a subsystem that never started.
    w->sdlFlags_ = 0;
    return nullptr;
  }
  const int width = std::max(1, settings.width), height = std::max(1, settings.height);
  if (settings.headless) {
    w->surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (w->surface_) w->renderer_ = SDL_CreateSoftwareRenderer(w->surface_.get());
    if (!w->renderer_) {
      Debug::LogError("Window: cannot make a " + std::to_string(width) + "x" + std::to_string(height) +
                      " software renderer: " + SDL_GetError());
      return nullptr;
    }
  } else {
    w->sdlWindow_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                     height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->sdlWindow_) {
      Debug::LogError(std::string("Window: SDL cannot open a window: ") + SDL_GetError());
      return nullptr;
    }
    const Uint32 vsync = settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    w->renderer_ = SDL_CreateRenderer(w->sdlWindow_, -1, SDL_RENDERER_ACCELERATED | vsync);
    // The fallback needs no GPU and does not ask for vsync, whatever the settings say.
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->sdlWindow_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) {
      Debug::LogError(std::string("Window: SDL cannot make a renderer for the window: ") + SDL_GetError());
      return nullptr;
    }
  }
  w->graphics_ = std::make_unique<Graphics>(*w->renderer_);
  if (settings.headless) {
    const int cores = UsableCores();
    // A band under kMinBandRows rows costs more in thread start-up than it saves.
    constexpr int kMinBandRows = 128;
    // With 16 usable cores and 960 rows, 960 / 128 gives 7 bands; 100 rows give 0, which the clamp
    // lifts to 1. An explicit `renderThreads` skips these limits.
    const int threads = settings.renderThreads > 0 ? settings.renderThreads
                                                   : std::clamp(std::min(cores, height / kMinBandRows), 1, 8);
    w->graphics_->UseBands(*w->surface_, threads);
    w->graphics_->SetDrawChangesOnly(settings.drawChangesOnly);
  }
  w->UpdateScreenSize();
  Screen::SetFullScreen(false);
  w->engine_ = &Engine::Get();
  w->engineRun_ = Engine::RunId();
  // The raw pointer stays valid when the `unique_ptr` moves, because the window itself stays put.
  // The destructor has to remove both systems before the object goes.
  Window* self = w.get();
  w->inputSystem_ = w->engine_->AddSystem(EnginePhase::Input, [self] { self->PumpEvents(); });
  w->renderSystem_ = w->engine_->AddSystem(EnginePhase::Render, [self] { self->Render(); });
  return w;
}

Window::~Window() {
  // `engine_` is null if `Open` failed. The run id is compared as well as the address, so that the
  // saved system ids are not used on another run at the same address.
  if (engine_ && Engine::Current() == engine_ && Engine::RunId() == engineRun_) {
    engine_->RemoveSystem(inputSystem_);
    engine_->RemoveSystem(renderSystem_);
  }
  graphics_.reset();  // textures before their renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (sdlWindow_) SDL_DestroyWindow(sdlWindow_);
  // Released by hand because members are destroyed only after this body, which would be after SDL
  // has quit. It follows the renderer, which draws into it.
  surface_.reset();
  if (sdlFlags_) SDL_QuitSubSystem(sdlFlags_);
}

void Window::UpdateScreenSize() {
  int pw = 0, ph = 0;
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  float density = 1;
  if (sdlWindow_) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(sdlWindow_, &ww, &wh);
    // A drawable 1080 pixels wide in a window of 540 points gives 2. Headless, or with a width of
    // 0, the density stays 1.
    if (ww > 0) density = static_cast<float>(pw) / static_cast<float>(ww);
  }
  Screen::SetSize(pw, ph, density);
  Input::SetPointScale(density);
}

void Window::SetFullscreen(bool value) {
  // If SDL refuses, the flag and `Screen` keep their old values, so the next F11 tries the same
  // switch again.
  if (sdlWindow_ && SDL_SetWindowFullscreen(sdlWindow_, value ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Debug::LogWarning(std::string("Window: fullscreen cannot be changed: ") + SDL_GetError());
    return;
  }
  fullscreen_ = value;
  Screen::SetFullScreen(value);
  if (sdlWindow_) UpdateScreenSize();
}

void Window::SetPaused(bool paused) {
  // Minimising can bring both a minimised and a focus-lost event; the second one stops here.
  if (paused == paused_) return;
  paused_ = paused;
  if (Engine* e = Engine::Current()) e->SendApplicationPause(paused);
}

void Window::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      // Closing the last window makes SDL send a close event and then its own quit, so the latch
      // lets only the first through.
      if (!quitSent_) {
        quitSent_ = true;
        if (Engine* engine = Engine::Current()) engine->Quit();
      }
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: {
          SDL_Event quit{};
          quit.type = SDL_QUIT;
          HandleEvent(quit);
          return;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          SetPaused(true);
          return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          SetPaused(false);
          return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          if (sdlWindow_) UpdateScreenSize();
          return;
        default:
          return;
      }
    case SDL_KEYDOWN:
      // Key repeats are skipped, or holding F11 would keep flipping the mode. The key still goes
      // on to `Input`.
      if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) SetFullscreen(!fullscreen_);
      Input::Feed(e);
      return;
    default:
      Input::Feed(e);
      return;
  }
}

void Window::PumpEvents() {
  Input::BeginFrame();
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

void Window::Render() {
  // The match is exact, so a request for a frame number already passed writes nothing and leaves
  // both result flags false.
  const bool shot = !screenshotFile_.empty() && Time::frameCount() == screenshotFrame_;
  if (drawOnlyScreenshots_ && !shot) return;
  graphics_->DrawFrame();
  if (shot) {
    // Must come before the present, after which SDL no longer guarantees the back buffer's
    // contents.
    screenshotWritten_ = SaveScreenshot(screenshotFile_);
    screenshotFailed_ = !screenshotWritten_;
  }
  SDL_RenderPresent(renderer_);
}

void Window::RequestScreenshot(std::string file, std::int64_t frame) {
  screenshotFile_ = std::move(file);
  screenshotFrame_ = frame;
  screenshotWritten_ = false;
  screenshotFailed_ = false;
}

SurfacePtr Window::ReadPixels() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  if (!out) return nullptr;
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch) != 0) return nullptr;
  return out;
}

bool Window::SaveScreenshot(const std::string& file) {
  SurfacePtr pixels = ReadPixels();
  if (!pixels) {
    Debug::LogError("Window: cannot read the frame back for the screenshot " + file + ": " + SDL_GetError());
    return false;
  }
  // The file is opened here rather than by SDL, whose message for a file it cannot open
  // leaves out the system's reason.
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) {
    Debug::LogError("Window: cannot write the screenshot " + file + ": " + std::system_category().message(errno));
    return false;
  }
  std::string fault;
  // `SDL_FALSE` leaves the `FILE` open when the stream closes, so the `fclose` below is its one
  // close.
  SDL_RWops* rw = SDL_RWFromFP(out, SDL_FALSE);
  if (!rw || ImageLibrary::SavePng(pixels.get(), rw, true) != 0) fault = SDL_GetError();
  // Buffered bytes may fail only here or at the close, for example on a full disk. Both calls run
  // even after an earlier fault, but the first reason is the one kept.
  if (std::fflush(out) != 0 && fault.empty()) fault = std::system_category().message(errno);
  if (std::fclose(out) != 0 && fault.empty()) fault = std::system_category().message(errno);
  if (!fault.empty()) {
    Debug::LogError("Window: cannot write the screenshot " + file + ": " + fault);
    std::error_code ec;
    // The `error_code` overload does not throw, and a failed removal is ignored since the write
    // error is already logged.
    std::filesystem::remove(file, ec);
    return false;
  }
  return true;
}

}  // namespace skewers

// A window run uses the real clock, paced by vsync and by the game's target frame rate; a
// headless run uses the virtual clock, so its frames are repeatable, and without a frame limit
// it is paced to 60 frames a second of wall time so that it does not spin a core.
#include "app/App.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <thread>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/LocalizeMgr.h"
#include "data/RandomHelper.h"
#include "gameplay/LevelMgr.h"
#include "platform/base/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/system/Dialogs.h"
#include "platform/system/Window.h"
#include "platform/tasks/Time.h"

namespace skewers {
namespace {
std::atomic<bool> gQuitRequested{false};

bool Named(const char* variable) {
  const char* v = std::getenv(variable);
  return v && *v;
}
}  // namespace

void RequestQuit() { gQuitRequested = true; }

bool HasDisplay() { return Named("DISPLAY") || Named("WAYLAND_DISPLAY"); }

int RunGame(const CommandLine& options) {
  gQuitRequested = false;
  Debug::SetTerminalLevel(options.logLevel);
  bool headless = options.headless;
  if (!headless && !HasDisplay()) {
    Debug::Log("skewers: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running headless");
    headless = true;
  }

  EngineSettings settings;
  settings.virtualClock = headless;
  Engine engine(settings);
  if (!options.assets.empty()) Resources::SetAssetRoot(options.assets);
  if (!options.dataDir.empty()) {
    DataDirectory::Set(options.dataDir);
    KeyValueStore::ResetDefault();
  }
  if (!options.lang.empty()) LocalizeMgr::SetSystemLanguageOverride(options.lang);
  RandomHelper::SetSeed(options.seed);
  Debug::Log("skewers: random seed " + std::to_string(RandomHelper::Seed()) +
             (options.seed ? " (from --seed)" : " (from the system; --seed " + std::to_string(RandomHelper::Seed()) +
                                                    " repeats this run)"));
  // Nobody can answer a message box in a headless run: dialogs are answered as the flag says,
  // or dismissed.
  if (options.rateAnswer) Dialogs::SetScriptedAnswer(*options.rateAnswer);
  else if (headless) Dialogs::SetScriptedAnswer("");

  WindowSettings ws;
  ws.headless = headless;
  ws.width = options.width;
  ws.height = options.height;
  std::unique_ptr<Window> window = Window::Open(ws);
  if (!window && !headless) {
    Debug::LogWarning("skewers: no window could be opened; running headless");
    ws.headless = true;
    window = Window::Open(ws);
  }
  if (!window) {
    Debug::LogError("skewers: cannot draw: no window and no headless surface could be made");
    return 1;
  }
  if (!options.screenshot.empty()) window->RequestScreenshot(options.screenshot, options.screenshotFrame);

  // The start scene holds the start-up component: loading it registers the managers.
  if (!SceneLoader::LoadScene(options.scene)) {
    Debug::LogError("skewers: cannot start without the scene '" + options.scene + "'");
    window.reset();
    return 1;
  }

  // --level: once start-up has launched the game (frame 2), load the level as the level-jump
  // panel does: directly, then the start that the regular load ignores; and open the in-game
  // screen as the main menu's start does, so the play field's backdrop shows.
  if (options.level) {
    const std::int32_t level = *options.level;
    auto started = std::make_shared<bool>(false);
    engine.AddSystem(EnginePhase::Continuations, [level, started] {
      if (*started || Time::frameCount() < 2) return;
      *started = true;
      LevelMgr* loader = Game::GetMgr<LevelMgr>();
      DelegateMgr* bus = Game::GetMgr<DelegateMgr>();
      if (!loader || !bus) return;
      loader->Faxing_Load(level);
      bus->FireAction(AllEvent::Evt_Start);
      bus->FireAction(AllEvent::Evt_OpenInGameUI);
    });
  }

  auto next = std::chrono::steady_clock::now();
  while (!gQuitRequested && !engine.quitting()) {
    if (options.frames && Time::frameCount() >= *options.frames) break;
    engine.RunFrame();
    const int fps = headless ? (options.frames ? 0 : 60) : Application::targetFrameRate();
    if (fps > 0) {
      const auto budget = std::chrono::nanoseconds(1'000'000'000LL / fps);
      const auto now = std::chrono::steady_clock::now();
      next += budget;
      if (next < now - budget) next = now;  // after a long stall, do not race to catch up
      std::this_thread::sleep_until(next);
    }
  }
  engine.Quit();
  // Close the store while the program is whole: closing flushes what is pending and may log.
  KeyValueStore::ResetDefault();
  int code = 0;
  if (!options.screenshot.empty() && !window->screenshotWritten()) {
    Debug::LogError("skewers: the screenshot " + options.screenshot + " of frame " +
                    std::to_string(options.screenshotFrame) + " was not written (the run ended at frame " +
                    std::to_string(Time::frameCount()) + ")");
    code = 1;
  }
  window.reset();
  return code;
}

}  // namespace skewers

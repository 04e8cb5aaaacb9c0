#include "app/App.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"

namespace skewers {
namespace {
std::atomic<bool> gQuitRequested{false};
}  // namespace

void RequestQuit() { gQuitRequested = true; }

int RunGame(const CommandLine& options) {
  Debug::SetTerminalLevel(options.logLevel);
  if (!options.headless)
    Debug::Log("skewers: the window is not built yet; running headless on the virtual clock");

  EngineSettings settings;
  settings.virtualClock = true;
  Engine engine(settings);
  if (!options.assets.empty()) Resources::SetAssetRoot(options.assets);
  // The start scene holds the start-up component: loading it registers the managers.
  if (!SceneLoader::LoadScene(options.scene)) {
    Debug::LogError("skewers: cannot start without the scene '" + options.scene + "'");
    return 1;
  }

  const auto frameBudget = std::chrono::nanoseconds(VirtualClock::kDefaultFrameNs);
  auto next = std::chrono::steady_clock::now();
  while (!gQuitRequested && !engine.quitting()) {
    if (options.frames && Time::frameCount() >= *options.frames) break;
    engine.RunFrame();
    // Without a frame limit a headless run keeps going until it is told to stop; pace it to
    // real time so that it does not spin a core.
    if (!options.frames) {
      next += frameBudget;
      std::this_thread::sleep_until(next);
    }
  }
  engine.Quit();
  return 0;
}

}  // namespace skewers

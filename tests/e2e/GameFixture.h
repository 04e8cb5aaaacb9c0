// The whole game as a player meets it, for the autoplay player and the scripted player: the real
// start scene and assets, a headless window (so taps arrive as SDL events and go through the
// window's input and the event system), the virtual clock, and a data directory of the test's
// own. Taps are made only through Pointer, never by calling game code.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "autoplay/AutoPlayer.h"
#include "autoplay/Pointer.h"
#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "data/RandomHelper.h"
#include "gameplay/LevelMgr.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/system/Window.h"
#include "platform/tasks/Time.h"
#include "support/GameGlobals.h"
#include "support/Harness.h"
#include "support/HeadlessWindow.h"
#include "support/TempDir.h"

namespace skewers::testing {

class GameTest : public EngineTest {
 protected:
  static constexpr int kWidth = 540, kHeight = 960;

  GameTest() { Boot(11); }
  ~GameTest() override {
    ShutDownGame();
    ResetGameGlobals();
  }

  /// Starts the program afresh (a new engine, window and start scene) on the same player data.
  void Boot(std::uint64_t seed) {
    ShutDownGame();
    Restart({});
    RandomHelper::SetSeed(seed);
    Resources::SetAssetRoot(SKEWERS_ASSET_DIR);
    DataDirectory::Set(dataDir.path());
    KeyValueStore::ResetDefault();
    window = OpenHeadlessWindow(kWidth, kHeight);
    ASSERT_NE(window, nullptr);
    // Nobody looks at these frames: only those a screenshot asks for are drawn (a test that reads
    // pixels switches drawing back on).
    window->SetDrawOnlyScreenshots(true);
    ASSERT_NE(SceneLoader::LoadScene("scenes/Start"), nullptr);
    RunFrames(2);
  }
  /// Quits the program as closing its window does: the engine and its window go, the store is
  /// closed. The player data stays.
  void ShutDownGame() {
    player.reset();
    if (engine) engine->Quit();
    window.reset();
    engine.reset();
    KeyValueStore::ResetDefault();
    CommonMgr::timeScale = 1;
    CommonMgr::physicalScale = 1;
  }

  /// Runs frames until `done` holds, at most `maxMs` of game time; true when it held.
  bool RunUntil(const std::function<bool()>& done, double maxMs) {
    const std::int64_t end = Time::timeNs() + static_cast<std::int64_t>(maxMs * 1e6);
    while (!done()) {
      if (Time::timeNs() >= end) return false;
      RunFrames(1);
    }
    return true;
  }
  /// Taps the button `name` of window `type` once it can be tapped (at most `maxMs` of waiting),
  /// then runs a frame; false when it never could be.
  bool TapButton(const std::string& type, const std::string& name, double maxMs = 3000) {
    Vector2 at;
    if (!RunUntil([&] { return Pointer::ButtonToTap(type, name, at) != nullptr; }, maxMs)) return false;
    Pointer::Tap(at);
    RunFrames(1);
    return true;
  }
  AutoPlayer& Autoplay(AutoPlayOptions options = {}) {
    player = std::make_unique<AutoPlayer>(options);
    player->Attach();
    return *player;
  }
  PlayerData& Record() { return *Game::GetMgr<CommonMgr>()->playerDt; }

  TempDir dataDir{"game"};
  std::unique_ptr<Window> window;
  std::unique_ptr<AutoPlayer> player;
};

}  // namespace skewers::testing

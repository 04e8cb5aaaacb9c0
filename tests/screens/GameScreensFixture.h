// The game's own windows in the real start scene: a headless 540×960 window on the virtual
// clock, the game's assets, the player's data in a directory of the test's own, and helpers
// that open a window as the game flow does, start a level as the level-jump panel does, tap a
// control at its place on the screen through SDL's event queue, and find objects of a window
// by their names in its template.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/IDelegate.h"
#include "core/flow/CommonMgr.h"
#include "data/RandomHelper.h"
#include "gameplay/Level.h"
#include "gameplay/LevelMgr.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/system/Haptics.h"
#include "platform/system/Window.h"
#include "platform/tasks/Time.h"
#include "platform/ui/RectTransform.h"
#include "services/AudioMgr.h"
#include "support/GameGlobals.h"
#include "support/Harness.h"
#include "support/HeadlessWindow.h"
#include "support/ObjectPath.h"
#include "support/Pointer.h"
#include "support/TempDir.h"
#include "ui/UIMain.h"
#include "ui/UIMgr.h"

namespace skewers::testing {

/// A subscriber that is not an engine object.
struct ScreenListener : IDelegate {};

class GameScreensTest : public EngineTest {
 protected:
  static constexpr int kWidth = 540, kHeight = 960;

  GameScreensTest() {
    RandomHelper::SetSeed(7);
    Resources::SetAssetRoot(SKEWERS_ASSET_DIR);
    DataDirectory::Set(dataDir.path());
    KeyValueStore::ResetDefault();
    window = OpenHeadlessWindow(kWidth, kHeight);
    EXPECT_NE(SceneLoader::LoadScene("scenes/Start"), nullptr);
    RunFrames(3);
    ui = Game::GetMgr<UIMgr>();
    bus = Game::GetMgr<DelegateMgr>();
    levels = Game::GetMgr<LevelMgr>();
    common = Game::GetMgr<CommonMgr>();
    audio = Game::GetMgr<AudioMgr>();
    bus->SubAcion(&startHeard, [this] { ++starts; }, AllEvent::Start);
  }
  ~GameScreensTest() override {
    window.reset();
    engine.reset();
    ResetGameGlobals();
  }

  /// Opens the window `type` as the game flow does (CreateMain, not awaited) and runs until it
  /// has shown and takes taps (its pop-in and 5 frames more).
  UIMain& Open(const std::string& type) {
    ui->CreateMain(type);
    RunFrames(2);  // the template loads
    UIMain* w = ui->Get(type);
    EXPECT_NE(w, nullptr) << type;
    RunFor(500);
    return *w;
  }

  /// Starts level `index` as the level-jump panel does and runs until "游戏开始".
  Level& StartLevel(std::int32_t index) {
    const int before = starts;
    levels->Faxing_Load(index);
    bus->FireAction(AllEvent::Evt_Start);
    RunUntil([&] { return starts > before; }, 3000);
    EXPECT_TRUE(levels->curLevel);
    return *levels->curLevel.Get();
  }

  bool RunUntil(const std::function<bool()>& done, double maxMs) {
    const double end = NowMs() + maxMs;
    while (!done()) {
      if (NowMs() >= end) return false;
      RunFrames(1);
    }
    return true;
  }
  static double NowMs() { return static_cast<double>(Time::timeNs()) / 1e6; }

  /// The object named `path` ("Panel/Continue") below the root of `window`.
  static GameObject* Find(const UIMain& window, std::string_view path) {
    return FindBelow(window.gameObject(), path);
  }
  template <class T>
  static T* FindComponent(const UIMain& window, std::string_view path) {
    GameObject* go = Find(window, path);
    return go ? go->GetComponent<T>() : nullptr;
  }

  /// A tap at the centre of the object `path` of `window`, where the player sees it.
  void TapOn(const UIMain& window, std::string_view path) {
    auto* rt = FindComponent<RectTransform>(window, path);
    ASSERT_NE(rt, nullptr) << path;
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    Tap(static_cast<int>((corners[0].x + corners[2].x) / 2), static_cast<int>((corners[0].y + corners[2].y) / 2));
  }
  /// Presses and releases the mouse at screen pixel (x, y), origin lower-left, and runs the
  /// frame that takes them.
  void Tap(int x, int y) {
    PushClick(x, kHeight - y);
    RunFrames(1);
  }

  /// True when a source of sound key `key` plays now.
  bool Playing(std::string_view key) const {
    std::vector<Ref<AudioSource>> sources;
    if (!audio || !audio->TryGetAudioSource(key, sources)) return false;
    for (const Ref<AudioSource>& s : sources)
      if (s && s->isPlaying()) return true;
    return false;
  }
  /// The haptic kinds requested so far, in order.
  static std::vector<int> Haptic() {
    std::vector<int> kinds;
    for (const HapticRequest& r : Haptics::Requests()) kinds.push_back(r.kind);
    return kinds;
  }

  TempDir dataDir{"screens-data"};
  std::unique_ptr<Window> window;
  UIMgr* ui = nullptr;
  DelegateMgr* bus = nullptr;
  LevelMgr* levels = nullptr;
  CommonMgr* common = nullptr;
  AudioMgr* audio = nullptr;
  ScreenListener startHeard;
  int starts = 0;
};

}  // namespace skewers::testing

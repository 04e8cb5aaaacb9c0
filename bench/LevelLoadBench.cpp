// What a level load costs. First, as the player meets it: the game's start scene (headless, the
// frames not drawn) on its main menu, "Evt-开始游戏" fired as the menu's start button fires it, and
// the time from it to the level instantiated with its orders set up, leaving out the designed
// 600 ms wait: the start's own handling plus every frame from the one in which the wait ends to
// the one that instantiates the level. Each iteration starts the next of the thirty designed
// levels (the loader's test setting picks it); the baseline is a frame of the same scene on its
// main menu. Then, in detail: reading a level template of the game from disk
// (cold: nothing cached, so the skewer and anchor templates it places are read too), building it
// and setting its orders up, as the level loader does; and, in the same run, only parsing the
// JSON of the same files with nlohmann-json, the floor any template reader stands on. The goal is
// under 20 ms for the largest of the game's levels; the ratio says how much the building adds to
// the parsing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchDataDir.h"
#include "BenchRatio.h"
#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "data/ConfigMgr.h"
#include "data/DataMgr.h"
#include "data/Log.h"
#include "data/SaverMgr.h"
#include "gameplay/Level.h"
#include "gameplay/LevelMgr.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/base/Debug.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Template.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/system/Dialogs.h"
#include "platform/system/Window.h"
#include "platform/tasks/Time.h"

namespace {

using namespace skewers;

/// The game's levels by index of this benchmark's argument; Level3 is the largest.
const char* const kLevels[] = {"levels/Level1", "levels/Level2", "levels/Level3"};


constexpr int kDesignedLevels = 30;

double SecondsOf(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The game's start scene, headless and not drawn, run until its main menu is up.
struct StartScene {
  StartScene() : engine(Settings()) {
    Debug::SetTerminalLevel(LogLevel::None);  // start-up's trace lines would drown the table
    Dialogs::SetScriptedAnswer("");
    WindowSettings ws;
    ws.headless = true;
    window = Window::Open(ws);
    if (!window || !SceneLoader::LoadScene("scenes/Start")) return;
    window->SetDrawOnlyScreenshots(true);
    engine.RunFor(2000);
    loader = Game::GetMgr<LevelMgr>();
    bus = Game::GetMgr<DelegateMgr>();
  }
  ~StartScene() {
    engine.Quit();
    KeyValueStore::ResetDefault();
    window.reset();
    Debug::SetTerminalLevel(LogLevel::Info);
  }
  static EngineSettings Settings() {
    EngineSettings settings;
    settings.virtualClock = true;
    return settings;
  }

  skewers::bench::BenchDataDir data{"levelload"};
  Engine engine;
  std::unique_ptr<Window> window;
  LevelMgr* loader = nullptr;
  DelegateMgr* bus = nullptr;
};

void BM_StartToLevel(benchmark::State& state) {
  StartScene scene;
  if (!scene.loader || !scene.bus) {
    state.SkipWithError("the start scene cannot be made");
    return;
  }
  double worst = 0;
  int index = 0;
  for (auto _ : state) {
    scene.loader->isTest = true;
    scene.loader->testIndex = index++ % kDesignedLevels;
    const Level* previous = scene.loader->curLevel.Get();
    const std::int64_t due = Time::timeNs() + LevelMgr::kChooseDelayMs * 1'000'000;
    double seconds = SecondsOf([&] { scene.bus->FireAction(AllEvent::Evt_Start); });
    for (int frame = 0; frame < 600; ++frame) {
      const double frameSeconds = SecondsOf([&] { scene.engine.RunFrame(); });
      if (Time::timeNs() >= due) seconds += frameSeconds;  // the wait has ended in this frame or before
      const Level* now = scene.loader->curLevel.Get();
      if (now && now != previous) break;
    }
    const Level* level = scene.loader->curLevel.Get();
    if (!level || level == previous || level->curOrderCfgArr.empty()) {
      state.SkipWithError("the level was not instantiated with its orders");
      break;
    }
    state.SetIterationTime(seconds);
    worst = std::max(worst, seconds);
    state.PauseTiming();
    scene.engine.RunFor(1500);  // the level grows and starts, then back to the main menu
    scene.bus->FireAction(AllEvent::Evt_CloseInGameUI);
    scene.engine.RunFor(1000);
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_StartToLevel)->UseManualTime()->Iterations(kDesignedLevels)->Unit(benchmark::kMillisecond);

void BM_MenuFrame(benchmark::State& state) {
  StartScene scene;
  if (!scene.loader) {
    state.SkipWithError("the start scene cannot be made");
    return;
  }
  for (auto _ : state) state.SetIterationTime(SecondsOf([&] { scene.engine.RunFrame(); }));
}
BENCHMARK(BM_MenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadAndBuildLevel(benchmark::State& state) {
  skewers::bench::BenchDataDir data{"levelload"};
  Engine engine;
  Log::useLog = false;
  Game::AddMgr<DelegateMgr>(false);
  Game::AddMgr<ConfigMgr>();
  Game::AddMgr<SaverMgr>(false);
  Game::AddMgr<DataMgr>();
  Game::AddMgr<CommonMgr>();
  Game::SetIsInited(true);
  const char* path = kLevels[state.range(0)];
  std::size_t objects = 0;
  for (auto _ : state) {
    Resources::SetAssetRoot({});  // empties the cache: every template is read again
    auto original = Resources::Load<Template>(path);
    GameObject* root = original ? Instantiate(*original) : nullptr;
    Level* level = root ? root->GetComponent<Level>() : nullptr;
    if (!level) {
      state.SkipWithError("the level does not build");
      break;
    }
    level->Init(1);
    state.PauseTiming();
    objects = root->GetComponentsInChildren<Transform>(true).size();
    Object::DestroyImmediate(root);
    engine.RunFrames(1);
    state.ResumeTiming();
  }
  Log::useLog = true;
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadAndBuildLevel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

/// The bytes of the level file and of every template it places, once each.
std::vector<std::string> LevelFiles(const std::string& level) {
  std::vector<std::string> files;
  for (const std::string& p : {level, std::string("skewers/Skewer"), std::string("anchors/Anchor")}) {
    std::ifstream in(std::filesystem::path(SKEWERS_ASSET_DIR) / (p + ".json"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files.push_back(bytes.str());
  }
  return files;
}

void BM_ParseLevelJson(benchmark::State& state) {
  const std::vector<std::string> files = LevelFiles(kLevels[state.range(0)]);
  for (auto _ : state) {
    for (const std::string& f : files) {
      nlohmann::json doc = nlohmann::json::parse(f);
      benchmark::DoNotOptimize(doc);
    }
  }
}
BENCHMARK(BM_ParseLevelJson)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

SKEWERS_BENCHMARK_MAIN({"level start, Evt-开始游戏 to the level instantiated (the 600 ms wait left out)",
                        "BM_StartToLevel/iterations:30/manual_time", "BM_MenuFrame/manual_time", 0, "start to level",
                        "menu frame", true},
                       {"largest level (Level3) loaded and built", "BM_LoadAndBuildLevel/2", "BM_ParseLevelJson/2", 0,
                        "load+build", "parse"},
                       {"Level1 loaded and built", "BM_LoadAndBuildLevel/0", "BM_ParseLevelJson/0", 0, "load+build",
                        "parse"});

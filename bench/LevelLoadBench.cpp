// What a level load costs the frame it lands in: reading a level template of the game from disk
// (cold: nothing cached, so the skewer and anchor templates it places are read too), building it
// and setting its orders up, as the level loader does; and, in the same run, only parsing the
// JSON of the same files with nlohmann-json, the floor any template reader stands on. The goal is
// under 20 ms for the largest of the game's levels; the ratio says how much the building adds to
// the parsing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "data/ConfigMgr.h"
#include "data/DataMgr.h"
#include "data/Log.h"
#include "data/SaverMgr.h"
#include "gameplay/Level.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"

namespace {

using namespace skewers;

/// The game's levels by index of this benchmark's argument; Level3 is the largest.
const char* const kLevels[] = {"levels/Level1", "levels/Level2", "levels/Level3"};

struct TempData {
  TempData() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / ("skewers-bench-levelload-" + std::to_string(rd()));
    std::filesystem::create_directories(path);
    DataDirectory::Set(path);
    KeyValueStore::ResetDefault();
  }
  ~TempData() {
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

void BM_LoadAndBuildLevel(benchmark::State& state) {
  TempData data;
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

SKEWERS_BENCHMARK_MAIN({"largest level (Level3) loaded and built", "BM_LoadAndBuildLevel/2", "BM_ParseLevelJson/2", 0,
                        "load+build", "parse"},
                       {"Level1 loaded and built", "BM_LoadAndBuildLevel/0", "BM_ParseLevelJson/0", 0, "load+build",
                        "parse"});

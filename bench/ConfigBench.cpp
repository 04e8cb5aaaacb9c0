// What the configuration and the save store cost next to the plain code they stand for.
//
// - GetAll<LevelCfg>() with positional access (what the running level and the level loader
//   do: take the list, then index it) against walking a plain std::vector<LevelCfg>. GetAll
//   hands out a fresh list of shared handles on each call, so it costs a list allocation and
//   one reference-counted handle per row, against a fraction of a nanosecond per row for the
//   walk; the goal is at most 64x the bare walk for a 100-level table. Callers take the list
//   once (DataMgr at start-up) and index it from then on, so this is a start-up cost.
// - One Save<PlayerData> with its flush (a durable SQLite transaction) against the same
//   SetString and Flush of a ready text: the ratio is the price of the JSON form, the time in
//   the table is what a level's end costs the player.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/ConfigMgr.h"
#include "data/LevelCfg_ConfigSO.h"
#include "data/PlayerData.h"
#include "data/SaverMgr.h"
#include "platform/base/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Resources.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"

namespace {

using namespace skewers;

constexpr int kLevels = 100;

/// A directory of its own, removed at the end.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / ("skewers-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

std::shared_ptr<LevelCfg> MakeLevel(int i) {
  auto level = std::make_shared<LevelCfg>();
  level->SetId(i + 1);
  level->scoreNeed = 10 * i;
  level->orderArr = {i % 5, (i + 1) % 5};
  level->orderInterval = 8;
  level->gravityValue = -9.81f;
  return level;
}

/// A running registry with a 100-level table and the save store in a temporary directory.
struct Registry {
  TempDir assets;
  TempDir data;
  Engine engine;
  ConfigMgr* configs = nullptr;
  SaverMgr* saver = nullptr;
  Registry() {
    Debug::SetTerminalLevel(LogLevel::Error);
    std::filesystem::create_directories(assets.path / "_Configs");  // empty: the benchmark brings its table
    Resources::SetAssetRoot(assets.path);
    DataDirectory::Set(data.path);
    KeyValueStore::ResetDefault();
    Game::AddMgr<DelegateMgr>(false);
    configs = Game::AddMgr<ConfigMgr>();
    saver = Game::AddMgr<SaverMgr>(false);
    auto table = std::make_shared<LevelCfg_ConfigSO>();
    for (int i = 0; i < kLevels; ++i) table->configs.push_back(MakeLevel(i));
    configs->AddConfig(table);
  }
  ~Registry() {
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
    Resources::SetAssetRoot({});
  }
};

void BM_GetAllLevelCfgPositional(benchmark::State& state) {
  Registry r;
  for (auto _ : state) {
    const auto levels = r.configs->GetAll<LevelCfg>();
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) sum += static_cast<const LevelCfg&>(*levels[i]).scoreNeed;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_GetAllLevelCfgPositional);

void BM_VectorWalkLevelCfg(benchmark::State& state) {
  std::vector<LevelCfg> levels;
  for (int i = 0; i < kLevels; ++i) levels.push_back(*MakeLevel(i));
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) sum += levels[i].scoreNeed;
    benchmark::DoNotOptimize(sum);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_VectorWalkLevelCfg);

PlayerData Player(std::int64_t n) {
  PlayerData p;
  p.SetId(1);
  p.currentLevel = static_cast<std::int32_t>(n % 50) + 1;
  p.maxLevel = static_cast<std::int32_t>(n);
  p.coin = 120;
  p.isAudioOn = p.isAudioFXOn = p.isShakeOn = true;
  return p;
}

void BM_SavePlayerData(benchmark::State& state) {
  Registry r;
  std::int64_t n = 0;
  for (auto _ : state) r.saver->Save(Player(++n));
}
BENCHMARK(BM_SavePlayerData)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_StoreSetAndFlush(benchmark::State& state) {
  Registry r;
  std::int64_t n = 0;
  KeyValueStore& store = KeyValueStore::Default();
  const std::string text = SaverMgr::_Serialize(Player(1));
  for (auto _ : state) {
    store.SetString("Pellow.Common.PlayerData", text + std::to_string(++n % 2));
    store.Flush();
  }
}
BENCHMARK(BM_StoreSetAndFlush)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

SKEWERS_BENCHMARK_MAIN({"GetAll<LevelCfg> by position", "BM_GetAllLevelCfgPositional", "BM_VectorWalkLevelCfg", 64},
                       {"Save<PlayerData> with flush", "BM_SavePlayerData/real_time", "BM_StoreSetAndFlush/real_time",
                        1.5})

// Record JSON and the key-value store.
//
// The round trip of a small record (write to one-line JSON, read it back through the field
// list) is compared with nlohmann-json dumping and parsing the same object by itself: the
// field walk and the shortest-float writing should cost little on top of the parser. A store
// Set+Flush is reported on its own; it is bound by the disk's sync, so it says how long a save
// makes a frame wait on this machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "platform/base/Debug.h"
#include "platform/scene/Reflect.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/RecordJson.h"

namespace {

using skewers::Reflector;

/// Shaped like the game's level record.
struct BenchLevel {
  std::int64_t _id = 12;
  std::int32_t scoreNeed = 300;
  std::vector<std::int32_t> orderArr{2, 0, 5, 7, 1};
  std::int32_t orderInterval = 8;
  float gravityValue = -9.81f;
  bool isStarted = false;
  std::string name = "关卡 12";

  void Reflect(Reflector& r) {
    r.Field("_id", _id);
    r.Field("scoreNeed", scoreNeed);
    r.Field("orderArr", orderArr);
    r.Field("orderInterval", orderInterval);
    r.Field("gravityValue", gravityValue);
    r.Field("isStarted", isStarted);
    r.Field("name", name);
  }
};

void BM_RecordJsonRoundTrip(benchmark::State& state) {
  BenchLevel level;
  std::string error;
  for (auto _ : state) {
    std::string text = skewers::RecordJson::Write(level);
    BenchLevel back;
    bool ok = skewers::RecordJson::Read(text, back, error);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_RecordJsonRoundTrip);

void BM_NlohmannDumpParse(benchmark::State& state) {
  const nlohmann::json object = nlohmann::json::parse(R"({"_id":12,"scoreNeed":300,"orderArr":[2,0,5,7,1],)"
                                                      R"("orderInterval":8,"gravityValue":-9.81,"isStarted":false,)"
                                                      R"("name":"关卡 12"})");
  for (auto _ : state) {
    std::string text = object.dump();
    nlohmann::json back = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_NlohmannDumpParse);

void BM_KeyValueStoreSetFlush(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("skewers-bench-kv-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  {
    skewers::KeyValueStore store(dir / "store.db");
    BenchLevel level;
    const std::string text = skewers::RecordJson::Write(level);
    int n = 0;
    for (auto _ : state) {
      store.SetString("Pellow.Common.PlayerData", text + std::to_string(n++));
      if (!store.Flush()) state.SkipWithError("flush failed");
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_KeyValueStoreSetFlush)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

SKEWERS_BENCHMARK_MAIN({"record JSON round trip", "BM_RecordJsonRoundTrip", "BM_NlohmannDumpParse", 1.5,
                        "RecordJson", "nlohmann dump+parse"});

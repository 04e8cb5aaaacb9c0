// The reader of outside JSON against the library's own parse of the same text: the checks it
// adds (a scan for NUL bytes, the nesting bound, the SAX builder in place of the library's DOM
// parser) should cost little. The text is a generated level of 200 placed objects, each with a
// transform and a component with fields, about as large as a level file grows.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "BenchRatio.h"
#include "platform/base/JsonText.h"

namespace {

const std::string& LevelText() {
  static const std::string text = [] {
    std::string t = R"({"name": "Level", "children": [)";
    for (int i = 0; i < 200; ++i) {
      if (i) t += ",";
      t += R"({"template": "skewers/Skewer", "name": "Skewer )" + std::to_string(i) +
           R"(", "transform": {"position": [)" + std::to_string(i * 0.25) + R"(, -2.5], "rotation": 12.5},)"
           R"( "components": [{"type": "BoxCollider2D", "fields": {"size": [0.4, 4], "friction": 1,)"
           R"( "offset": [0, 0.125], "isTrigger": false}}]})";
    }
    return t + "]}";
  }();
  return text;
}

void BM_JsonTextParse(benchmark::State& state) {
  skewers::JsonText::Fault fault;
  for (auto _ : state) {
    nlohmann::json doc;
    const bool ok = skewers::JsonText::Parse(LevelText(), doc, fault);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LevelText().size()));
}
BENCHMARK(BM_JsonTextParse);

void BM_NlohmannParse(benchmark::State& state) {
  for (auto _ : state) {
    nlohmann::json doc = nlohmann::json::parse(LevelText());
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LevelText().size()));
}
BENCHMARK(BM_NlohmannParse);

}  // namespace

SKEWERS_BENCHMARK_MAIN({"level text", "BM_JsonTextParse", "BM_NlohmannParse", 1.3, "JsonText::Parse",
                        "json::parse"});

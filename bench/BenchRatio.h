// Ratios between benchmarks measured in the same run.
//
// A speed goal is stated as a ratio against a baseline measured by the same program on the same
// machine a moment earlier ("a frame with 10,000 pending delays costs at most twice one with
// 100"), so it means the same on a laptop and on CI. A benchmark program ends with
//
//   SKEWERS_BENCHMARK_MAIN({"pending delays", "BM_FramePendingDelays/10000", "BM_FramePendingDelays/100", 2});
//
// and, after Google Benchmark's own table, prints one line per ratio:
//
//   pending delays: 10000 vs 100 = 1.03x (target <= 2x)
//
// Supports: any number of ratios, with or without a target, any benchmark names (as Google
// Benchmark prints them), repetitions (the fastest repetition of each counts), CPU time of the
// main thread (the default) or wall-clock time (for work spread over threads). Does not
// support: failing the run — benchmarks only print; a missed target is marked "MISSED" in the
// line for a human or a script to read.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace skewers::bench {

/// One line printed after the run: CPU time per iteration of `measured` over that of `baseline`.
struct BenchRatio {
  std::string label;     ///< what is compared: "pending delays"
  std::string measured;  ///< benchmark name as Google Benchmark prints it: "BM_FramePendingDelays/10000"
  std::string baseline;  ///< the name of the baseline benchmark of the same program
  double target = 0;     ///< the largest ratio that meets the goal; 0 when there is no goal
  std::string measuredAs = {};  ///< how the line names `measured`; default: its last '/' part
  std::string baselineAs = {};  ///< how the line names `baseline`; default: its last '/' part
  bool wallTime = false;        ///< compare wall-clock time instead of the main thread's CPU time
};

/// The fastest time per iteration of each benchmark of a run, in seconds.
struct BenchTimes {
  std::map<std::string, double> cpu;   ///< the main thread's CPU time
  std::map<std::string, double> wall;  ///< wall-clock time
};

namespace detail {

inline std::string ShortName(const std::string& given, const std::string& full) {
  if (!given.empty()) return given;
  const auto slash = full.rfind('/');
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

/// Passes every report to the display reporter and keeps the fastest CPU and wall-clock time per
/// iteration of each benchmark, in seconds.
class RecordingReporter final : public benchmark::BenchmarkReporter {
 public:
  explicit RecordingReporter(benchmark::BenchmarkReporter& display) : display_(display) {}

  bool ReportContext(const Context& context) override { return display_.ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
      const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
      Keep(times.cpu, run.benchmark_name(), run.GetAdjustedCPUTime() / unit);
      Keep(times.wall, run.benchmark_name(), run.GetAdjustedRealTime() / unit);
    }
    display_.ReportRuns(runs);
  }
  void Finalize() override { display_.Finalize(); }

  BenchTimes times;

 private:
  static void Keep(std::map<std::string, double>& map, const std::string& name, double seconds) {
    auto [it, inserted] = map.try_emplace(name, seconds);
    if (!inserted) it->second = std::min(it->second, seconds);
  }

  benchmark::BenchmarkReporter& display_;
};

}  // namespace detail

/// Writes one line per ratio, from times measured in this run; a ratio whose benchmarks did not
/// run (filtered out, or failed) says so.
inline void PrintRatios(std::ostream& out, const BenchTimes& times, const std::vector<BenchRatio>& ratios) {
  if (ratios.empty()) return;
  out << "\n";
  for (const BenchRatio& r : ratios) {
    const std::map<std::string, double>& secondsPerIteration = r.wallTime ? times.wall : times.cpu;
    const std::string names = detail::ShortName(r.measuredAs, r.measured) + " vs " +
                              detail::ShortName(r.baselineAs, r.baseline);
    const auto measured = secondsPerIteration.find(r.measured);
    const auto baseline = secondsPerIteration.find(r.baseline);
    if (measured == secondsPerIteration.end() || baseline == secondsPerIteration.end() || baseline->second <= 0) {
      out << r.label << ": " << names << " not measured (needs " << r.measured << " and " << r.baseline << ")\n";
      continue;
    }
    const double ratio = measured->second / baseline->second;
    out << r.label << ": " << names << " = " << std::fixed << std::setprecision(2) << ratio << "x"
        << std::defaultfloat << (r.wallTime ? " of wall-clock time" : "");
    if (r.target > 0) out << " (target <= " << r.target << "x" << (ratio <= r.target ? ")" : ", MISSED)");
    out << "\n";
  }
  out.flush();
}

/// Runs every benchmark selected by the command line (Google Benchmark's flags), then prints
/// the ratios. Returns the program's exit status: 0 unless the command line was wrong.
inline int RunBenchmarksWithRatios(int argc, char** argv, const std::vector<BenchRatio>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::unique_ptr<benchmark::BenchmarkReporter> display(benchmark::CreateDefaultDisplayReporter());
  detail::RecordingReporter recorder(*display);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  PrintRatios(std::cout, recorder.times, ratios);
  benchmark::Shutdown();
  return 0;
}

}  // namespace skewers::bench

/// Defines main(): runs the program's benchmarks and prints the given BenchRatio lines.
#define SKEWERS_BENCHMARK_MAIN(...)                                                   \
  int main(int argc, char** argv) {                                                   \
    return ::skewers::bench::RunBenchmarksWithRatios(argc, argv, {__VA_ARGS__});      \
  }

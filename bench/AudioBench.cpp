// What a clip's first play costs, decoded whole into one buffer or streamed, by its length.
//
// - BM_FirstPlayWhole/N: a clip of N tenths of a second (16-bit mono at 32 kHz, the game's
//   format) opened from its file and played once by a source: the whole clip is decoded and
//   copied into its OpenAL buffer then, and OpenAL holds N/10 × 64 KB for it from then on.
// - BM_FirstPlayStreamed/N: the same clip streamed: the source opens its reader and fills its
//   queue (AudioSource::kStreamBuffers pieces); it holds 64 KiB of buffers, whatever the length.
// The ratio lines give the whole clip's first play against the streamed one. A short effect is
// played whole (its every play after the first costs nothing more, and its buffer is shared by
// all its sources); a clip is streamed from AudioClip::kStreamFrames frames on, where its
// decoding costs several times a streamed start and its buffer four times the stream's.
// The files sit in the page cache, as they do after the first start.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "BenchRatio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace {

using namespace skewers;
namespace fs = std::filesystem;

constexpr int kRate = 32000;

/// A directory of its own with a clip of each length the benchmarks ask for, removed at the end.
struct Clips {
  Clips() {
    std::random_device seed;
    dir = fs::temp_directory_path() / ("skewers-audio-bench-" + std::to_string(seed()));
    fs::create_directories(dir);
  }
  ~Clips() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  /// The file of a tone of `tenths` tenths of a second, written on first use.
  fs::path File(int tenths) {
    const fs::path file = dir / (std::to_string(tenths) + ".wav");
    if (fs::exists(file)) return file;
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::vector<short> samples(static_cast<std::size_t>(tenths) * kRate / 10);
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<short>(12000 * std::sin(static_cast<double>(i) * 0.0864));
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (f) {
      sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
      sf_close(f);
    }
    return file;
  }
  fs::path dir;
};

Clips& TheClips() {
  static Clips clips;
  return clips;
}

/// Opens and plays the clip of `tenths` once per iteration, whole or streamed.
void FirstPlay(benchmark::State& state, bool streamed) {
  if (!AudioDevice::EnsureOpen()) {
    state.SkipWithError("no sound device, not even the null one");
    return;
  }
  const auto tenths = static_cast<int>(state.range(0));
  const fs::path file = TheClips().File(tenths);
  Engine engine;
  AudioSource& source = GameObject::Create("S").AddComponent<AudioSource>();
  for (auto _ : state) {
    std::string error;
    auto clip = AudioClip::Open(file, file.string(), error);
    if (!clip) {
      state.SkipWithError(error.c_str());
      return;
    }
    // The threshold decides which way a file's clip goes; a clip of the same samples made in
    // code always plays whole, so the streamed case needs a long enough file.
    if (clip->streamed() != streamed) {
      state.SkipWithError(streamed ? "too short to be streamed" : "too long to be played whole");
      return;
    }
    source.SetClip(clip);
    source.Play();
    benchmark::DoNotOptimize(source.isPlaying());
    source.SetClip(nullptr);
  }
  state.counters["bytes held"] =
      streamed ? AudioSource::kStreamBuffers * AudioSource::kStreamPieceFrames * 2.0 : tenths * kRate / 10 * 2.0;
}

void BM_FirstPlayWhole(benchmark::State& state) { FirstPlay(state, false); }
void BM_FirstPlayStreamed(benchmark::State& state) { FirstPlay(state, true); }

// Up to the threshold (4.096 s) whole; from it streamed.
BENCHMARK(BM_FirstPlayWhole)->Arg(3)->Arg(10)->Arg(23)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPlayStreamed)->Arg(42)->Arg(150)->Arg(192)->Unit(benchmark::kMicrosecond);

}  // namespace

SKEWERS_BENCHMARK_MAIN({"first play, a 4 s clip whole against a 4.2 s one streamed", "BM_FirstPlayWhole/40",
                        "BM_FirstPlayStreamed/42"},
                       {"first play, a 2.3 s effect whole against a 4.2 s clip streamed", "BM_FirstPlayWhole/23",
                        "BM_FirstPlayStreamed/42"});

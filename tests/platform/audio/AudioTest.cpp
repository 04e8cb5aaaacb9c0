// Clips read from WAV and Ogg Vorbis, decoded only when first played, sources, and runs through
// OpenAL Soft's loopback mixer showing that what a played clip sends to the device is the
// file's samples: whole for a short clip, and for a streamed one through its end and its loop.
#include <AL/al.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "support/Harness.h"
#include "support/TempDir.h"
#include "support/ToneFile.h"

extern char** environ;

namespace skewers::testing {
namespace {


// The tones of these tests: 440 Hz.
bool WriteTone(const std::filesystem::path& file, int format, double seconds, int channels) {
  return testing::WriteTone(file, format, seconds, 440, channels);
}

class AudioTest : public EngineTest {
 protected:
  // These tests are about the device: each is its own process under ctest, so this comes
  // before anything opens it (run all together, they also pass silent).
  AudioTest() {
    setenv("SKEWERS_SOUND", "on", 1);
    Resources::SetAssetRoot(root);
  }
  ~AudioTest() override { Resources::SetAssetRoot({}); }
  TempDir dir{"audio"};
  std::filesystem::path root = dir.path();
};

TEST_F(AudioTest, WavAndOggDecodeWithTheirFormat) {
  struct Case {
    const char* path;
    int format;
    int channels;
  };
  for (Case c : {Case{"sounds/mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
                 Case{"sounds/stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
                 Case{"sounds/vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2}}) {
    SCOPED_TRACE(c.path);
    const std::string ext = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG ? ".ogg" : ".wav";
    ASSERT_TRUE(WriteTone(root / (std::string(c.path) + ext), c.format, 0.5, c.channels));
    auto clip = Resources::Load<AudioClip>(c.path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_NEAR(clip->length(), 0.5, 0.01) << "the length comes from the header";
    EXPECT_EQ(clip->name(), std::filesystem::path(c.path).filename().string());
    EXPECT_FALSE(clip->decoded()) << "loading reads the header only";
    EXPECT_EQ(clip->buffer(), 0u);
    int peak = 0;
    for (std::int16_t s : clip->data()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 15000);  // 0.6 of full scale
    EXPECT_EQ(clip->data().size(), static_cast<std::size_t>(clip->samples() * c.channels));
    if (AudioDevice::EnsureOpen()) {
      EXPECT_NE(clip->EnsureBuffer(), 0u);
    }
  }
}

TEST_F(AudioTest, BadSoundFilesAreRefusedWithTheFileNamed) {
  std::filesystem::create_directories(root / "sounds");
  std::ofstream(root / "sounds" / "junk.wav") << "this is not a sound";
  ASSERT_TRUE(WriteTone(root / "sounds" / "surround.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1, 4));
  std::string error;
  EXPECT_FALSE(Resources::TryLoad<AudioClip>("sounds/junk", error));
  EXPECT_NE(error.find((root / "sounds" / "junk.wav").string() + " is not a sound file"), std::string::npos) << error;
  EXPECT_FALSE(Resources::TryLoad<AudioClip>("sounds/surround", error));
  EXPECT_NE(error.find("4 channels"), std::string::npos) << error;
}

TEST_F(AudioTest, DamagedSoundFilesAreNamedByTheirPathAndNeverEndTheGame) {
  const std::filesystem::path sounds = root / "sounds";
  ASSERT_TRUE(WriteTone(sounds / "whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0, 1));
  std::ifstream in(sounds / "whole.wav", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 1000u);
  const auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(sounds / name, std::ios::binary) << bytes;
  };
  write("cut.wav", whole.substr(0, whole.size() / 2));  // a copy that stopped half way
  std::string lying = whole;
  const std::size_t data = lying.find("data");
  ASSERT_NE(data, std::string::npos);
  for (int i = 0; i < 4; ++i) lying[data + 4 + static_cast<std::size_t>(i)] = "\xF0\xFF\xFF\x7F"[i];  // 2 GB claimed
  write("lying.wav", lying);
  write("empty.wav", whole.substr(0, data + 8));  // the header and nothing after it

  for (const char* name : {"cut", "lying"}) {
    log.Clear();
    auto clip = Resources::Load<AudioClip>(std::string("sounds/") + name);
    ASSERT_TRUE(clip) << name << ": what is there still plays";
    EXPECT_GT(clip->length(), 0.3) << name;
    EXPECT_LT(clip->length(), 1.01) << name;
    EXPECT_TRUE(log.Contains("AudioClip: " + (sounds / (std::string(name) + ".wav")).string() + " is damaged: it ends after",
                             LogLevel::Warning))
        << name;
  }
  log.Clear();
  EXPECT_FALSE(Resources::Load<AudioClip>("sounds/empty"));
  EXPECT_TRUE(log.Contains("AudioClip: " + (sounds / "empty.wav").string() + " holds no sound", LogLevel::Error));
  EXPECT_FALSE(Resources::Load<AudioClip>("sounds/missing"));
  RunFrames(2);
}

std::shared_ptr<AudioClip> Tone(double seconds) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 8000));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(12000 * std::sin(static_cast<double>(i) * 0.3));
  return std::make_shared<AudioClip>("tone", 1, 8000, std::move(samples));
}

TEST_F(AudioTest, SourceStatesFollowPlayPauseAndStop) {
  AudioSource& s = GameObject::Create("S").AddComponent<AudioSource>();
  s.Play();
  EXPECT_FALSE(s.isPlaying()) << "no clip: nothing to play";
  s.SetClip(Tone(3));
  s.SetLoop(true);
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  s.Pause();
  EXPECT_FALSE(s.isPlaying());
  s.SetTime(2.0);
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_GE(s.time(), 1.9) << "Play after Pause resumes where it stood";
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_DOUBLE_EQ(s.time(), 0);
}

TEST_F(AudioTest, SettingsAreClampedToWhatADeviceAccepts) {
  AudioSource& s = GameObject::Create("S").AddComponent<AudioSource>();
  s.SetVolume(3);
  EXPECT_FLOAT_EQ(s.volume(), 1);
  s.SetVolume(-1);
  EXPECT_FLOAT_EQ(s.volume(), 0);
  s.SetPitch(0);
  EXPECT_GT(s.pitch(), 0);
  s.SetPitch(std::nanf(""));
  EXPECT_GT(s.pitch(), 0);
}

TEST_F(AudioTest, SourceFromATemplateLoadsItsClip) {
  ASSERT_TRUE(WriteTone(root / "sounds" / "pop.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.2, 1));
  auto tpl = Template::Parse(
      R"({"name": "S", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/pop", "volume": 0.25}}]})",
      "S.json");
  ASSERT_TRUE(tpl);
  GameObject* go = Instantiate(*tpl);
  ASSERT_TRUE(go);
  AudioSource& s = *go->GetComponent<AudioSource>();
  ASSERT_TRUE(s.clip());
  EXPECT_EQ(s.clip()->name(), "pop");
  EXPECT_FLOAT_EQ(s.volume(), 0.25f);
}

/// Writes `samples` (mono, 16-bit) as a WAV file at `rate` Hz.
bool WriteSamples(const std::filesystem::path& file, const std::vector<std::int16_t>& samples, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  std::filesystem::create_directories(file.parent_path());
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  const sf_count_t written = sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
  return written == static_cast<sf_count_t>(samples.size());
}

/// The file's samples as libsndfile decodes them, apart from AudioClip.
std::vector<std::int16_t> DecodeFile(const std::filesystem::path& file) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<std::int16_t> out(static_cast<std::size_t>(info.frames * info.channels));
  out.resize(static_cast<std::size_t>(sf_readf_short(f, out.data(), info.frames) * info.channels));
  sf_close(f);
  return out;
}

/// `frames` of a noise that never repeats (so a sample out of place shows), at a third of full
/// scale (below the mixer's limiter).
std::vector<std::int16_t> Noise(std::int64_t frames, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(-11000, 11000);
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int16_t>(value(random));
  return out;
}

TEST_F(AudioTest, ALoadedClipDecodesNothingUntilItIsFirstPlayed) {
  // The clips are overwritten with junk once loaded: a clip that read its samples at load
  // would still play them, one that reads them at its first play reports the junk then.
  struct Case {
    const char* name;
    std::int64_t frames;
  };
  for (Case c : {Case{"short", 4000}, Case{"long", AudioClip::kStreamFrames + 4000}}) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = root / "sounds" / (std::string(c.name) + ".wav");
    ASSERT_TRUE(WriteSamples(file, Noise(c.frames, 1), 32000));
    log.Clear();
    auto clip = Resources::Load<AudioClip>(std::string("sounds/") + c.name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->streamed(), c.frames > AudioClip::kStreamFrames);
    EXPECT_EQ(clip->samples(), c.frames);
    AudioSource& s = GameObject::Create("S").AddComponent<AudioSource>();
    s.SetClip(clip);
    s.SetLoop(true);
    RunFrames(2);
    EXPECT_FALSE(clip->decoded());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "junk now";
    if (!AudioDevice::EnsureOpen()) GTEST_SKIP() << "no sound device, not even the null one";
    s.Play();
    const std::string line = "AudioClip: " + file.string() + " cannot be read any more";
    EXPECT_TRUE(log.Contains(line, LogLevel::Error)) << "the broken file is named at its first play";
    EXPECT_TRUE(clip->broken());
    EXPECT_TRUE(s.isPlaying()) << "a broken clip plays silent, on the clock";
    s.Stop();
    s.Play();
    RunFrames(3);
    int lines = 0;
    for (const auto& l : log.Lines()) lines += l.text.find(line) != std::string::npos;
    EXPECT_EQ(lines, 1) << "logged once";
  }
}

TEST_F(AudioTest, ManySourcesOfAShortClipShareItsOneBuffer) {
  const std::filesystem::path file = root / "sounds" / "pop.wav";
  ASSERT_TRUE(WriteSamples(file, Noise(3000, 2), 32000));
  auto clip = Resources::Load<AudioClip>("sounds/pop");
  ASSERT_TRUE(clip);
  if (!AudioDevice::EnsureOpen()) GTEST_SKIP() << "no sound device, not even the null one";
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 3; ++i) {
    sources.push_back(&GameObject::Create("S").AddComponent<AudioSource>());
    sources.back()->SetClip(clip);
  }
  sources[0]->Play();
  ASSERT_NE(clip->buffer(), 0u);
  std::filesystem::remove(file);  // the others never read it again
  log.Clear();
  for (AudioSource* s : sources) {
    s->Play();
    ALint bound = 0;
    alGetSourcei(s->alSource(), AL_BUFFER, &bound);
    EXPECT_EQ(static_cast<unsigned>(bound), clip->buffer());
  }
  EXPECT_FALSE(log.Contains("AudioClip", LogLevel::Error));
  EXPECT_FALSE(clip->broken());
}

// ---- Mixed output: OpenAL Soft's loopback device mixes on demand, so the samples a played clip
// produces are read back with no real-time wait, frame by frame of the engine. The device is
// opened once per process, so each of these tests runs again in a child process of this test
// program, which opens the loopback device first.

constexpr const char* kChildVar = "SKEWERS_AUDIO_LOOPBACK_CHILD";
constexpr int kRate = 32000;  // the device's and the clips': no resampling in between

/// True in the child process, with the loopback device open (mono, kRate): the test goes on.
/// In the parent it runs the current test in a child and reports the child's result (a skip
/// when the loopback device is missing); the test then returns.
bool InLoopbackChild() {
  if (std::getenv(kChildVar)) {
    if (!AudioDevice::OpenLoopback(kRate)) std::_Exit(3);
    return true;
  }
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("GTEST_", 0) == 0) continue;
    env.push_back(v);
  }
  env.push_back(std::string(kChildVar) + "=1");
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    ADD_FAILURE() << "cannot start the child run";
    return false;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    ADD_FAILURE() << "the child run crashed";
    return false;
  }
  if (WEXITSTATUS(status) == 3) {
    [] { GTEST_SKIP() << "OpenAL Soft's loopback device is unavailable here"; }();
    return false;
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child run failed (its output is above)";
  return false;
}

/// Mixes `frames` frames, running an engine frame after every 1024 (the streams' refill).
std::vector<std::int16_t> Mix(Engine& engine, std::int64_t frames) {
  std::vector<std::int16_t> out;
  while (static_cast<std::int64_t>(out.size()) < frames) {
    const int n = static_cast<int>(std::min<std::int64_t>(1024, frames - static_cast<std::int64_t>(out.size())));
    const std::vector<std::int16_t> part = AudioDevice::RenderSamples(n);
    out.insert(out.end(), part.begin(), part.end());
    engine.RunFrame();
  }
  return out;
}

/// What is wrong with `mixed` as the sound of `expected` played from frame `from` on (around
/// again at its end when `looped`, else silence after it); empty when nothing. The mixer starts a
/// source a few frames into its next block: silence comes first, at most a block long, and
/// `lag` gives how long. The source plays at gain 1, so each sample is the file's within a
/// rounding step.
std::string Misheard(const std::vector<std::int16_t>& mixed, const std::vector<std::int16_t>& expected,
                     std::int64_t from, bool looped, std::int64_t* lag = nullptr) {
  const auto n = static_cast<std::int64_t>(mixed.size());
  const auto size = static_cast<std::int64_t>(expected.size());
  auto want = [&](std::int64_t i) -> int {
    const std::int64_t at = from + i;
    return looped ? expected[static_cast<std::size_t>(at % size)] : (at < size ? expected[static_cast<std::size_t>(at)] : 0);
  };
  auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
  std::int64_t start = 0;
  while (start < std::min<std::int64_t>(n, 1024) && near(mixed[static_cast<std::size_t>(start)], 0) &&
         !near(want(0), 0))
    ++start;
  if (lag) *lag = start;
  for (std::int64_t i = start; i < n; ++i)
    if (!near(mixed[static_cast<std::size_t>(i)], want(i - start))) {
      std::string text = "after " + std::to_string(start) + " silent frames, frame " + std::to_string(i - start) +
                         " of the sound (clip frame " + std::to_string(from + i - start) + ") differs; mixed/file:";
      for (std::int64_t k = std::max(start, i - 2); k < std::min(n, i + 3); ++k)
        text += " " + std::to_string(mixed[static_cast<std::size_t>(k)]) + "/" + std::to_string(want(k - start));
      return text;
    }
  return {};
}

TEST_F(AudioTest, AShortClipsFirstPlayDecodesItAndTheDeviceHearsItsSamples) {
  if (!InLoopbackChild()) return;
  const std::filesystem::path file = root / "sounds" / "pop.wav";
  ASSERT_TRUE(WriteSamples(file, Noise(6000, 3), kRate));
  const std::vector<std::int16_t> samples = DecodeFile(file);
  auto clip = Resources::Load<AudioClip>("sounds/pop");
  ASSERT_TRUE(clip);
  ASSERT_FALSE(clip->streamed());
  AudioSource& s = GameObject::Create("S").AddComponent<AudioSource>();
  s.SetClip(clip);
  EXPECT_FALSE(clip->decoded());
  s.Play();
  EXPECT_TRUE(clip->decoded());
  const std::vector<std::int16_t> mixed = Mix(*engine, 8000);
  EXPECT_EQ(Misheard(mixed, samples, 0, /*looped=*/false), "");
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, AStreamedClipPlaysThroughItsEndAndLoopsWithoutAGap) {
  if (!InLoopbackChild()) return;
  // Longer than a short clip may be, and no whole number of pieces.
  const std::int64_t frames = AudioClip::kStreamFrames + 3 * AudioSource::kStreamPieceFrames + 777;
  const std::filesystem::path file = root / "sounds" / "music.wav";
  ASSERT_TRUE(WriteSamples(file, Noise(frames, 4), kRate));
  const std::vector<std::int16_t> samples = DecodeFile(file);
  ASSERT_EQ(static_cast<std::int64_t>(samples.size()), frames);
  auto clip = Resources::Load<AudioClip>("sounds/music");
  ASSERT_TRUE(clip);
  ASSERT_TRUE(clip->streamed());

  struct Case {
    const char* name;
    bool loop;
  };
  for (Case c : {Case{"played once", false}, Case{"looped", true}}) {
    SCOPED_TRACE(c.name);
    AudioSource& s = GameObject::Create("S").AddComponent<AudioSource>();
    s.SetClip(clip);
    s.SetLoop(c.loop);
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    // Twice through and a little more: the looped one crosses its join twice.
    const std::vector<std::int16_t> mixed = Mix(*engine, 2 * frames + 5000);
    std::int64_t lag = 0;
    EXPECT_EQ(Misheard(mixed, samples, 0, c.loop, &lag), "");
    EXPECT_EQ(s.isPlaying(), c.loop);
    if (c.loop) {
      EXPECT_NEAR(s.time(), static_cast<double>((2 * frames + 5000 - lag) % frames) / kRate, 0.01);
    }
    Object::Destroy(&s.gameObject());
    engine->RunFrame();
  }
}

TEST_F(AudioTest, AStreamedClipStoppedAndPlayedAgainStartsCleanlyFromItsStart) {
  if (!InLoopbackChild()) return;
  const std::int64_t frames = AudioClip::kStreamFrames + 1000;
  const std::filesystem::path file = root / "sounds" / "music.wav";
  ASSERT_TRUE(WriteSamples(file, Noise(frames, 5), kRate));
  const std::vector<std::int16_t> samples = DecodeFile(file);
  auto clip = Resources::Load<AudioClip>("sounds/music");
  ASSERT_TRUE(clip);
  AudioSource& a = GameObject::Create("A").AddComponent<AudioSource>();
  a.SetClip(clip);
  a.SetLoop(true);
  a.Play();
  Mix(*engine, 3 * AudioSource::kStreamPieceFrames + 500);  // into its fourth piece
  a.Stop();
  EXPECT_FALSE(a.isPlaying());
  EXPECT_EQ(a.time(), 0);
  // Silent after the mixer's short fade out.
  const auto silentEnd = [](const std::vector<std::int16_t>& v) {
    return std::all_of(v.end() - 1000, v.end(), [](std::int16_t x) { return std::abs(x) <= 2; });
  };
  EXPECT_TRUE(silentEnd(Mix(*engine, 2000))) << "stopped means silent";
  a.Play();
  std::int64_t lag = 0;
  const std::int64_t played = 6 * AudioSource::kStreamPieceFrames;
  EXPECT_EQ(Misheard(Mix(*engine, played), samples, 0, true, &lag), "") << "played again from the start";

  // Paused, it holds its place and goes on from there; moved, it plays from where it was put.
  a.Pause();
  EXPECT_FALSE(a.isPlaying());
  const double at = a.time();
  EXPECT_NEAR(at, static_cast<double>(played - lag) / kRate, 0.01);
  EXPECT_TRUE(silentEnd(Mix(*engine, 3000)));
  a.Play();
  EXPECT_EQ(Misheard(Mix(*engine, 2 * AudioSource::kStreamPieceFrames), samples, std::llround(at * kRate), true), "")
      << "resumed where it was paused";
  a.Pause();
  a.SetTime(static_cast<double>(frames - 3000) / kRate);
  EXPECT_TRUE(silentEnd(Mix(*engine, 2000)));
  a.Play();
  EXPECT_EQ(Misheard(Mix(*engine, 3 * AudioSource::kStreamPieceFrames), samples, frames - 3000, true), "")
      << "moved near its end, it plays from there and around its loop";
}

TEST_F(AudioTest, PlayedClipProducesNonSilentSamples) {
  if (!InLoopbackChild()) return;
  AudioSource& s = GameObject::Create("S").AddComponent<AudioSource>();
  s.SetClip(Tone(0.3));
  s.Play();
  const std::vector<std::int16_t> mixed = AudioDevice::RenderSamples(kRate / 4);
  int peak = 0;
  for (std::int16_t v : mixed) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_GT(peak, 1000) << "the mixed output was silent";
}

}  // namespace
}  // namespace skewers::testing

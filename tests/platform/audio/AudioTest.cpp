// Clips decoded from WAV and Ogg Vorbis, sources, and one run through OpenAL Soft's loopback
// mixer to show that a played clip reaches the device as sound.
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
    EXPECT_NEAR(clip->length(), 0.5, 0.01);
    EXPECT_EQ(clip->name(), std::filesystem::path(c.path).filename().string());
    int peak = 0;
    for (std::int16_t s : clip->data()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 15000);  // 0.6 of full scale
    if (AudioDevice::IsAvailable()) {
      EXPECT_NE(clip->buffer(), 0u);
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

// ---- Mixed output: OpenAL Soft's loopback device mixes on demand, so the samples a played clip
// produces are read back with no real-time wait. The device is opened once per process, so the
// mixing runs in a child process of this test program.

constexpr const char* kChildVar = "SKEWERS_AUDIO_LOOPBACK_CHILD";

TEST(AudioMixedOutput, PlayedClipProducesNonSilentSamples) {
  if (std::getenv(kChildVar)) {
    // The child: play a tone and mix a quarter of a second; exit code 3 says "no loopback".
    if (!AudioDevice::OpenLoopback(22050)) std::_Exit(3);
    Engine engine;
    AudioSource& s = GameObject::Create("S").AddComponent<AudioSource>();
    s.SetClip(Tone(0.3));
    s.Play();
    const std::vector<std::int16_t> mixed = AudioDevice::RenderSamples(22050 / 4);
    int peak = 0;
    for (std::int16_t v : mixed) peak = std::max(peak, std::abs(static_cast<int>(v)));
    std::_Exit(peak > 1000 ? 0 : 4);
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
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=AudioMixedOutput.PlayedClipProducesNonSilentSamples";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child run crashed";
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "OpenAL Soft's loopback device is unavailable here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the mixed output was silent";
}

}  // namespace
}  // namespace skewers::testing

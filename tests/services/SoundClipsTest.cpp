// The game's own sound clips, as the start scene names them: each loads, is audible, does not
// clip, is normalised, starts and ends without a click, and the two music loops join seamlessly.
// The measurements are proven first on small clips made here, each with one fault.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/scene/Resources.h"

namespace skewers::testing {
namespace {

constexpr double kFullScale = 32767.0;
constexpr double kMinPeak = 0.7;    ///< a normalised clip peaks between these (fractions of full scale)
constexpr double kMaxPeak = 0.99;
constexpr double kClipLevel = 0.998;  ///< a sample this close to full scale counts as clipped
constexpr double kMinRms = 0.02;      ///< about -34 dBFS: anything quieter is as good as silent
constexpr double kEdgeLevel = 0.01;   ///< an effect's first and last samples stay below this
constexpr double kJoinWindowSeconds = 0.01;  ///< the steps a loop's join is compared with
constexpr double kJoinMargin = 1.5;

/// The keys whose clips loop as music; every other key is a one-shot effect.
const std::set<std::string> kMusicKeys = {"1首页背景音乐", "2游戏背景音乐"};

/// What is wrong with `clip`, one line per fault; empty when it is fine. `loop` asks for the
/// checks of a music loop (its end must join its start) instead of those of an effect (it must
/// start and end in silence).
std::vector<std::string> Faults(AudioClip& clip, bool loop) {
  std::vector<std::string> faults;
  const std::vector<std::int16_t>& s = clip.data();
  const auto channels = static_cast<std::size_t>(clip.channels());
  if (s.size() < channels * 2) return {"it holds no sound"};
  double peak = 0, sum = 0;
  std::size_t clipped = 0;
  for (std::int16_t v : s) {
    const double a = std::abs(static_cast<double>(v)) / kFullScale;
    peak = std::max(peak, a);
    sum += a * a;
    if (a >= kClipLevel) ++clipped;
  }
  const double rms = std::sqrt(sum / static_cast<double>(s.size()));
  if (rms < kMinRms) faults.push_back("silent: RMS " + std::to_string(rms) + " of full scale");
  if (clipped > 0) faults.push_back("clips: " + std::to_string(clipped) + " samples at full scale");
  if (peak < kMinPeak || peak > kMaxPeak) faults.push_back("not normalised: peak " + std::to_string(peak));

  const std::size_t frames = s.size() / channels;
  for (std::size_t c = 0; c < channels; ++c) {
    auto at = [&](std::size_t frame) { return static_cast<double>(s[frame * channels + c]) / kFullScale; };
    if (loop) {
      // The step across the join, against the largest step the clip makes on either side of it.
      const double join = std::abs(at(0) - at(frames - 1));
      const auto window = std::min(frames / 2 - 1, static_cast<std::size_t>(kJoinWindowSeconds * clip.frequency()));
      double local = 0;
      for (std::size_t i = 0; i < window; ++i) {
        local = std::max(local, std::abs(at(i + 1) - at(i)));
        local = std::max(local, std::abs(at(frames - 1 - i) - at(frames - 2 - i)));
      }
      if (join > kJoinMargin * local + 1.0 / kFullScale)
        faults.push_back("the loop clicks at its join: a step of " + std::to_string(join) + " where the clip steps at most " +
                         std::to_string(local));
    } else {
      if (std::abs(at(0)) > kEdgeLevel) faults.push_back("it starts with a click: first sample " + std::to_string(at(0)));
      if (std::abs(at(frames - 1)) > kEdgeLevel)
        faults.push_back("it is cut off: last sample " + std::to_string(at(frames - 1)));
    }
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += (all.empty() ? "" : "; ") + l;
  return all;
}

/// A mono clip of `seconds` at 32 kHz whose sample i is `wave(t)` in -1..1 (clamped).
template <typename F>
std::shared_ptr<AudioClip> MakeClip(double seconds, F wave) {
  constexpr int kRate = 32000;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double v = std::clamp(wave(static_cast<double>(i) / kRate), -1.0, 1.0);
    samples[i] = static_cast<std::int16_t>(std::lround(v * kFullScale));
  }
  return std::make_shared<AudioClip>("made", 1, kRate, std::move(samples));
}

constexpr double kTwoPi = 6.283185307179586;

/// A 440 Hz tone at `level` with a 10 ms fade in and out.
double FadedTone(double t, double seconds, double level) {
  const double fade = std::min({1.0, t / 0.01, (seconds - t) / 0.01});
  return level * std::max(0.0, fade) * std::sin(kTwoPi * 440 * t);
}

TEST(SoundChecks, EachFaultIsFoundAndASoundClipPasses) {
  struct Case {
    const char* name;
    std::shared_ptr<AudioClip> clip;
    bool loop;
    const char* fault;  ///< the start of a fault that must be found; null: none may be
  };
  const Case cases[] = {
      {"a faded tone", MakeClip(0.5, [](double t) { return FadedTone(t, 0.5, 0.9); }), false, nullptr},
      {"a tone too quiet to hear", MakeClip(0.5, [](double t) { return FadedTone(t, 0.5, 0.005); }), false, "silent"},
      {"a tone driven into the rails", MakeClip(0.5, [](double t) { return FadedTone(t, 0.5, 3.0); }), false, "clips"},
      {"a tone left at half scale", MakeClip(0.5, [](double t) { return FadedTone(t, 0.5, 0.5); }), false, "not normalised"},
      {"a tone that starts at full level",
       MakeClip(0.5, [](double t) { return 0.9 * std::min(1.0, (0.5 - t) / 0.01) * std::cos(kTwoPi * 440 * t); }), false,
       "it starts with a click"},
      {"a tone cut off mid-wave", MakeClip(0.5, [](double t) { return 0.9 * std::min(1.0, t / 0.01) * std::sin(kTwoPi * 443 * t); }),
       false, "it is cut off"},
      // 440 Hz fits exactly 220 times into 0.5 s: the end meets the start.
      {"a loop of whole periods", MakeClip(0.5, [](double t) { return 0.9 * std::sin(kTwoPi * 440 * t + 0.4); }), true,
       nullptr},
      // 50 Hz, a quarter period too long: the end, at its crest, leaps back to the start at zero.
      {"a loop cut mid-period", MakeClip(0.505, [](double t) { return 0.9 * std::sin(kTwoPi * 50 * t); }), true,
       "the loop clicks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> faults = Faults(*c.clip, c.loop);
    if (!c.fault) {
      EXPECT_TRUE(faults.empty()) << Joined(faults);
    } else {
      const bool found = std::any_of(faults.begin(), faults.end(), [&](const std::string& f) { return f.starts_with(c.fault); });
      EXPECT_TRUE(found) << "expected \"" << c.fault << "...\", found: " << Joined(faults);
    }
  }
}

class GameSoundsTest : public ::testing::Test {
 protected:
  GameSoundsTest() { Resources::SetAssetRoot(SKEWERS_ASSET_DIR); }
  ~GameSoundsTest() override { Resources::SetAssetRoot({}); }

  struct Group {
    std::string key;
    std::vector<std::string> clips;
  };
  /// The clip groups of the start scene's AudioMgr.
  static std::vector<Group> StartSceneGroups() {
    std::ifstream in(Resources::AssetRoot() / "scenes" / "Start.json");
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    std::vector<Group> groups;
    if (scene.is_discarded()) return groups;
    for (const auto& root : scene.value("roots", nlohmann::json::array()))
      for (const auto& component : root.value("components", nlohmann::json::array())) {
        if (component.value("type", "") != "AudioMgr") continue;
        for (const auto& pair : component["fields"].value("clipArr", nlohmann::json::array()))
          groups.push_back({pair.value("name", ""), pair.value("clips", std::vector<std::string>{})});
      }
    return groups;
  }
};

TEST_F(GameSoundsTest, EveryClipOfTheStartSceneIsAudibleNormalisedAndClean) {
  const std::vector<Group> groups = StartSceneGroups();
  ASSERT_GE(groups.size(), 13u) << "the start scene's AudioMgr names every sound key the game plays";
  std::set<std::string> keys;
  for (const Group& g : groups) {
    SCOPED_TRACE(g.key);
    keys.insert(g.key);
    EXPECT_FALSE(g.clips.empty());
    for (const std::string& path : g.clips) {
      SCOPED_TRACE(path);
      std::string error;
      std::shared_ptr<AudioClip> clip = Resources::TryLoad<AudioClip>(path, error);
      ASSERT_TRUE(clip) << error;
      const std::vector<std::string> faults = Faults(*clip, kMusicKeys.contains(g.key));
      EXPECT_TRUE(faults.empty()) << Joined(faults);
    }
  }
  for (const std::string& music : kMusicKeys) EXPECT_TRUE(keys.contains(music)) << music;
}

TEST_F(GameSoundsTest, TheMusicLoopsLastSeveralSecondsAndTheEffectsAreShort) {
  for (const Group& g : StartSceneGroups())
    for (const std::string& path : g.clips) {
      SCOPED_TRACE(path);
      std::string error;
      std::shared_ptr<AudioClip> clip = Resources::TryLoad<AudioClip>(path, error);
      ASSERT_TRUE(clip) << error;
      if (kMusicKeys.contains(g.key)) {
        EXPECT_GE(clip->length(), 8.0);
      } else {
        EXPECT_LE(clip->length(), 3.0);
      }
    }
}

}  // namespace
}  // namespace skewers::testing

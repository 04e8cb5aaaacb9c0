// make_sounds: writes the game's sound clips, synthesised, as 16-bit mono WAV files.
//
//   make_sounds [OUT_DIR]      (default: assets/sounds)
//
// Every clip the start scene's AudioMgr groups name is made here from sine, square and noise
// voices with short envelopes, so the game ships no recorded or downloaded sound. Running it
// again gives the same files byte for byte (the noise is seeded).
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Voice = std::function<double(double t)>;  // t in seconds → sample in -1..1

struct Clip {
  const char* file;
  double seconds;
  Voice voice;
};

double Env(double t, double attack, double length) {
  if (t < attack) return t / attack;
  return std::max(0.0, 1.0 - (t - attack) / std::max(1e-6, length - attack));
}
double Sine(double hz, double t) { return std::sin(2 * kPi * hz * t); }
double Square(double hz, double t) { return Sine(hz, t) >= 0 ? 0.5 : -0.5; }

std::mt19937 noiseGen(12345);
double Noise() { return std::uniform_real_distribution<double>(-1, 1)(noiseGen); }

// A loopable melody: notes of equal length, each with a soft envelope.
Voice Melody(std::vector<double> notes, double noteLen, double gain) {
  return [notes, noteLen, gain](double t) {
    const auto i = static_cast<std::size_t>(t / noteLen) % notes.size();
    const double local = std::fmod(t, noteLen);
    const double e = Env(local, 0.02, noteLen);
    return gain * e * (0.7 * Sine(notes[i], t) + 0.3 * Sine(notes[i] * 2, t));
  };
}

// A pitch glide from `from` to `to` Hz over `len` seconds.
Voice Glide(double from, double to, double len, double gain, bool square = false) {
  return [=](double t) {
    const double hz = from + (to - from) * std::min(1.0, t / len);
    const double phase = from * t + 0.5 * (to - from) / len * t * t;
    const double s = square ? (std::sin(2 * kPi * phase) >= 0 ? 0.5 : -0.5) : std::sin(2 * kPi * phase);
    (void)hz;
    return gain * Env(t, 0.005, len) * s;
  };
}

bool Write(const std::filesystem::path& file, double seconds, const Voice& voice) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) {
    std::fprintf(stderr, "make_sounds: cannot write %s: %s\n", file.c_str(), sf_strerror(nullptr));
    return false;
  }
  const auto frames = static_cast<std::size_t>(seconds * kRate);
  std::vector<std::int16_t> data(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double v = std::clamp(voice(static_cast<double>(i) / kRate), -1.0, 1.0);
    data[i] = static_cast<std::int16_t>(std::lround(v * 32000));
  }
  const bool ok = sf_write_short(f, data.data(), static_cast<sf_count_t>(frames)) == static_cast<sf_count_t>(frames);
  sf_close(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path out = argc > 1 ? argv[1] : "assets/sounds";
  std::filesystem::create_directories(out);
  // Notes (Hz): C4 262, D4 294, E4 330, G4 392, A4 440, C5 523, E5 659, G5 784.
  const std::vector<Clip> clips = {
      {"home_music", 8.0, Melody({262, 330, 392, 330, 294, 392, 440, 392, 330, 262, 294, 330, 392, 523, 392, 330}, 0.5, 0.35)},
      {"game_music", 8.0, Melody({392, 440, 523, 440, 392, 330, 294, 330, 392, 523, 659, 523, 440, 392, 330, 294}, 0.25, 0.3)},
      {"lose", 1.2, Glide(440, 110, 1.2, 0.6, true)},
      {"food_hit", 0.12, [](double t) { return 0.6 * Env(t, 0.002, 0.12) * (0.6 * Noise() + 0.4 * Sine(180, t)); }},
      {"food_appear", 0.25, Glide(300, 900, 0.25, 0.5)},
      {"food_appear1", 0.2, Glide(600, 1200, 0.2, 0.4)},
      {"food_skewered", 0.18, [](double t) { return 0.7 * Env(t, 0.002, 0.18) * (Sine(220, t) + 0.3 * Noise()) * 0.7; }},
      {"skewer_complete", 0.6, [](double t) {
         const double hz = t < 0.15 ? 523 : t < 0.3 ? 659 : 784;
         return 0.5 * Env(t, 0.01, 0.6) * Sine(hz, t);
       }},
      {"portal", 0.5, [](double t) { return 0.45 * Env(t, 0.05, 0.5) * Sine(400 + 300 * Sine(8, t), t); }},
      {"spark", 0.3, [](double t) { return 0.5 * Env(t, 0.001, 0.3) * Noise() * (Square(60, t) + 0.5); }},
      {"ui_click", 0.06, [](double t) { return 0.6 * Env(t, 0.001, 0.06) * Sine(1200, t); }},
      {"victory", 1.5, Melody({523, 659, 784, 1046, 784, 1046}, 0.25, 0.5)},
      {"star", 0.35, [](double t) { return 0.5 * Env(t, 0.005, 0.35) * (Sine(880, t) + 0.5 * Sine(1320, t)); }},
  };
  int failures = 0;
  for (const Clip& c : clips)
    if (!Write(out / (std::string(c.file) + ".wav"), c.seconds, c.voice)) ++failures;
  std::printf("make_sounds: wrote %zu clips to %s\n", clips.size() - static_cast<std::size_t>(failures), out.c_str());
  return failures == 0 ? 0 : 1;
}

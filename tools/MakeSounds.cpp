// make_sounds: writes the game's sound clips, synthesised, as 16-bit mono WAV files.
//
//   make_sounds [OUT_DIR]      (default: assets/sounds)
//
// Every clip the start scene's AudioMgr groups name is made here, so the game ships no recorded
// or downloaded sound. The instruments are small models: a plucked string (Karplus-Strong), a
// mallet (a few decaying partials), an electric piano and a brass voice (FM and additive), a
// glockenspiel, a bass, a pad, and drums from noise and pitch sweeps.
//
// The two music loops are mixed into a circular buffer: a note that rings past the end of the
// loop goes on at its start, so the end joins the start like any two neighbouring samples and the
// loop plays without a click. Each clip is normalised to a peak of kPeak (just below full scale);
// the effects start and end in silence. Running the tool again gives the same bytes: the noise
// comes from a seeded xorshift generator of our own, not from the standard library's
// distributions, whose results may differ between library versions.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// [SECTION] Constants and small helpers
// ---------------------------------------------------------------------------------------------

constexpr int kRate = 32000;           ///< samples per second; 128 and 100 bpm give whole beats
constexpr double kPeak = 0.89;         ///< peak of every clip after normalising (about -1 dBFS)
constexpr double kFadeSeconds = 0.004; ///< the effects' last few milliseconds fade to silence
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

/// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz).
double Hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

/// A small deterministic noise source: the same seed gives the same sequence on every machine.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  /// A value in -1..1.
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483647.5 - 1.0;
  }

 private:
  std::uint32_t state_;
};

/// One-pole low-pass filter; `hz` is the corner frequency.
class LowPass {
 public:
  explicit LowPass(double hz) : a_(1.0 - std::exp(-kTwoPi * hz / kRate)) {}
  double operator()(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_;
  double y_ = 0;
};

/// One-pole high-pass filter (the input less its low-passed self).
class HighPass {
 public:
  explicit HighPass(double hz) : low_(hz) {}
  double operator()(double x) { return x - low_(x); }

 private:
  LowPass low_;
};

/// The mix a clip is rendered into. A looping buffer wraps what is written past its end to its
/// start; a plain one drops it.
class Mix {
 public:
  Mix(double seconds, bool loop) : data_(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0), loop_(loop) {}
  Mix(std::size_t frames, bool loop) : data_(frames, 0.0), loop_(loop) {}

  /// Adds `voice(t)` for t from 0 to `seconds` starting at `start` seconds, scaled by `gain`.
  void Add(double start, double seconds, double gain, const std::function<double(double)>& voice) {
    const auto first = static_cast<std::int64_t>(std::lround(start * kRate));
    const auto count = static_cast<std::int64_t>(std::lround(seconds * kRate));
    const auto n = static_cast<std::int64_t>(data_.size());
    for (std::int64_t i = 0; i < count; ++i) {
      std::int64_t at = first + i;
      if (loop_) at = ((at % n) + n) % n;
      else if (at < 0 || at >= n) continue;
      data_[static_cast<std::size_t>(at)] += gain * voice(static_cast<double>(i) / kRate);
    }
  }

  std::vector<double>& data() { return data_; }

 private:
  std::vector<double> data_;
  bool loop_;
};

/// Exponential decay with time constant `tau` seconds after a linear attack of `attack` seconds.
double Decay(double t, double attack, double tau) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

/// A note envelope: linear attack, then held, then a linear release over `release` seconds that
/// ends exactly at `length`.
double Gate(double t, double attack, double length, double release) {
  if (t < 0 || t >= length) return 0;
  const double a = t < attack ? t / attack : 1.0;
  const double r = t > length - release ? (length - t) / release : 1.0;
  return std::min(a, r);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Instruments. Each returns a voice: seconds since the note began -> sample.
// ---------------------------------------------------------------------------------------------

/// A plucked string (Karplus-Strong): a burst of filtered noise circulating in a delay line one
/// period long, averaged on each pass so the high partials die first. `brightness` 0..1.
std::function<double(double)> Pluck(double hz, double seconds, double brightness, std::uint32_t seed) {
  const auto period = std::max<std::size_t>(2, static_cast<std::size_t>(std::lround(kRate / hz)));
  const auto frames = static_cast<std::size_t>(seconds * kRate) + 1;
  std::vector<double> line(period);
  Noise noise(seed);
  LowPass tone(600 + 6000 * brightness);
  for (double& v : line) v = tone(noise.Next());
  auto out = std::make_shared<std::vector<double>>(frames);
  const double damping = 0.996;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::size_t k = i % period;
    const double next = line[(k + 1) % period];
    (*out)[i] = line[k];
    line[k] = damping * 0.5 * (line[k] + next);
  }
  // A short fade at the end so a cut-off note does not click.
  const double fade = 0.03;
  return [out, seconds, fade](double t) {
    const auto i = static_cast<std::size_t>(t * kRate);
    if (i >= out->size()) return 0.0;
    const double f = t > seconds - fade ? std::max(0.0, (seconds - t) / fade) : 1.0;
    return (*out)[i] * f;
  };
}

/// A wooden mallet: the fundamental, a fourth harmonic that fades fast, and a tiny knock.
std::function<double(double)> Mallet(double hz, double tau) {
  return [hz, tau](double t) {
    const double body = std::sin(kTwoPi * hz * t) * Decay(t, 0.002, tau);
    const double ring = 0.35 * std::sin(kTwoPi * hz * 4 * t) * Decay(t, 0.001, tau * 0.18);
    const double knock = 0.2 * std::sin(kTwoPi * hz * 9.2 * t) * Decay(t, 0.0005, 0.006);
    return body + ring + knock;
  };
}

/// A soft electric piano: a sine carrier frequency-modulated at its own pitch, the modulation
/// fading so the note starts bright and mellows.
std::function<double(double)> EPiano(double hz, double length) {
  return [hz, length](double t) {
    const double index = 1.6 * std::exp(-t / 0.25) + 0.25;
    const double mod = index * std::sin(kTwoPi * hz * t);
    const double env = Gate(t, 0.004, length, 0.05) * (0.55 + 0.45 * std::exp(-t / 0.3));
    return env * std::sin(kTwoPi * hz * t + mod);
  };
}

/// A glockenspiel bar: partials at 1, 2.76 and 5.4 times the pitch, the higher dying faster.
std::function<double(double)> Glock(double hz, double tau) {
  return [hz, tau](double t) {
    return Decay(t, 0.001, tau) * std::sin(kTwoPi * hz * t) +
           0.4 * Decay(t, 0.001, tau * 0.45) * std::sin(kTwoPi * hz * 2.76 * t) +
           0.18 * Decay(t, 0.001, tau * 0.2) * std::sin(kTwoPi * hz * 5.4 * t);
  };
}

/// A round bass: sine and a little second harmonic, decaying, released at `length`.
std::function<double(double)> Bass(double hz, double length) {
  return [hz, length](double t) {
    const double env = Gate(t, 0.006, length, 0.04) * (0.4 + 0.6 * std::exp(-t / 0.18));
    return env * (std::sin(kTwoPi * hz * t) + 0.25 * std::sin(kTwoPi * 2 * hz * t));
  };
}

/// A warm pad: three slightly detuned soft triangle waves with a slow swell.
std::function<double(double)> Pad(double hz, double length) {
  return [hz, length](double t) {
    double v = 0;
    for (double detune : {0.997, 1.0, 1.004}) {
      const double f = hz * detune;
      // A triangle's first three odd harmonics (1, 1/9, 1/25).
      v += std::sin(kTwoPi * f * t) - std::sin(kTwoPi * 3 * f * t) / 9.0 + std::sin(kTwoPi * 5 * f * t) / 25.0;
    }
    return Gate(t, 0.25, length, 0.35) * v / 3.0;
  };
}

/// A brass voice: eight harmonics whose upper ones open up with the note's swell (the "blat"),
/// with a gentle vibrato after the attack.
std::function<double(double)> Brass(double hz, double length, double vibrato) {
  auto phase = std::make_shared<double>(0.0);
  return [hz, length, vibrato, phase](double t) {
    const double env = Gate(t, 0.03, length, 0.08);
    const double open = 0.35 + 0.65 * std::min(1.0, t / 0.06) * (0.7 + 0.3 * std::exp(-t / 0.2));
    const double wobble = vibrato * std::min(1.0, t / 0.25) * std::sin(kTwoPi * 5.5 * t);
    *phase += kTwoPi * hz * (1.0 + wobble) / kRate;
    double v = 0;
    for (int k = 1; k <= 8; ++k) v += std::pow(open, k - 1) / k * std::sin(k * *phase);
    return env * v;
  };
}

/// A soft kick: a sine sweeping down from 130 to 45 Hz.
std::function<double(double)> Kick() {
  return [](double t) {
    const double phase = kTwoPi * (45 * t + (130 - 45) * 0.035 * (1 - std::exp(-t / 0.035)));
    return Decay(t, 0.002, 0.13) * std::sin(phase);
  };
}

/// A noise hit (snare, hat, shaker): noise band-limited between `lowHz` and `highHz`, with an
/// attack and decay; an optional tone body at `toneHz`.
std::function<double(double)> NoiseHit(double lowHz, double highHz, double attack, double tau, double toneHz,
                                       std::uint32_t seed) {
  auto noise = std::make_shared<Noise>(seed);
  auto hp = std::make_shared<HighPass>(lowHz);
  auto lp = std::make_shared<LowPass>(highHz);
  return [=](double t) {
    const double n = (*lp)((*hp)(noise->Next()));
    const double tone = toneHz > 0 ? 0.6 * std::sin(kTwoPi * toneHz * t) * Decay(t, 0.001, 0.04) : 0.0;
    return Decay(t, attack, tau) * (2.2 * n + tone);
  };
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Music
// ---------------------------------------------------------------------------------------------

struct Note {
  double beat;    ///< start, in beats from the loop's start
  double length;  ///< in beats
  int midi;
};

/// Chord tones (MIDI) of the chords the loops use, root first.
std::vector<int> Chord(const std::string& name) {
  if (name == "C") return {60, 64, 67};
  if (name == "Am") return {57, 60, 64};
  if (name == "F") return {53, 57, 60};
  if (name == "G") return {55, 59, 62};
  if (name == "Em") return {52, 55, 59};
  if (name == "D") return {50, 54, 57};
  if (name == "Dm") return {50, 53, 57};
  return {60, 64, 67};
}

/// The home menu loop: 8 bars at 100 bpm in C major, relaxed: a plucked ukulele-like arpeggio,
/// a marimba tune, a round bass, a pad and a soft shaker.
std::vector<double> HomeMusic() {
  constexpr int kBeatFrames = kRate * 60 / 100;  // 19200
  constexpr double beat = static_cast<double>(kBeatFrames) / kRate;
  const std::vector<std::string> bars = {"C", "Am", "F", "G", "C", "Em", "F", "G"};
  Mix mix(static_cast<std::size_t>(kBeatFrames) * 4 * bars.size(), true);
  std::uint32_t seed = 1000;
  for (std::size_t b = 0; b < bars.size(); ++b) {
    const std::vector<int> chord = Chord(bars[b]);
    const double bar = static_cast<double>(b) * 4 * beat;
    // Pad: the chord held for the bar, an octave up.
    for (int m : chord) mix.Add(bar, 4 * beat + 0.3, 0.05, Pad(Hz(m + 12), 4 * beat + 0.3));
    // Bass: root on beat 1, fifth on beat 3, a passing root on the "and" of 4.
    mix.Add(bar, 1.8 * beat, 0.34, Bass(Hz(chord[0] - 12), 1.8 * beat));
    mix.Add(bar + 2 * beat, 1.4 * beat, 0.3, Bass(Hz(chord[2] - 12 - (chord[2] - chord[0] > 7 ? 12 : 0)), 1.4 * beat));
    mix.Add(bar + 3.5 * beat, 0.5 * beat, 0.22, Bass(Hz(chord[0] - 12), 0.5 * beat));
    // Arpeggio in eighths: root, third, fifth, octave, fifth, third, ...
    const int pattern[8] = {chord[0], chord[1], chord[2], chord[0] + 12, chord[2], chord[1], chord[2], chord[0] + 12};
    for (int i = 0; i < 8; ++i)
      mix.Add(bar + i * 0.5 * beat, 0.9, i % 2 ? 0.13 : 0.17, Pluck(Hz(pattern[i]), 0.9, 0.45, seed++));
    // Shaker on the off-beats, a soft kick on 1 and 3.
    for (int i = 0; i < 4; ++i) {
      mix.Add(bar + (i + 0.5) * beat, 0.12, 0.05, NoiseHit(5000, 11000, 0.012, 0.03, 0, seed++));
      mix.Add(bar + (i + 0.75) * beat, 0.08, 0.025, NoiseHit(6000, 12000, 0.006, 0.02, 0, seed++));
    }
    mix.Add(bar, 0.5, 0.32, Kick());
    mix.Add(bar + 2 * beat, 0.5, 0.22, Kick());
  }
  const std::vector<Note> tune = {
      {0, 1, 76},     {1, 1, 79},      {2, 0.5, 81},  {2.5, 0.5, 79}, {3, 1, 76},                     // C
      {4, 1, 72},     {5, 1, 76},      {6, 1.5, 72},  {7.5, 0.5, 74},                                 // Am
      {8, 1, 77},     {9, 1, 81},      {10, 0.5, 79}, {10.5, 0.5, 77}, {11, 1, 76},                   // F
      {12, 1, 74},    {13, 0.5, 71},   {13.5, 0.5, 74}, {14, 2, 79},                                  // G
      {16, 1, 76},    {17, 1, 79},     {18, 0.5, 84}, {18.5, 0.5, 83}, {19, 1, 81},                   // C
      {20, 1, 79},    {21, 1, 76},     {22, 1.5, 71}, {23.5, 0.5, 74},                                // Em
      {24, 1, 72},    {25, 1, 77},     {26, 0.5, 76}, {26.5, 0.5, 74}, {27, 1, 72},                   // F
      {28, 1.5, 74},  {29.5, 0.5, 71}, {30, 2, 67},                                                   // G
  };
  for (const Note& n : tune) {
    mix.Add(n.beat * beat, n.length * beat + 0.8, 0.3, Mallet(Hz(n.midi), 0.32 + 0.1 * n.length));
    // A quiet glockenspiel an octave up doubles the tune's long notes.
    if (n.length >= 1) mix.Add(n.beat * beat, 0.9, 0.05, Glock(Hz(n.midi + 12), 0.3));
  }
  return std::move(mix.data());
}

/// The in-game loop: 8 bars at 128 bpm in G major, livelier: drums with a backbeat, a bouncing
/// bass in eighths, off-beat plucked chords and an electric-piano tune.
std::vector<double> GameMusic() {
  constexpr int kBeatFrames = kRate * 60 / 128;  // 15000
  constexpr double beat = static_cast<double>(kBeatFrames) / kRate;
  const std::vector<std::string> bars = {"G", "Em", "C", "D", "G", "Em", "C", "D"};
  Mix mix(static_cast<std::size_t>(kBeatFrames) * 4 * bars.size(), true);
  std::uint32_t seed = 2000;
  for (std::size_t b = 0; b < bars.size(); ++b) {
    const std::vector<int> chord = Chord(bars[b]);
    const double bar = static_cast<double>(b) * 4 * beat;
    for (int m : chord) mix.Add(bar, 4 * beat + 0.3, 0.035, Pad(Hz(m + 12), 4 * beat + 0.3));
    // Bass: root and octave bouncing in eighths.
    for (int i = 0; i < 8; ++i) {
      const int m = chord[0] - 12 + (i % 2 ? 12 : 0) - (chord[0] > 55 ? 12 : 0);
      mix.Add(bar + i * 0.5 * beat, 0.45 * beat, i % 2 ? 0.2 : 0.28, Bass(Hz(m), 0.45 * beat));
    }
    // Off-beat chords.
    for (int i = 0; i < 4; ++i)
      for (int m : chord)
        mix.Add(bar + (i + 0.5) * beat, 0.35, 0.07, Pluck(Hz(m + 12), 0.35, 0.7, seed++));
    // Drums: kick on every beat, clap on 2 and 4, hats on the eighths.
    for (int i = 0; i < 4; ++i) mix.Add(bar + i * beat, 0.45, 0.36, Kick());
    for (int i : {1, 3}) mix.Add(bar + i * beat, 0.3, 0.16, NoiseHit(900, 6000, 0.002, 0.07, 190, seed++));
    for (int i = 0; i < 8; ++i)
      mix.Add(bar + i * 0.5 * beat, 0.08, i % 2 ? 0.06 : 0.035, NoiseHit(7000, 14000, 0.001, 0.018, 0, seed++));
  }
  const std::vector<Note> tune = {
      {0, 0.5, 79},   {0.5, 0.5, 81},  {1, 0.5, 83},   {1.5, 0.5, 79},  {2, 1, 86},     {3, 0.5, 83},   {3.5, 0.5, 81},
      {4, 1, 79},     {5, 0.5, 76},    {5.5, 0.5, 79}, {6, 1.5, 83},    {7.5, 0.5, 81},
      {8, 0.5, 79},   {8.5, 0.5, 81},  {9, 0.5, 84},   {9.5, 0.5, 83},  {10, 1, 81},    {11, 1, 76},
      {12, 0.5, 78},  {12.5, 0.5, 81}, {13, 1, 86},    {14, 1, 81},     {15, 1, 78},
      {16, 0.5, 83},  {16.5, 0.5, 86}, {17, 1, 88},    {18, 0.5, 86},   {18.5, 0.5, 83}, {19, 1, 79},
      {20, 0.5, 76},  {20.5, 0.5, 79}, {21, 0.5, 83},  {21.5, 0.5, 79}, {22, 1.5, 76},  {23.5, 0.5, 78},
      {24, 1, 79},    {25, 0.5, 81},   {25.5, 0.5, 84}, {26, 1, 88},    {27, 1, 84},
      {28, 0.5, 86},  {28.5, 0.5, 84}, {29, 0.5, 81},  {29.5, 0.5, 78}, {30, 1, 74},    {31, 1, 78},
  };
  for (const Note& n : tune) {
    const double len = n.length * beat * 0.92;
    mix.Add(n.beat * beat, len, 0.24, EPiano(Hz(n.midi), len));
    mix.Add(n.beat * beat, 0.6, 0.05, Glock(Hz(n.midi + 12), 0.2));
  }
  return std::move(mix.data());
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Effects
// ---------------------------------------------------------------------------------------------

/// A frequency glide from `from` to `to` Hz over `glide` seconds (exponential, as the ear hears
/// pitch), as a phase accumulator so the wave stays continuous.
std::function<double(double)> Sweep(double from, double to, double glide, double tau, double attack) {
  auto phase = std::make_shared<double>(0.0);
  return [=](double t) {
    const double k = std::min(1.0, t / glide);
    const double hz = from * std::pow(to / from, k);
    *phase += kTwoPi * hz / kRate;
    return Decay(t, attack, tau) * (std::sin(*phase) + 0.2 * std::sin(2 * *phase));
  };
}

/// A tap on a button: a short bright pop falling in pitch.
std::vector<double> UiClick() {
  Mix mix(0.09, false);
  mix.Add(0, 0.09, 1.0, Sweep(1900, 750, 0.03, 0.016, 0.0008));
  mix.Add(0, 0.02, 0.15, NoiseHit(3000, 9000, 0.0005, 0.003, 0, 31));
  return std::move(mix.data());
}

/// A food shows up: a round "bloop" rising.
std::vector<double> FoodAppear() {
  Mix mix(0.32, false);
  mix.Add(0, 0.32, 1.0, Sweep(330, 990, 0.14, 0.07, 0.006));
  mix.Add(0.02, 0.3, 0.35, Sweep(660, 1980, 0.14, 0.05, 0.006));
  return std::move(mix.data());
}

/// The sparkle that follows: two quick glockenspiel notes and a breath of shimmer.
std::vector<double> FoodAppearSparkle() {
  Mix mix(0.5, false);
  mix.Add(0, 0.5, 0.7, Glock(Hz(91), 0.12));      // G6
  mix.Add(0.06, 0.44, 0.6, Glock(Hz(96), 0.12));  // C7
  mix.Add(0, 0.25, 0.08, NoiseHit(6000, 12000, 0.05, 0.05, 0, 41));
  return std::move(mix.data());
}

/// A food bumps into something: a soft woody "tok" with a low thump.
std::vector<double> FoodHit() {
  Mix mix(0.16, false);
  mix.Add(0, 0.16, 0.8, Mallet(340, 0.035));
  mix.Add(0, 0.16, 0.6, Sweep(150, 80, 0.05, 0.04, 0.001));
  mix.Add(0, 0.05, 0.25, NoiseHit(200, 2500, 0.0005, 0.008, 0, 51));
  return std::move(mix.data());
}

/// A food lands on the skewer: a quick swish and a bright wooden knock.
std::vector<double> FoodSkewered() {
  Mix mix(0.28, false);
  mix.Add(0, 0.07, 0.35, NoiseHit(2500, 7000, 0.025, 0.02, 0, 61));
  mix.Add(0.025, 0.25, 0.8, Mallet(620, 0.05));
  mix.Add(0.025, 0.25, 0.35, Pluck(Hz(79), 0.25, 0.8, 62));
  return std::move(mix.data());
}

/// A skewer completes an order: a rising arpeggio on bells and piano, ending in a bright chord.
std::vector<double> SkewerComplete() {
  Mix mix(1.0, false);
  const int notes[4] = {84, 88, 91, 96};  // C6 E6 G6 C7
  for (int i = 0; i < 4; ++i) {
    const double at = 0.07 * i;
    mix.Add(at, 1.0 - at, 0.45, Glock(Hz(notes[i]), i == 3 ? 0.35 : 0.18));
    mix.Add(at, 0.7 - at, 0.35, EPiano(Hz(notes[i] - 12), 0.7 - at));
  }
  mix.Add(0.2, 0.6, 0.06, NoiseHit(7000, 14000, 0.08, 0.15, 0, 71));
  return std::move(mix.data());
}

/// A food passes a portal: a whooshing tone sweeping up with a wobble, and filtered wind.
std::vector<double> Portal() {
  Mix mix(0.6, false);
  auto phase = std::make_shared<double>(0.0);
  mix.Add(0, 0.6, 0.8, [phase](double t) {
    const double hz = 260 * std::pow(4.0, std::min(1.0, t / 0.42)) * (1 + 0.06 * std::sin(kTwoPi * 14 * t));
    *phase += kTwoPi * hz / kRate;
    const double env = std::sin(kPi * std::min(1.0, t / 0.6));
    return env * env * (std::sin(*phase) + 0.3 * std::sin(1.5 * *phase));
  });
  auto noise = std::make_shared<Noise>(81);
  auto lp = std::make_shared<LowPass>(1800);
  mix.Add(0, 0.6, 0.5, [noise, lp](double t) {
    const double env = std::sin(kPi * std::min(1.0, t / 0.6));
    return env * (*lp)(noise->Next()) * 2.0;
  });
  return std::move(mix.data());
}

/// Something touches the electric bar: a buzzing zap with crackles.
std::vector<double> Spark() {
  Mix mix(0.42, false);
  auto noise = std::make_shared<Noise>(91);
  auto hp = std::make_shared<HighPass>(1500);
  auto lp = std::make_shared<LowPass>(7000);
  mix.Add(0, 0.42, 0.9, [noise, hp, lp](double t) {
    // A buzz at 110 Hz made of a soft-edged square, and crackles gated in short random bursts.
    const double buzz = std::tanh(4 * std::sin(kTwoPi * 110 * t)) * 0.45 + 0.25 * std::sin(kTwoPi * 880 * t);
    const double gate = std::sin(kTwoPi * 37 * t) * std::sin(kTwoPi * 23 * t) > 0.1 ? 1.0 : 0.25;
    const double crackle = (*lp)((*hp)(noise->Next())) * 2.5 * gate;
    return Decay(t, 0.002, 0.11) * (buzz + crackle);
  });
  return std::move(mix.data());
}

/// The win screen: a short brass fanfare up to a held chord, with bells and a shimmer.
std::vector<double> Victory() {
  Mix mix(2.3, false);
  const Note run[4] = {{0, 0.12, 67}, {0.12, 0.12, 72}, {0.24, 0.12, 76}, {0.36, 0.5, 79}};
  for (const Note& n : run) {
    mix.Add(n.beat, n.length + 0.05, 0.32, Brass(Hz(n.midi), n.length + 0.05, 0.0));
    mix.Add(n.beat, 0.6, 0.25, Glock(Hz(n.midi + 12), 0.2));
  }
  for (int m : {60, 64, 67, 72}) mix.Add(0.92, 1.35, 0.2, Brass(Hz(m), 1.35, 0.004));
  for (int i = 0; i < 6; ++i) mix.Add(0.92 + 0.06 * i, 1.3, 0.18, Glock(Hz(84 + (i % 3) * 4 + (i / 3) * 12), 0.3));
  mix.Add(0.85, 1.3, 0.05, NoiseHit(6000, 13000, 0.15, 0.4, 0, 101));
  mix.Add(0.92, 0.6, 0.3, Kick());
  return std::move(mix.data());
}

/// A star appears: a glockenspiel "ting" (the win screen plays it at three pitches).
std::vector<double> Star() {
  Mix mix(0.6, false);
  mix.Add(0, 0.6, 0.8, Glock(Hz(88), 0.22));   // E6
  mix.Add(0.03, 0.55, 0.35, Glock(Hz(95), 0.16));  // B6
  mix.Add(0, 0.3, 0.05, NoiseHit(8000, 14000, 0.02, 0.06, 0, 111));
  return std::move(mix.data());
}

/// A muted trombone: few harmonics, a mute that opens and closes ("wah") `wahs` times a
/// second, a note that sags a little in level, and a vibrato of `vibrato` (fraction of pitch).
std::function<double(double)> MutedHorn(double hz, double length, double wahs, double vibrato) {
  auto phase = std::make_shared<double>(0.0);
  return [=](double t) {
    const double env = Gate(t, 0.04, length, 0.12) * (0.65 + 0.35 * std::exp(-t / 0.25));
    const double wah = wahs > 0 ? 0.5 - 0.5 * std::cos(kTwoPi * wahs * t) : 0.6 * std::min(1.0, t / 0.08);
    const double open = 0.2 + 0.4 * wah;
    const double wobble = vibrato * std::min(1.0, t / 0.2) * std::sin(kTwoPi * 5 * t);
    *phase += kTwoPi * hz * (1.0 + wobble) / kRate;
    double v = 0;
    for (int k = 1; k <= 6; ++k) v += std::pow(open, k - 1) * std::sin(k * *phase);
    return env * v;
  };
}

/// A level is lost: a friendly "wah wah wah waaah", four muted notes falling, the last one long
/// with a slow wah and a wobble.
std::vector<double> Lose() {
  Mix mix(1.9, false);
  const Note notes[4] = {{0, 0.3, 67}, {0.34, 0.3, 66}, {0.68, 0.3, 65}, {1.02, 0.85, 64}};
  for (int i = 0; i < 4; ++i) {
    const bool last = i == 3;
    mix.Add(notes[i].beat, notes[i].length, 0.5,
            MutedHorn(Hz(notes[i].midi - 12), notes[i].length, last ? 2.2 : 0.0, last ? 0.015 : 0.0));
  }
  return std::move(mix.data());
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Finishing and writing
// ---------------------------------------------------------------------------------------------

/// Scales the clip so its peak is kPeak. An effect also fades its last few milliseconds to
/// silence and starts from silence; a loop is left as it is (its end joins its start).
void Finish(std::vector<double>& data, bool loop) {
  if (!loop) {
    const auto fade = static_cast<std::size_t>(kFadeSeconds * kRate);
    for (std::size_t i = 0; i < fade && i < data.size(); ++i)
      data[data.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    if (!data.empty()) data[0] = 0;
  }
  double peak = 0;
  for (double v : data) peak = std::max(peak, std::abs(v));
  if (peak <= 0) return;
  for (double& v : data) v *= kPeak / peak;
}

bool Write(const std::filesystem::path& file, const std::vector<double>& data) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) {
    std::fprintf(stderr, "make_sounds: cannot write %s: %s\n", file.c_str(), sf_strerror(nullptr));
    return false;
  }
  std::vector<std::int16_t> pcm(data.size());
  for (std::size_t i = 0; i < data.size(); ++i)
    pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(data[i], -1.0, 1.0) * 32767.0));
  const auto frames = static_cast<sf_count_t>(pcm.size());
  const bool ok = sf_write_short(f, pcm.data(), frames) == frames;
  sf_close(f);
  if (!ok) std::fprintf(stderr, "make_sounds: short write to %s\n", file.c_str());
  return ok;
}

struct Clip {
  const char* file;
  bool loop;
  std::function<std::vector<double>()> make;
};

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path out = argc > 1 ? argv[1] : "assets/sounds";
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "make_sounds: cannot make %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  const std::vector<Clip> clips = {
      {"home_music", true, HomeMusic},
      {"game_music", true, GameMusic},
      {"lose", false, Lose},
      {"food_hit", false, FoodHit},
      {"food_appear", false, FoodAppear},
      {"food_appear1", false, FoodAppearSparkle},
      {"food_skewered", false, FoodSkewered},
      {"skewer_complete", false, SkewerComplete},
      {"portal", false, Portal},
      {"spark", false, Spark},
      {"ui_click", false, UiClick},
      {"victory", false, Victory},
      {"star", false, Star},
  };
  int failures = 0;
  for (const Clip& c : clips) {
    std::vector<double> data = c.make();
    Finish(data, c.loop);
    if (!Write(out / (std::string(c.file) + ".wav"), data)) ++failures;
  }
  std::printf("make_sounds: wrote %zu clips to %s\n", clips.size() - static_cast<std::size_t>(failures), out.c_str());
  return failures == 0 ? 0 : 1;
}

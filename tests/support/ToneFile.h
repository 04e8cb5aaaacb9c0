// Sound files made by tests: a sine tone written with libsndfile.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <vector>

namespace skewers::testing {

/// Writes a sine tone of `seconds` at `hz` as a sound file of `format` (SF_FORMAT_WAV |
/// SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS, ...). False when libsndfile cannot.
inline bool WriteTone(const std::filesystem::path& file, int format, double seconds, double hz = 440,
                      int channels = 1, int rate = 22050) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  std::filesystem::create_directories(file.parent_path());
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<float> data(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      data[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
          0.6f * static_cast<float>(std::sin(2 * 3.14159265358979 * hz * static_cast<double>(i) / rate));
  const sf_count_t written = sf_writef_float(f, data.data(), static_cast<sf_count_t>(frames));
  sf_close(f);
  return written == static_cast<sf_count_t>(frames);
}

}  // namespace skewers::testing

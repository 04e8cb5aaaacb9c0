// Shared pieces of the services suites: a fresh engine with the event bus (CoreTest), a
// temporary directory per test, generated sound files and a settable player record.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/CoreFixture.h"
#include "platform/DataDirectory.h"
#include "platform/KeyValueStore.h"
#include "platform/Resources.h"
#include "services/PlayerRecordView.h"

namespace skewers::testing {

/// A directory of its own under the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("skewers-services-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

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

class ServicesTest : public CoreTest {
 protected:
  ServicesTest() {
    PlayerRecordView::SetSource([this] { return record; });
    KeyValueStore::ResetDefault();
    DataDirectory::Set(data.path());
  }
  ~ServicesTest() override {
    Resources::SetAssetRoot({});
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
  }

  /// Makes `assets` the asset root, with tones at the given resource paths ("sounds/a").
  void UseAssets(const std::vector<std::string>& soundPaths, double seconds = 2.0) {
    for (const std::string& p : soundPaths)
      ASSERT_TRUE(WriteTone(assets.path() / (p + ".wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, seconds));
    Resources::SetAssetRoot(assets.path());
  }

  PlayerRecordView record;  ///< what the services read as the player's record
  TempDir assets;
  TempDir data;  ///< the data directory (key-value store, analytics outbox)
};

}  // namespace skewers::testing

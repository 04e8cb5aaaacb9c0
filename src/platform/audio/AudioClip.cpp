#include "platform/audio/AudioClip.h"

#include <AL/al.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/audio/AudioDevice.h"
#include "platform/base/Debug.h"
#include "platform/scene/Resources.h"

namespace skewers {
namespace {

// libsndfile reads the asset's bytes through these callbacks: Resources has already read the
// file, and a clip never needs a second open of it.
struct MemoryFile {
  const std::string* bytes;
  sf_count_t at = 0;
};

sf_count_t MemLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size()); }
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes->size());
  sf_count_t to = offset;
  if (whence == SEEK_CUR) to = f->at + offset;
  else if (whence == SEEK_END) to = size + offset;
  f->at = std::clamp<sf_count_t>(to, 0, size);
  return f->at;
}
sf_count_t MemRead(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes->size());
  const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - f->at));
  std::memcpy(out, f->bytes->data() + f->at, static_cast<std::size_t>(n));
  f->at += n;
  return n;
}
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->at; }

const bool registered = [] {
  Resources::RegisterKind<AudioClip>(
      "AudioClip", {".wav", ".ogg", ".flac"},
      [](const AssetFile& file, std::string& error) -> std::shared_ptr<AudioClip> {
        // Messages name the file by its full path, so a damaged one can be found and replaced.
        return AudioClip::Decode(file.bytes, file.file.empty() ? file.fileName : file.file.string(), error);
      });
  return true;
}();

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> samples)
    : name_(std::move(name)), channels_(channels == 2 ? 2 : 1), frequency_(frequency), data_(std::move(samples)) {
  if (data_.size() % static_cast<std::size_t>(channels_) != 0) data_.pop_back();  // a stereo clip's torn last frame
  if (!AudioDevice::EnsureOpen() || data_.empty() || frequency_ <= 0) return;
  ALuint b = 0;
  alGetError();
  alGenBuffers(1, &b);
  if (alGetError() != AL_NO_ERROR) return;
  alBufferData(b, channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data_.data(),
               static_cast<ALsizei>(data_.size() * sizeof(std::int16_t)), frequency_);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &b);
    return;
  }
  buffer_ = b;
}

AudioClip::~AudioClip() {
  if (buffer_ != 0 && AudioDevice::IsAvailable()) {
    ALuint b = buffer_;
    alDeleteBuffers(1, &b);
  }
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& bytes, const std::string& source, std::string& error) {
  MemoryFile mem{&bytes};
  SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &mem);
  if (!f) {
    error = "AudioClip: " + source + " is not a sound file libsndfile can read (" + sf_strerror(nullptr) + ")";
    return nullptr;
  }
  if (info.channels < 1 || info.channels > 2) {
    sf_close(f);
    error = "AudioClip: " + source + " has " + std::to_string(info.channels) +
            " channels; clips are mono or stereo";
    return nullptr;
  }
  char log[2048] = {};
  sf_command(f, SFC_GET_LOG_INFO, log, sizeof log);
  const bool damaged = std::string_view(log).find("should be") != std::string_view::npos;
  // Read in blocks rather than into room for the frames the header claims: a damaged header
  // may claim any number, and what is allocated follows what is really there.
  constexpr sf_count_t kBlockFrames = 65536;
  constexpr sf_count_t kMaxFrames = sf_count_t{1} << 26;  // 23 minutes at 48 kHz: no clip is longer
  const auto channels = static_cast<std::size_t>(info.channels);
  std::vector<std::int16_t> samples;
  sf_count_t read = 0;
  bool whole = false;
  // Room for the frames the header claims when the file's size can hold them (16-bit PCM needs
  // two bytes a sample; a compressed one far fewer), so that a clip is read in one piece rather
  // than moved from block to growing block; what is really there still decides the end.
  constexpr sf_count_t kMostSamplesPerByte = 32;
  if (info.frames > 0 && info.frames < kMaxFrames &&
      info.frames * info.channels <= static_cast<sf_count_t>(bytes.size()) * kMostSamplesPerByte) {
    samples.resize(static_cast<std::size_t>(info.frames) * channels);
    const sf_count_t n = sf_readf_short(f, samples.data(), info.frames);
    if (n > 0) read = n;
    whole = read == info.frames;  // every frame the header gives: the end libsndfile reads to
  }
  while (!whole && read < kMaxFrames) {
    samples.resize(static_cast<std::size_t>(read + kBlockFrames) * channels);
    const sf_count_t n = sf_readf_short(f, samples.data() + static_cast<std::size_t>(read) * channels, kBlockFrames);
    if (n <= 0) break;
    read += n;
  }
  const int fault = sf_error(f);
  sf_close(f);
  samples.resize(static_cast<std::size_t>(read) * channels);
  if (samples.capacity() - samples.size() > samples.size() / 8) samples.shrink_to_fit();
  if (read == 0) {
    error = "AudioClip: " + source + " holds no sound that libsndfile can read" +
            (fault != SF_ERR_NO_ERROR ? std::string(" (") + sf_error_number(fault) + ")" : std::string());
    return nullptr;
  }
  // libsndfile mends a header whose sizes the file does not hold (a copy cut short) and notes
  // each mended size in its log as "(should be N)".
  if ((info.frames > 0 && read < info.frames && info.frames != SF_COUNT_MAX) || damaged)
    Debug::LogWarning("AudioClip: " + source + " is damaged: it ends after " + std::to_string(read) +
                      " frames, before the end its header gives; the clip plays what there is");
  std::string name = source;
  if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
  return std::make_shared<AudioClip>(std::move(name), info.channels, info.samplerate, std::move(samples));
}

}  // namespace skewers

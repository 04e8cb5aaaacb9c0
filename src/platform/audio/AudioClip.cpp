/*
 * Turns a sound file, or samples already in memory, into something OpenAL can play. Open checks
 * the header and closes the file again; data, EnsureBuffer and OpenReader reopen it later by the
 * kept path, so they must cope with a file that changed in between. A short clip goes through
 * DecodeWhole into one OpenAL buffer, a long one through a Reader from which each source pulls
 * pieces. When the file cannot be reopened or yields nothing, Break sets a flag that keeps these
 * steps from trying again.
 */
#include "platform/audio/AudioClip.h"

#include <AL/al.h>
#include <sndfile.h>

#include <algorithm>
#include <string_view>
#include <system_error>

#include "platform/audio/AudioDevice.h"
#include "platform/base/Debug.h"
#include "platform/scene/Resources.h"

namespace skewers {
namespace {

// Runs during static initialization; the variable exists only so that the registration has
// somewhere to happen.
const bool registered = [] {
  Resources::RegisterKind<AudioClip>(
      "AudioClip", {".wav", ".ogg", ".flac"},
      [](const AssetFile& file, std::string& error) -> std::shared_ptr<AudioClip> {
        // Messages name the file by its full path, so a damaged one can be found and replaced.
        return AudioClip::Open(file.file, file.file.string(), error);
      },
      /*opensFile=*/true);
  return true;
}();

// No clip is longer: 23 minutes at 48 kHz. A header claiming more is read as far as it goes.
constexpr sf_count_t kMaxFrames = sf_count_t{1} << 26;

/// The file opened for reading, or null.
SNDFILE* OpenFile(const std::filesystem::path& file, SF_INFO& info) {
  // libsndfile wants the format field zero when it opens a file for reading, so nothing may be
  // left over in `info`.
  info = SF_INFO{};
  return sf_open(file.c_str(), SFM_READ, &info);
}

// Owns the open handle and closes it with itself. It keeps no position of its own: libsndfile's
// read position is the cursor.
class FileReader final : public AudioClip::Reader {
 public:
  FileReader(SNDFILE* file, std::int64_t frames) : file_(file), frames_(frames) {}
  ~FileReader() override { sf_close(file_); }
  std::int64_t Read(std::int16_t* out, std::int64_t frames) override {
    const sf_count_t n = sf_readf_short(file_, out, static_cast<sf_count_t>(std::max<std::int64_t>(0, frames)));
    return n > 0 ? n : 0;
  }
  bool Seek(std::int64_t frame) override {
    return sf_seek(file_, static_cast<sf_count_t>(std::clamp<std::int64_t>(frame, 0, frames_)), SEEK_SET) >= 0;
  }

 private:
  SNDFILE* file_;
  std::int64_t frames_;
};

// Refers to the clip's own samples without copying them, so the clip must outlive the reader.
class MemoryReader final : public AudioClip::Reader {
 public:
  MemoryReader(const std::vector<std::int16_t>& samples, int channels) : samples_(samples), channels_(channels) {}
  std::int64_t Read(std::int16_t* out, std::int64_t frames) override {
    const auto total = static_cast<std::int64_t>(samples_.size()) / channels_;
    // With 10 frames in the clip, the cursor at 8 and 4 asked for, this gives 2; the next call
    // gives 0. A negative request also gives 0.
    const std::int64_t n = std::clamp<std::int64_t>(total - at_, 0, std::max<std::int64_t>(0, frames));
    // The cursor counts frames, the vector samples: frame 8 of a stereo clip starts at sample 16.
    std::copy_n(samples_.begin() + at_ * channels_, n * channels_, out);
    at_ += n;
    return n;
  }
  bool Seek(std::int64_t frame) override {
    at_ = std::clamp<std::int64_t>(frame, 0, static_cast<std::int64_t>(samples_.size()) / channels_);
    return true;
  }

 private:
  const std::vector<std::int16_t>& samples_;
  int channels_;
  std::int64_t at_ = 0;
};

}  // namespace

// Any channel count but 2 is taken as mono. streamed_ stays false however long the samples are.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> samples)
    : name_(std::move(name)), channels_(channels == 2 ? 2 : 1), frequency_(frequency), data_(std::move(samples)) {
  // Seven stereo samples become six, three whole frames. Mono never leaves a remainder.
  if (data_.size() % static_cast<std::size_t>(channels_) != 0) data_.pop_back();  // a stereo clip's torn last frame
  frames_ = static_cast<std::int64_t>(data_.size()) / channels_;
  haveData_ = true;
  decoded_ = true;  // its samples are in memory from the start
}

AudioClip::~AudioClip() {
  if (buffer_ != 0 && AudioDevice::IsAvailable()) {
    ALuint b = buffer_;
    alDeleteBuffers(1, &b);
  }
}

std::shared_ptr<AudioClip> AudioClip::Open(const std::filesystem::path& file, const std::string& source,
                                           std::string& error) {
  SF_INFO info{};
  SNDFILE* f = OpenFile(file, info);
  if (!f) {
    // No handle exists after a failed open; a null one asks libsndfile for the error of that open.
    error = "AudioClip: " + source + " is not a sound file libsndfile can read (" + sf_strerror(nullptr) + ")";
    return nullptr;
  }
  if (info.channels < 1 || info.channels > 2) {
    sf_close(f);
    error = "AudioClip: " + source + " has " + std::to_string(info.channels) + " channels; clips are mono or stereo";
    return nullptr;
  }
  // libsndfile mends a header whose sizes the file does not hold (a copy cut short) and notes
  // each mended size in its log as "(should be N)"; the frames it gives are then what is there.
  char log[2048] = {};
  sf_command(f, SFC_GET_LOG_INFO, log, sizeof log);
  const bool damaged = std::string_view(log).find("should be") != std::string_view::npos;
  sf_count_t frames = info.frames;
  if (frames <= 0 || frames == SF_COUNT_MAX) {  // a header without the length: find the end
    const sf_count_t end = sf_seek(f, 0, SEEK_END);
    frames = end > 0 ? end : 0;
  }
  sf_close(f);
  if (frames <= 0) {
    error = "AudioClip: " + source + " holds no sound that libsndfile can read";
    return nullptr;
  }
  if (damaged)
    Debug::LogWarning("AudioClip: " + source + " is damaged: it ends after " + std::to_string(frames) +
                      " frames, before the end its header gives; the clip plays what there is");
  // The default constructor is private, which std::make_shared could not reach.
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  std::string name = file.filename().string();
  if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
  clip->name_ = std::move(name);
  clip->channels_ = info.channels;
  clip->frequency_ = info.samplerate;
  // The cap also bounds what DecodeWhole allocates: at most 256 MiB for a stereo clip.
  clip->frames_ = std::min<std::int64_t>(frames, kMaxFrames);
  clip->file_ = file;
  clip->source_ = source;
  // A clip of exactly 131072 frames still gets one buffer; one frame more and it is streamed.
  clip->streamed_ = clip->frames_ > kStreamFrames;
  return clip;
}

void AudioClip::Break(const std::string& why) {
  // The first reason is the one logged. The flag is not cleared again, so a repaired file needs a
  // newly opened clip.
  if (broken_) return;
  broken_ = true;
  Debug::LogError("AudioClip: " + source_ + " " + why + "; the clip stays silent");
}

// Leaves `out` empty whenever it returns false. It may lower frames_, so the clip's length can
// change here.
bool AudioClip::DecodeWhole(std::vector<std::int16_t>& out) {
  out.clear();
  if (broken_) return false;
  SF_INFO info{};
  SNDFILE* f = OpenFile(file_, info);
  if (!f) {
    Break(std::string("cannot be read any more (") + sf_strerror(nullptr) + ")");
    return false;
  }
  // `out` is sized by channels_, but libsndfile writes as many samples per frame as the file has
  // now: 1000 frames of a file turned from mono to stereo would put 2000 samples into room for
  // 1000.
  if (info.channels != channels_) {
    sf_close(f);
    Break("changed since it was loaded (" + std::to_string(info.channels) + " channels, not " +
          std::to_string(channels_) + ")");
    return false;
  }
  decoded_ = true;
  const auto channels = static_cast<std::size_t>(channels_);
  // Room for the frames the header gave at load (mended to what the file holds), read in one
  // piece; a file that yields fewer is cut short.
  out.resize(static_cast<std::size_t>(frames_) * channels);
  const sf_count_t n = sf_readf_short(f, out.data(), static_cast<sf_count_t>(frames_));
  // Taken before the close, which frees the handle that holds the error.
  const int fault = sf_error(f);
  sf_close(f);
  const std::int64_t read = n > 0 ? n : 0;
  out.resize(static_cast<std::size_t>(read) * channels);
  if (read == 0) {
    Break(std::string("holds no sound that libsndfile can read") +
          (fault != SF_ERR_NO_ERROR ? std::string(" (") + sf_error_number(fault) + ")" : std::string()));
    return false;
  }
  if (read < frames_) {
    Debug::LogWarning("AudioClip: " + source_ + " is damaged: it ends after " + std::to_string(read) +
                      " frames, before the end its header gives; the clip plays what there is");
    // Keeps samples() and length() in step with what can really be played.
    frames_ = read;
    out.shrink_to_fit();
  }
  return true;
}

const std::vector<std::int16_t>& AudioClip::data() {
  // A failed decode marks the clip broken, so later calls return the empty vector without touching
  // the file.
  if (!haveData_ && !broken_) haveData_ = DecodeWhole(data_);
  return data_;
}

unsigned AudioClip::EnsureBuffer() {
  // A streamed clip has no buffer, so this gives 0 for it; a buffer filled before the clip broke
  // is still returned.
  if (buffer_ != 0 || streamed_ || broken_) return buffer_;
  if (!AudioDevice::EnsureOpen()) return 0;
  std::vector<std::int16_t> decoded;
  if (!haveData_ && !DecodeWhole(decoded)) return 0;
  // Samples that data() already decoded are used again instead of reading the file twice.
  // Otherwise `decoded` goes at return, which is fine because alBufferData copies.
  const std::vector<std::int16_t>& samples = haveData_ ? data_ : decoded;
  if (samples.empty() || frequency_ <= 0) return 0;
  ALuint b = 0;
  // Clears an error left by an earlier call, which the check below would otherwise blame on
  // alGenBuffers.
  alGetError();
  alGenBuffers(1, &b);
  if (alGetError() != AL_NO_ERROR) return 0;
  alBufferData(b, channels_ == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
               static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), frequency_);
  // buffer_ stays 0 and the clip is not marked broken, so the next play tries again.
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &b);
    return 0;
  }
  buffer_ = b;
  return buffer_;
}

std::unique_ptr<AudioClip::Reader> AudioClip::OpenReader() {
  if (broken_) return nullptr;
  if (haveData_) return std::make_unique<MemoryReader>(data_, channels_);
  SF_INFO info{};
  SNDFILE* f = OpenFile(file_, info);
  if (!f) {
    Break(std::string("cannot be read any more (") + sf_strerror(nullptr) + ")");
    return nullptr;
  }
  // AudioSource sizes its pieces by the clip's channel count, so a reader yielding another count
  // would overrun or garble them.
  if (info.channels != channels_) {
    sf_close(f);
    Break("changed since it was loaded (" + std::to_string(info.channels) + " channels, not " +
          std::to_string(channels_) + ")");
    return nullptr;
  }
  decoded_ = true;
  // The reader takes over the handle, so this path does not close it; frames_ limits how far it
  // seeks.
  return std::make_unique<FileReader>(f, frames_);
}

}  // namespace skewers

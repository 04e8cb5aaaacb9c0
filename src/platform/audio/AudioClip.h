// AudioClip: a sound decoded into memory, ready for AudioSource to play.
//
// Loaded through Resources as the kind "AudioClip" from .wav, .ogg (Ogg Vorbis) or .flac files
// below the asset root ("sounds/pop"), decoded by libsndfile into 16-bit samples, or made in
// code from samples (tools and tests). When a sound device is open the samples are also
// uploaded into one OpenAL buffer, which the clip owns and deletes.
//
// Supports: mono and stereo, any sample rate libsndfile reads. Does not support: streaming
// (the whole clip is decoded at load), more than two channels (refused with an error naming
// the file), editing the samples after construction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skewers {

class AudioClip {
 public:
  /// A clip of interleaved 16-bit `samples` with `channels` (1 or 2) at `frequency` Hz.
  /// `name` is the last part of its resource path, or any name for a clip made in code.
  AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> samples);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  /// Decodes a WAV, Ogg Vorbis or FLAC file held in `bytes`. Null with `error` set (naming
  /// `source`) when the bytes are no sound libsndfile reads or have more than two channels.
  static std::shared_ptr<AudioClip> Decode(const std::string& bytes, const std::string& source, std::string& error);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  /// Sample rate in Hz.
  int frequency() const { return frequency_; }
  /// Sample frames (one sample per channel each).
  std::int64_t samples() const { return static_cast<std::int64_t>(data_.size()) / channels_; }
  /// Length in seconds at pitch 1.
  double length() const { return frequency_ > 0 ? static_cast<double>(samples()) / frequency_ : 0.0; }
  /// The interleaved 16-bit samples.
  const std::vector<std::int16_t>& data() const { return data_; }
  /// The OpenAL buffer; 0 when no sound device is open (the game runs silent).
  unsigned buffer() const { return buffer_; }

 private:
  std::string name_;
  int channels_;
  int frequency_;
  std::vector<std::int16_t> data_;
  unsigned buffer_ = 0;
};

}  // namespace skewers

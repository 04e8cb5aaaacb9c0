// AudioClip: a sound, ready for AudioSource to play.
//
// Loaded through Resources as the kind "AudioClip" from .wav, .ogg (Ogg Vorbis) or .flac files
// below the asset root ("sounds/pop"), or made in code from samples (tools and tests). Loading
// reads only the file's header: a file that is no sound, has more than two channels or holds no
// frames is refused then, and a header that claims more than the file holds is reported then,
// each naming the file. The samples are decoded by libsndfile into 16-bit samples when a source
// first plays the clip on an open sound device, never when the game runs silent:
//   - a short clip (at most kStreamFrames frames) is decoded whole once into one OpenAL
//     buffer, which the clip owns and every source playing it shares; the decoded samples are
//     not kept beside OpenAL's copy;
//   - a long clip (the music) is streamed: each source playing it reads the file a piece at a
//     time into a small queue of its own buffers (AudioSource, Reader).
// A file found broken at its first play (gone, or no longer readable) is logged once, naming it,
// and the clip stays silent.
//
// Supports: mono and stereo, any sample rate libsndfile reads. Does not support: more than two
// channels (refused with an error naming the file), editing the samples after construction,
// streaming a clip made in code (its samples are in memory already: it keeps one buffer).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace skewers {

class AudioClip {
 public:
  /// Clips longer than this many sample frames are streamed when loaded from a file: 4 s at
  /// 32 kHz, 256 KiB of mono samples. Every effect of the game is shorter, both music loops
  /// are longer (see docs/services.md for the measurement).
  static constexpr std::int64_t kStreamFrames = 131072;

  /// A clip of interleaved 16-bit `samples` with `channels` (1 or 2) at `frequency` Hz, made in
  /// code. `name` is any name.
  AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> samples);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  /// Reads the header of the WAV, Ogg Vorbis or FLAC file `file`; nothing is decoded. Null
  /// with `error` set (naming `source`, the file as messages show it) when it is no sound
  /// libsndfile reads, has more than two channels or holds no frames; a header claiming more
  /// than the file holds is logged as a warning and the clip keeps what there is.
  static std::shared_ptr<AudioClip> Open(const std::filesystem::path& file, const std::string& source,
                                         std::string& error);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  /// Sample rate in Hz.
  int frequency() const { return frequency_; }
  /// Sample frames (one sample per channel each), as the header gives them (mended to what
  /// the file holds); once a clip was decoded whole, as many as were read.
  std::int64_t samples() const { return frames_; }
  /// Length in seconds at pitch 1.
  double length() const { return frequency_ > 0 ? static_cast<double>(frames_) / frequency_ : 0.0; }
  /// True when sources stream the clip instead of sharing one buffer.
  bool streamed() const { return streamed_; }
  /// True once any of the clip's samples were decoded (played on a device, or data() asked).
  bool decoded() const { return decoded_; }
  /// True once the clip was found broken at its first play; it stays silent.
  bool broken() const { return broken_; }

  /// The interleaved 16-bit samples of the whole clip. A clip loaded from a file is decoded on
  /// the first call and keeps them from then on (tools and tests; playing never asks); empty
  /// when the file cannot be read any more (logged once).
  const std::vector<std::int16_t>& data();
  /// The OpenAL buffer of a clip that is not streamed; 0 until it is first played on a device.
  unsigned buffer() const { return buffer_; }
  /// The buffer, decoding the clip and filling it on the first call; 0 when no device is open,
  /// the clip is streamed, or the clip is broken.
  unsigned EnsureBuffer();

  /// A cursor over the clip's samples, decoding a piece at a time (each streaming source has
  /// its own).
  class Reader {
   public:
    virtual ~Reader() = default;
    /// Reads up to `frames` frames into `out` (room for frames × channels samples); fewer at
    /// the end of the clip, 0 past it or on a read error.
    virtual std::int64_t Read(std::int16_t* out, std::int64_t frames) = 0;
    /// Moves to `frame` (clamped into the clip); false when the file cannot seek there.
    virtual bool Seek(std::int64_t frame) = 0;
  };
  /// A new reader at the clip's start; null (logged once) when the clip is broken.
  std::unique_ptr<Reader> OpenReader();
  /// Marks the clip broken, to stay silent, and logs at error level, once, "AudioClip: <file>
  /// <why>; the clip stays silent".
  void Break(const std::string& why);

 private:
  AudioClip() = default;
  /// Decodes the whole file; false (the clip broken) when it yields nothing.
  bool DecodeWhole(std::vector<std::int16_t>& out);

  std::string name_;
  int channels_ = 1;
  int frequency_ = 0;
  std::int64_t frames_ = 0;
  std::filesystem::path file_;  ///< empty for a clip made in code
  std::string source_;          ///< the file as messages name it
  std::vector<std::int16_t> data_;
  bool haveData_ = false;  ///< data_ holds the whole clip
  bool streamed_ = false;
  bool decoded_ = false;
  bool broken_ = false;
  unsigned buffer_ = 0;
};

}  // namespace skewers

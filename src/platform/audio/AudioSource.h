// AudioSource: a component that plays one AudioClip at a time, with volume, pitch and loop.
//
// Each source owns one OpenAL source, made on its first Play and deleted with the component.
// Sources are not positioned (the game's sounds are all heard alike). A short clip is played
// from the one buffer it shares with every source of it, filled at its first play. A streamed
// clip (the music) is read a piece at a time into a queue of kStreamBuffers buffers of the
// source's own, kStreamPieceFrames frames each, which the engine refills at the end of every
// frame; a looping one goes on from its start within the same piece, so the loop has no gap.
// With no sound device, or a clip found broken when first played, the source keeps its state
// on the engine's unscaled clock instead, so isPlaying and time still tell the truth: a clip of
// 2 s played at pitch 2 stops playing 1 s later.
//
// Supports: clip, volume (0..1), pitch (> 0; 1 is the recorded speed), loop, Play (from the
// start, or resuming after Pause), Stop, Pause, isPlaying, time (playback position in seconds
// of the clip). Does not support: 3D placement, mixing groups, scheduled starts. A frame longer
// than the queue (about a second of sound) lets a streamed clip run dry: it goes on, after a
// gap, at the next refill.
//
// Template fields: "clip" (an AudioClip resource path, loaded at creation), "volume", "pitch",
// "loop", "playOnAwake".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"

namespace skewers {

class AudioSource final : public Component {
  SKEWERS_TYPE(AudioSource, Component, "Skewers.AudioSource")

 public:
  /// A streaming source's queue: buffers, and sample frames in each (0.26 s at 32 kHz).
  static constexpr int kStreamBuffers = 4;
  static constexpr std::int64_t kStreamPieceFrames = 8192;

  AudioSource();
  ~AudioSource() override;

  /// The clip played; shared with Resources and other sources. Changing it stops the source.
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<AudioClip> clip);

  float volume() const { return volume_; }
  /// Clamped into 0..1; applies at once, also while playing.
  void SetVolume(float volume);
  float pitch() const { return pitch_; }
  /// Speed and pitch factor, kept above 0 (values at or below 0 become 0.01); applies at once.
  void SetPitch(float pitch);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);

  /// Starts the clip from the beginning, or resumes it after Pause; a playing source starts
  /// over. Without a clip nothing happens.
  void Play();
  /// Stops and rewinds to the start.
  void Stop();
  /// Holds the position; the next Play resumes there. Does nothing unless playing.
  void Pause();
  /// True while the clip is playing (not paused, not stopped, not run to its end).
  bool isPlaying() const;
  /// Playback position in seconds of the clip; 0 when stopped.
  double time() const;
  /// Moves the playback position (clamped into the clip); keeps playing or paused state.
  void SetTime(double seconds);

  /// The OpenAL source; 0 until the source first played on a device.
  unsigned alSource() const { return source_; }

  void Awake() override;
  void OnDestroy() override;
  void Reflect(Reflector& r) override;

 private:
  enum class State { Stopped, Playing, Paused };
  struct Stream;
  bool EnsureSource();
  void Apply();
  /// True when the device plays the clip (else the unscaled clock keeps the state).
  bool Audible() const;
  /// Makes the stream's buffers and reader; false when the clip is broken.
  bool EnsureStream();
  /// Empties the queue and fills it afresh from clip frame `frame`; the source is rewound
  /// (AL_INITIAL: nothing of the new queue counts as played) until it is played.
  void QueueFrom(std::int64_t frame);
  /// Fills the free buffers with the next pieces and queues them, until they or the clip run out.
  void QueueFree();
  /// Reads the next piece into `buffer`; false when nothing was left to read.
  bool FillPiece(unsigned buffer);
  /// Takes back the buffers played, fills and queues them again, and goes on after a run dry.
  void Refill();
  /// Stops the source, detaches and deletes the stream.
  void DropStream();
  static void RefillAll();
  void Register(bool streaming);
  /// Position and state on the unscaled clock, for the silent mode.
  double SilentTime() const;

  std::shared_ptr<AudioClip> clip_;
  std::string clipPath_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool playOnAwake_ = false;
  unsigned source_ = 0;
  std::unique_ptr<Stream> stream_;
  // Silent mode: the state and where the clip stood at `since` (unscaled seconds).
  State state_ = State::Stopped;
  double offset_ = 0;
  double since_ = 0;
};

}  // namespace skewers

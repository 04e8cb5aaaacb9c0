#include "platform/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/base/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/scene/RunStatic.h"
#include "platform/tasks/Time.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(AudioSource);

/// A streaming source's queue and its place in the clip.
struct AudioSource::Stream {
  std::unique_ptr<AudioClip::Reader> reader;
  ALuint buffers[kStreamBuffers] = {};
  std::vector<ALuint> unqueued;     ///< buffers free to fill
  std::deque<std::int64_t> starts;  ///< the clip frame each queued buffer starts at, in queue order
  std::int64_t next = 0;            ///< the clip frame the reader stands at
  bool ended = false;               ///< a clip that does not loop was read to its end
  std::vector<std::int16_t> piece;
};

namespace {

/// The sources of this run whose streams the end of each frame refills.
struct StreamList {
  std::vector<AudioSource*> sources;
  bool installed = false;
};
struct StreamListTag {};
StreamList& Streams() { return RunStatic<StreamList, StreamListTag>(); }

}  // namespace

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() {
  DropStream();
  if (source_ != 0 && AudioDevice::IsAvailable()) {
    ALuint s = source_;
    alSourceStop(s);
    alDeleteSources(1, &s);
  }
}

void AudioSource::Awake() {
  if (!clip_ && !clipPath_.empty()) clip_ = Resources::Load<AudioClip>(clipPath_);
  if (playOnAwake_) Play();
}

void AudioSource::OnDestroy() {
  DropStream();
  if (source_ != 0 && AudioDevice::IsAvailable()) {
    ALuint s = source_;
    alSourceStop(s);
    alDeleteSources(1, &s);
  }
  source_ = 0;
}

void AudioSource::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Asset("clip", clipPath_, "AudioClip");
  r.Field("volume", volume_);
  r.Field("pitch", pitch_);
  r.Field("loop", loop_);
  r.Field("playOnAwake", playOnAwake_);
}

bool AudioSource::EnsureSource() {
  if (source_ != 0) return true;
  if (!AudioDevice::EnsureOpen()) return false;
  ALuint s = 0;
  alGetError();
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR) return false;
  // Not positioned: every sound is heard alike, wherever its object stands.
  alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(s, AL_POSITION, 0, 0, 0);
  source_ = s;
  Apply();
  return true;
}

void AudioSource::Apply() {
  if (source_ == 0) return;
  alSourcef(source_, AL_GAIN, volume_);
  alSourcef(source_, AL_PITCH, pitch_);
  // A streamed clip loops in its reader: OpenAL's looping would loop the queue.
  const bool streamed = clip_ && clip_->streamed();
  alSourcei(source_, AL_LOOPING, loop_ && !streamed ? AL_TRUE : AL_FALSE);
}

bool AudioSource::Audible() const {
  if (source_ == 0 || !clip_) return false;
  if (clip_->streamed()) return stream_ && stream_->reader;
  return clip_->buffer() != 0;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  Stop();
  DropStream();
  // Detached before the old clip may go, so that its buffer is free to be deleted.
  if (source_ != 0) alSourcei(source_, AL_BUFFER, 0);
  clip_ = std::move(clip);
  Apply();
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
  Apply();
}

void AudioSource::SetPitch(float pitch) {
  if (state_ == State::Playing) {  // keep the silent position continuous across the change
    offset_ = SilentTime();
    since_ = Time::realtimeSinceStartup();
  }
  pitch_ = std::isfinite(pitch) && pitch > 0 ? pitch : 0.01f;
  Apply();
}

void AudioSource::SetLoop(bool loop) {
  if (state_ == State::Playing) {
    offset_ = SilentTime();
    since_ = Time::realtimeSinceStartup();
  }
  loop_ = loop;
  Apply();
}

void AudioSource::Play() {
  if (!clip_) return;
  const double now = Time::realtimeSinceStartup();
  const bool resume = state_ == State::Paused && SilentTime() < clip_->length();
  if (!resume) offset_ = 0;
  since_ = now;
  state_ = State::Playing;
  // Nothing is decoded before the device is open: a silent game decodes no clip at all.
  if (!EnsureSource()) return;
  if (clip_->streamed()) {
    if (!EnsureStream()) return;
    Apply();
    if (!resume || stream_->starts.empty())
      QueueFrom(resume ? std::llround(offset_ * clip_->frequency()) : 0);
    Register(true);
    alSourcePlay(source_);
    return;
  }
  const unsigned buffer = clip_->EnsureBuffer();
  if (buffer == 0) return;
  ALint bound = 0;
  alGetSourcei(source_, AL_BUFFER, &bound);
  if (static_cast<unsigned>(bound) != buffer) {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
  }
  Apply();
  alSourcePlay(source_);
}

void AudioSource::Stop() {
  state_ = State::Stopped;
  offset_ = 0;
  if (source_ == 0) return;
  alSourceStop(source_);
  if (stream_) {  // the next Play fills the queue from the start
    alSourcei(source_, AL_BUFFER, 0);
    stream_->unqueued.assign(std::begin(stream_->buffers), std::end(stream_->buffers));
    stream_->starts.clear();
    Register(false);
  }
}

void AudioSource::Pause() {
  if (!isPlaying()) return;
  offset_ = SilentTime();
  state_ = State::Paused;
  if (source_ != 0) alSourcePause(source_);
}

bool AudioSource::isPlaying() const {
  if (!clip_) return false;
  if (Audible()) {
    ALint st = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &st);
    if (st == AL_PLAYING) return true;
    if (!clip_->streamed() || state_ != State::Playing) return false;
    // Stopped while it should play: a stream run dry that the next refill goes on with, or
    // one played to its end.
    ALint queued = 0, processed = 0;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    return !stream_->ended || queued > processed;
  }
  if (state_ != State::Playing) return false;
  return loop_ || SilentTime() < clip_->length();
}

double AudioSource::SilentTime() const {
  if (!clip_) return 0;
  if (state_ != State::Playing) return offset_;
  const double t = offset_ + (Time::realtimeSinceStartup() - since_) * pitch_;
  const double len = clip_->length();
  if (len <= 0) return 0;
  return loop_ ? std::fmod(t, len) : std::min(t, len);
}

double AudioSource::time() const {
  if (!clip_) return 0;
  if (Audible() && clip_->streamed()) {
    if (stream_->starts.empty() || clip_->samples() <= 0) return 0;
    ALint st = AL_STOPPED, at = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &st);
    if (st == AL_STOPPED && !isPlaying()) return 0;
    // The sample offset counts from the first buffer still in the queue.
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &at);
    const std::int64_t frame = (stream_->starts.front() + at) % clip_->samples();
    return static_cast<double>(frame) / clip_->frequency();
  }
  if (Audible()) {
    ALfloat s = 0;
    alGetSourcef(source_, AL_SEC_OFFSET, &s);
    return s;
  }
  const double t = SilentTime();
  return state_ == State::Playing && !loop_ && t >= clip_->length() ? 0 : t;
}

void AudioSource::SetTime(double seconds) {
  if (!clip_) return;
  const double t = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, clip_->length());
  offset_ = t;
  since_ = Time::realtimeSinceStartup();
  if (state_ == State::Stopped) state_ = State::Paused;  // a moved, stopped source resumes there
  if (Audible() && clip_->streamed()) {
    QueueFrom(std::llround(t * clip_->frequency()));
    if (state_ == State::Playing) alSourcePlay(source_);
    return;
  }
  if (source_ != 0 && clip_->buffer() != 0) {
    ALint bound = 0;
    alGetSourcei(source_, AL_BUFFER, &bound);
    if (static_cast<unsigned>(bound) != clip_->buffer()) alSourcei(source_, AL_BUFFER, static_cast<ALint>(clip_->buffer()));
    alSourcef(source_, AL_SEC_OFFSET, static_cast<ALfloat>(t));
  }
}

// ---- Streaming ----

bool AudioSource::EnsureStream() {
  if (stream_) return stream_->reader != nullptr;
  stream_ = std::make_unique<Stream>();
  stream_->reader = clip_->OpenReader();
  if (!stream_->reader) return false;
  alGetError();
  alGenBuffers(kStreamBuffers, stream_->buffers);
  if (alGetError() != AL_NO_ERROR) {
    std::fill(std::begin(stream_->buffers), std::end(stream_->buffers), 0u);
    stream_->reader.reset();
    return false;
  }
  stream_->unqueued.assign(std::begin(stream_->buffers), std::end(stream_->buffers));
  return true;
}

void AudioSource::QueueFrom(std::int64_t frame) {
  Stream& s = *stream_;
  // Rewound, not stopped: a stopped source counts every queued buffer as played, and the next
  // refill would take the fresh queue back unheard.
  alSourceRewind(source_);
  alSourcei(source_, AL_BUFFER, 0);  // takes the whole queue back
  s.unqueued.assign(std::begin(s.buffers), std::end(s.buffers));
  s.starts.clear();
  s.next = std::clamp<std::int64_t>(frame, 0, clip_->samples());
  s.ended = false;
  if (!s.reader->Seek(s.next)) s.ended = true;
  QueueFree();
  if (s.starts.empty() && s.next == 0) {  // nothing at all: the clip stays silent from now on
    clip_->Break("holds no sound that libsndfile can read");
    s.reader.reset();
  }
}

void AudioSource::QueueFree() {
  Stream& s = *stream_;
  while (!s.ended && !s.unqueued.empty()) {
    const ALuint b = s.unqueued.back();
    const std::int64_t start = s.next;
    if (!FillPiece(b)) break;
    s.unqueued.pop_back();
    alSourceQueueBuffers(source_, 1, &b);
    s.starts.push_back(start);
  }
}

bool AudioSource::FillPiece(unsigned buffer) {
  Stream& s = *stream_;
  const auto channels = static_cast<std::size_t>(clip_->channels());
  s.piece.resize(static_cast<std::size_t>(kStreamPieceFrames) * channels);
  std::int64_t got = 0;
  while (got < kStreamPieceFrames) {
    const std::int64_t n = s.reader->Read(s.piece.data() + static_cast<std::size_t>(got) * channels, kStreamPieceFrames - got);
    got += n;
    s.next += n;
    if (got == kStreamPieceFrames) break;
    // The clip's end: a loop goes on from its start in the same piece. A pass that read
    // nothing (a clip emptied since it was loaded) ends it.
    if (!loop_ || (n == 0 && s.next == 0) || !s.reader->Seek(0)) {
      s.ended = true;
      break;
    }
    s.next = 0;
  }
  if (got == 0) return false;
  alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.piece.data(),
               static_cast<ALsizei>(static_cast<std::size_t>(got) * channels * sizeof(std::int16_t)), clip_->frequency());
  return true;
}

void AudioSource::Refill() {
  if (!Audible() || !clip_->streamed()) return;
  Stream& s = *stream_;
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0 && !s.starts.empty(); --processed) {
    ALuint b = 0;
    alSourceUnqueueBuffers(source_, 1, &b);
    s.starts.pop_front();
    s.unqueued.push_back(b);
  }
  if (s.ended && loop_ && s.reader->Seek(0)) {  // looping switched on after the end was read
    s.ended = false;
    s.next = 0;
  }
  QueueFree();
  ALint st = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &st);
  if (st != AL_STOPPED) return;
  if (state_ == State::Playing && !s.starts.empty()) {
    alSourcePlay(source_);  // ran dry before this refill: go on
  } else if (s.starts.empty()) {
    Register(false);  // played to its end
  }
}

void AudioSource::DropStream() {
  if (!stream_) return;
  Register(false);
  if (AudioDevice::IsAvailable()) {
    if (source_ != 0) {
      alSourceStop(source_);
      alSourcei(source_, AL_BUFFER, 0);
    }
    if (stream_->buffers[0] != 0) alDeleteBuffers(kStreamBuffers, stream_->buffers);
  }
  stream_.reset();
}

void AudioSource::Register(bool streaming) {
  StreamList& list = Streams();
  auto at = std::find(list.sources.begin(), list.sources.end(), this);
  if (!streaming) {
    if (at != list.sources.end()) list.sources.erase(at);
    return;
  }
  if (at == list.sources.end()) list.sources.push_back(this);
  if (!list.installed && Engine::Current()) {
    // Last in the frame: after every Play and Stop of the frame, and after destructions.
    Engine::Current()->AddSystem(EnginePhase::EndOfFrame, &AudioSource::RefillAll);
    list.installed = true;
  }
}

void AudioSource::RefillAll() {
  // A refill may take a source off the list.
  const std::vector<AudioSource*> sources = Streams().sources;
  for (AudioSource* s : sources)
    if (std::find(Streams().sources.begin(), Streams().sources.end(), s) != Streams().sources.end()) s->Refill();
}

}  // namespace skewers

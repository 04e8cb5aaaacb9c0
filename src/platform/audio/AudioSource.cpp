#include "platform/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDevice.h"
#include "platform/base/Debug.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/tasks/Time.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(AudioSource);

AudioSource::~AudioSource() {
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
  alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  Stop();
  clip_ = std::move(clip);
  if (source_ != 0) alSourcei(source_, AL_BUFFER, 0);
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
  if (state_ == State::Paused && SilentTime() < clip_->length()) {
    since_ = now;
  } else {
    offset_ = 0;
    since_ = now;
  }
  state_ = State::Playing;
  if (!EnsureSource() || clip_->buffer() == 0) return;
  ALint bound = 0;
  alGetSourcei(source_, AL_BUFFER, &bound);
  if (static_cast<unsigned>(bound) != clip_->buffer()) {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(clip_->buffer()));
  }
  Apply();
  alSourcePlay(source_);
}

void AudioSource::Stop() {
  state_ = State::Stopped;
  offset_ = 0;
  if (source_ != 0) alSourceStop(source_);
}

void AudioSource::Pause() {
  if (!isPlaying()) return;
  offset_ = SilentTime();
  state_ = State::Paused;
  if (source_ != 0) alSourcePause(source_);
}

bool AudioSource::isPlaying() const {
  if (!clip_) return false;
  if (source_ != 0 && clip_->buffer() != 0) {
    ALint st = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &st);
    return st == AL_PLAYING;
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
  if (source_ != 0 && clip_->buffer() != 0) {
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
  if (source_ != 0 && clip_->buffer() != 0) {
    ALint bound = 0;
    alGetSourcei(source_, AL_BUFFER, &bound);
    if (static_cast<unsigned>(bound) != clip_->buffer()) alSourcei(source_, AL_BUFFER, static_cast<ALint>(clip_->buffer()));
    alSourcef(source_, AL_SEC_OFFSET, static_cast<ALfloat>(t));
  }
}

}  // namespace skewers

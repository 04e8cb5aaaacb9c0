/*
 * Turns the configured clip groups into ready-made sources and answers play requests from them.
 * Start fills asDict through AddAudio; a play request first reads its own switch, then PlayFrom
 * picks one source from the key's list, applies the settings and plays it. A request that comes
 * before Start, or after the key was removed, finds no list and returns false. The sources live on
 * child objects, so the map holds handles, and playing or destroying checks that the source is
 * still there.
 */
#include "services/AudioMgr.h"

#include <algorithm>

#include "data/Log.h"
#include "data/RandomHelper.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Transform.h"
#include "services/PlayerRecordView.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(AudioMgr);

void AudioMgr::Pair::Reflect(Reflector& r) {
  r.Asset("clips", clips, "AudioClip");
  r.Field("name", name);
}

void AudioMgr::Reflect(Reflector& r) {
  MonoSingleton<AudioMgr>::Reflect(r);
  r.Field("autoName", autoName);
  r.Field("clipArr", clipArr);
}

void AudioMgr::Awake() {
  MonoSingleton<AudioMgr>::Awake();
  Log::Debug("Audio clip count: " + std::to_string(clipArr.size()));
}

void AudioMgr::Start() {
  asDict.clear();
  clipDict.clear();
  if (clipArr.empty()) {
    Log::Error("clips is null");
    return;
  }
  for (const Pair& pair : clipArr) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    // A path that fails to load is dropped and later clips move up: if the second of three fails,
    // index 1 plays the third.
    for (const std::string& path : pair.clips)
      if (auto clip = Resources::Load<AudioClip>(path)) clips.push_back(std::move(clip));
    // Two groups with one name end up differently: clipDict keeps the later group's clips, while
    // asDict collects the sources of both.
    clipDict[pair.name] = clips;
    AddAudio(pair.name, clips, false, 1, 1);
  }
}

void AudioMgr::OnDestroy() {
  for (auto& [key, sources] : asDict)
    for (const Ref<AudioSource>& s : sources)
      if (AudioSource* source = s.Get()) Object::Destroy(&source->gameObject());
  asDict.clear();
  MonoSingleton<AudioMgr>::OnDestroy();
}

void AudioMgr::AddAudio(std::string_view key, const std::vector<std::shared_ptr<AudioClip>>& ac, bool loop, float pitch,
                        float volume) {
  for (const auto& clip : ac) {
    if (!clip) continue;
    GameObject& go = GameObject::Create(std::string(key), gameObject().scene());
    go.transform().SetParent(&transform(), false);
    AudioSource& source = go.AddComponent<AudioSource>();
    source.SetClip(clip);
    source.SetPitch(pitch);
    source.SetVolume(volume);
    source.SetLoop(loop);
    asDict[std::string(key)].push_back(&source);
  }
}

bool AudioMgr::TryPlayBg(std::string_view key, bool restart, float pitch, float volume, bool loop, std::int32_t index) {
  if (!PlayerRecordView::Read().isAudioOn) return false;
  return PlayFrom(key, restart, pitch, volume, loop, index);
}

bool AudioMgr::TryPlay(std::string_view key, bool restart, float pitch, float volume, bool loop, std::int32_t index) {
  if (!PlayerRecordView::Read().isAudioFXOn) return false;
  return PlayFrom(key, restart, pitch, volume, loop, index);
}

bool AudioMgr::PlayFrom(std::string_view key, bool restart, float pitch, float volume, bool loop, std::int32_t index) {
  auto it = asDict.find(std::string(key));
  // An empty list must stop here, since a count of 0 would give the clamp below an upper bound of
  // -1, under its lower bound.
  if (it == asDict.end() || it->second.empty()) return false;
  const auto count = static_cast<std::int32_t>(it->second.size());
  std::int32_t at = 0;
  if (index == -1) {
    at = RandomHelper::Range(0, count - 1);
  } else {
    // With three sources, 7 becomes 2 and -5 becomes 0.
    at = std::clamp(index, 0, count - 1);
  }
  AudioSource* source = it->second[static_cast<std::size_t>(at)].Get();
  if (!source) return false;
  // These replace the values AddAudio set and stay on the source until its next play.
  source->SetPitch(pitch);
  source->SetVolume(volume);
  source->SetLoop(loop);
  if (restart) source->Stop();
  source->Play();
  return true;
}

bool AudioMgr::TryGetAudioSource(std::string_view key, std::vector<Ref<AudioSource>>& audioSource) const {
  auto it = asDict.find(std::string(key));
  if (it == asDict.end()) {
    audioSource.clear();
    return false;
  }
  // Copies the handles, so the caller's list does not shrink when the key is removed later.
  audioSource = it->second;
  return true;
}

void AudioMgr::RemoveAudioSource(std::string_view key) {
  auto it = asDict.find(std::string(key));
  if (it == asDict.end()) return;
  for (const Ref<AudioSource>& s : it->second)
    if (AudioSource* source = s.Get()) Object::Destroy(&source->gameObject());
  asDict.erase(it);
}

}  // namespace skewers

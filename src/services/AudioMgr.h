// AudioMgr: background music and sound effects by key.
//
// Each key names a group of clips set up in the start scene (clipArr). Before its first frame
// the manager gives every clip of every group its own AudioSource, on its own child object
// named after the key, so sounds of different keys, and different clips of one key, play at
// once. Music goes through TryPlayBg and obeys the music switch; effects go through TryPlay
// and obey the sound-effect switch. The switches are read at every request; a source already
// playing is not stopped by turning a switch off (callers pause it themselves).
//
// A component manager of the start scene; start-up finds it there and registers it.
//
// Template fields: "autoName" (editing-time option, no effect at run time), "clipArr": a list
// of {"name": key, "clips": [AudioClip resource paths]}.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace skewers {

class Reflector;

class AudioMgr final : public MonoSingleton<AudioMgr> {
  SKEWERS_TYPE(AudioMgr, MonoSingleton<AudioMgr>, "Quil.AudioMgr")

 public:
  /// One clip group: a key and its clips (resource paths of AudioClip assets).
  struct Pair {
    std::vector<std::string> clips;
    std::string name;
    void Reflect(Reflector& r);
  };

  bool autoName = false;
  std::vector<Pair> clipArr;
  /// Key → the sources made for it, in clip order.
  std::unordered_map<std::string, std::vector<Ref<AudioSource>>> asDict;
  /// Key → its clips (those that loaded), in group order.
  std::unordered_map<std::string, std::vector<std::shared_ptr<AudioClip>>> clipDict;

  /// Logs "Audio clip count: {0}" at debug level.
  void Awake() override;
  /// Loads every group's clips and makes their sources; "clips is null" when there is none.
  void Start() override;
  /// Destroys every source and empties asDict.
  void OnDestroy() override;
  void Reflect(Reflector& r) override;

  /// Makes one source per clip for `key`, each on a new child object named `key`, appended to
  /// the key's list. Null clips are skipped; a key with no clip gets no list.
  void AddAudio(std::string_view key, const std::vector<std::shared_ptr<AudioClip>>& ac, bool loop, float pitch = 1,
                float volume = 1);
  /// Plays music: false when the music switch is off or the key has no source. `index` -1
  /// picks a source at random, any other value is clamped into the key's sources. Sets the
  /// source's pitch, volume and loop, stops it first when `restart`, then plays it.
  bool TryPlayBg(std::string_view key, bool restart = true, float pitch = 1, float volume = 0.3f, bool loop = false,
                 std::int32_t index = -1);
  /// Plays an effect; as TryPlayBg, with the sound-effect switch and volume 1 by default.
  bool TryPlay(std::string_view key, bool restart = true, float pitch = 1, float volume = 1, bool loop = false,
               std::int32_t index = -1);
  /// The key's sources (handles, which read empty once a source is gone); false and an empty
  /// list when the key has none.
  bool TryGetAudioSource(std::string_view key, std::vector<Ref<AudioSource>>& audioSource) const;
  /// Destroys the key's sources (at the end of the frame) and forgets the key at once, so
  /// later plays of it answer false.
  void RemoveAudioSource(std::string_view key);

 private:
  bool PlayFrom(std::string_view key, bool restart, float pitch, float volume, bool loop, std::int32_t index);
};

}  // namespace skewers

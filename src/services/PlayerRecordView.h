// PlayerRecordView: what the services read of the player's record and progress — the three
// switches (music, sound effects, vibration), the current and highest level and the levels
// passed in this run.
//
// The record lives in the player progress manager (CommonMgr), which stands above the
// services; so the services do not include it but read it through a source function that the
// progress manager sets once it holds the record. The source is read at every request, so a
// switch changed on the settings screen applies to the next sound or vibration.
//
// Until a source is set (and in every new engine run) the view reads the defaults below:
// every switch on, level 1, nothing passed.
#pragma once

#include <cstdint>
#include <functional>

namespace skewers {

struct PlayerRecordView {
  bool isAudioOn = true;     ///< background music on
  bool isAudioFXOn = true;   ///< sound effects on
  bool isShakeOn = true;     ///< vibration on
  std::int32_t currentLevel = 1;
  std::int32_t maxLevel = 1;
  std::int32_t levelPassed = 0;  ///< levels won in this run (not persisted)

  using Source = std::function<PlayerRecordView()>;

  /// Points the services at the live record for the rest of this engine run. An empty
  /// function returns to the defaults. Main thread.
  static void SetSource(Source source);
  /// The view as it stands now: the source's answer, or the defaults.
  static PlayerRecordView Read();
};

}  // namespace skewers

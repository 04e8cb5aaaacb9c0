// Haptics: short feedback of seven kinds, played as game-controller rumble.
//
// The kinds, in this order (the game's EHapticTypes passes its values unchanged):
//   0 Selection, 1 Success, 2 Warning, 3 Failure, 4 LightImpact, 5 MediumImpact, 6 HeavyImpact.
// Each maps to a rumble of fitting strength and length (RumbleOf). When a game controller is
// connected the first one rumbles (SDL_GameControllerRumble); otherwise nothing is felt. Every
// request is recorded, whether a controller was there or not, so tests and tools can see what
// the game asked for.
//
// Supports: the first connected game controller, its two rumble motors. Does not support:
// phone vibration motors, trigger rumble, haptic patterns longer than one pulse.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace skewers {

/// One pulse: the two motors' strengths (0..65535) and its length.
struct Rumble {
  std::uint16_t lowFrequency = 0;   ///< the heavy, slow motor
  std::uint16_t highFrequency = 0;  ///< the light, fast motor
  std::uint32_t durationMs = 0;
};

/// One request, as recorded.
struct HapticRequest {
  std::int32_t kind = 0;       ///< 0..6, see above
  std::int64_t frame = 0;      ///< the engine's frame count when it was made
  Rumble rumble;
  bool delivered = false;      ///< a controller accepted the rumble
};

class Haptics {
 public:
  /// Plays feedback of `kind` (0..6; other values are recorded and play nothing). Opens the
  /// game-controller subsystem on first use.
  static void Play(std::int32_t kind);
  /// The pulse played for `kind`; an all-zero pulse for values outside 0..6.
  static Rumble RumbleOf(std::int32_t kind);
  /// The requests of this engine run, oldest first; at most kMaxRecorded, the newest kept.
  static const std::vector<HapticRequest>& Requests();
  static void ClearRequests();
  static constexpr std::size_t kMaxRecorded = 256;
};

}  // namespace skewers

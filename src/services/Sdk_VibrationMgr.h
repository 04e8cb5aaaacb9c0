// Sdk_VibrationMgr: turns game moments into short haptic feedback.
//
// A request is refused when the game has been running slowly (the frame-rate monitor's mean of
// its last five samples is below 30; 40 is assumed while it holds five or fewer), when the
// player's vibration switch is off, or when the last accepted request is not more than `cd`
// seconds ago. A refused request changes nothing, in particular not the cool-down. Callers
// learn the answer: the food collision sound plays only when its vibration was accepted.
//
// A plain manager (eleventh at start-up); its timer advances in the registry's per-frame list.
#pragma once

#include "core/FrameCallback.h"
#include "core/QuilManager.h"
#include "services/EHapticTypes.h"

namespace skewers {

class FpsMgr;

class Sdk_VibrationMgr final : public QuilManager {
  SKEWERS_TYPE(Sdk_VibrationMgr, QuilManager, "Quil.Sdk_VibrationMgr")

 public:
  /// Sets the cool-down to 0.15 s and subscribes the timer to Game::onUpdate.
  Sdk_VibrationMgr();
  /// Unsubscribes the timer, so a manager freed without Dispose leaves nothing behind.
  ~Sdk_VibrationMgr() override;

  /// True when feedback of `hapticTypes` was requested from the haptics library.
  bool Shake(EHapticTypes hapticTypes);
  /// The plain-manager disposal; also unsubscribes the timer.
  void Dispose() override;

  /// Seconds since the last accepted request (0 at creation).
  float Timer = 0;
  /// The cool-down in seconds.
  float cd = 0.15f;

  /// Below this recent frame rate no request is accepted.
  static constexpr int kMinFps = 30;

 private:
  void Tick();
  FrameCallback tick_;
};

}  // namespace skewers

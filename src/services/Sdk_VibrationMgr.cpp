/*
 * Gates haptic requests by frame rate, player switch and cool-down. Tick adds the frame time to
 * Timer on each update, and Shake resets it only after all three checks pass.
 */
#include "services/Sdk_VibrationMgr.h"

#include "core/Game.h"
#include "platform/system/Haptics.h"
#include "platform/tasks/Time.h"
#include "services/FpsMgr.h"
#include "services/PlayerRecordView.h"

namespace skewers {

Sdk_VibrationMgr::Sdk_VibrationMgr() : tick_([this] { Tick(); }) { Game::onUpdate().Add(tick_); }

Sdk_VibrationMgr::~Sdk_VibrationMgr() { Game::onUpdate().Remove(tick_); }

void Sdk_VibrationMgr::Dispose() {
  QuilManager::Dispose();
  Game::onUpdate().Remove(tick_);
}

void Sdk_VibrationMgr::Tick() { Timer += Time::deltaTime(); }

bool Sdk_VibrationMgr::Shake(EHapticTypes hapticTypes) {
  // The monitor is registered before this manager; without one the device counts as fast.
  FpsMgr* fps = nullptr;
  const int recent = Game::GetMgr(fps) ? fps->lastFps(5, 40) : 40;
  if (recent < kMinFps) return false;
  if (!PlayerRecordView::Read().isShakeOn) return false;
  // Timer starts at 0, so even the first request has to wait: 0.1 s is refused, 0.2 s accepted.
  if (!(Timer > cd)) return false;
  Timer = 0;
  Haptics::Play(static_cast<std::int32_t>(hapticTypes));
  return true;
}

}  // namespace skewers

/*
 * Gives a light vibration, then plays the named sound; an empty name gives the vibration alone,
 * and a missing manager skips only its own part.
 */
#include "gameplay/LevelEleFeedback.h"

#include "core/Game.h"
#include "services/AudioMgr.h"
#include "services/EHapticTypes.h"
#include "services/Sdk_VibrationMgr.h"

namespace skewers {

void LevelEleFeedback(std::string_view sound) {
  Sdk_VibrationMgr* haptics = nullptr;
  if (Game::GetMgr(haptics)) haptics->Shake(EHapticTypes::LightImpact);
  if (sound.empty()) return;
  if (AudioMgr* audio = Game::GetMgr<AudioMgr>()) audio->TryPlay(sound, true, 1, 1, false);
}

}  // namespace skewers

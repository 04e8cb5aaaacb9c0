/*
 * Gives the player feedback for a won level. As the window starts showing it sends the haptic,
 * plays the particles and sets the star pictures from CommonMgr, then leaves a delayed task to
 * play the result sound. The star sounds come separately, when the registered operations are
 * called by name. Each manager is checked before use, so a missing one drops its own effect and
 * the rest carry on.
 */
#include "screens/UI_Win.h"

#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "services/AudioMgr.h"
#include "services/Sdk_VibrationMgr.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_Win);

namespace {

constexpr std::string_view kResultSound = "9胜利结算";
constexpr std::string_view kStarSound = "10星星的";

void PlayStar(float pitch) {
  AudioMgr* audio = nullptr;
  if (Game::GetMgr(audio)) audio->TryPlay(kStarSound, true, pitch, 0.5f, false, -1);
}

}  // namespace

void UI_Win::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("starImg", starImg);
  r.Field("stars", stars);
  r.Field("mainMenuBtn", mainMenuBtn);
  r.Field("nextLevelBtn", nextLevelBtn);
  r.Field("particleSystems", particleSystems);
  // Animation events find these operations by name, so the strings must match those in the
  // template.
  r.Op("星星的1", [this](const OpArgs&) { 星星的1(); });
  r.Op("星星的2", [this](const OpArgs&) { 星星的2(); });
  r.Op("星星的3", [this](const OpArgs&) { 星星的3(); });
}

void UI_Win::Start() {
  if (!vibrationMgr) vibrationMgr = Game::GetMgr<Sdk_VibrationMgr>();
}

void UI_Win::OnShowing() {
  UISub::OnShowing();
  // The window may show in the frame its template was made, before its own first frame.
  if (!vibrationMgr) vibrationMgr = Game::GetMgr<Sdk_VibrationMgr>();
  if (vibrationMgr) vibrationMgr->Shake(EHapticTypes::Success);
  for (const Ref<ParticleSystem>& ps : particleSystems) {
    if (ParticleSystem* p = ps.Get()) {
      // OnClosed switches these objects off, so a later showing has to switch them on again before
      // playing.
      p->gameObject().SetActive(true);
      p->Play();
    }
  }
  ShowStars();
  PlayResultSound();
}

void UI_Win::ShowStars() {
  if (stars.empty()) return;
  // Without a CommonMgr all three stars show as earned.
  std::int32_t earned = 3;
  if (CommonMgr* common = Game::GetMgr<CommonMgr>()) earned = common->starCount;
  // With a count of 2, indexes 0 and 1 are shown and index 2 is hidden.
  for (std::size_t i = 0; i < stars.size(); ++i)
    if (Image* star = stars[i].Get()) star->gameObject().SetActive(static_cast<std::int32_t>(i) < earned);
}

Task<> UI_Win::PlayResultSound() {
  // Nothing of the window is used after this wait, so the rest does not depend on the window still
  // being open.
  co_await Delay(kResultSoundDelayMs);
  AudioMgr* audio = nullptr;
  if (Game::GetMgr(audio)) audio->TryPlay(kResultSound, true, 1, 1, false, -1);
}

void UI_Win::OnClosed() {
  UISub::OnClosed();
  for (const Ref<ParticleSystem>& ps : particleSystems)
    if (ParticleSystem* p = ps.Get()) p->gameObject().SetActive(false);
}

void UI_Win::星星的1() { PlayStar(0.7f); }
void UI_Win::星星的2() { PlayStar(1.0f); }
void UI_Win::星星的3() { PlayStar(1.3f); }

}  // namespace skewers

#include "gameplay/SpikeHelper.h"

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "gameplay/Food.h"
#include "gameplay/Spike.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"
#include "services/AudioMgr.h"
#include "services/EHapticTypes.h"
#include "services/Sdk_VibrationMgr.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(SpikeHelper);

void SpikeHelper::OnTriggerEnter2D(Collider2D& other) {
  Spike* s = spike.Get();
  if (!s || s->onClearLock || s->onCompLock) return;
  if (!other.gameObject().CompareTag(Food::kTag)) return;
  Food* food = other.gameObject().GetComponent<Food>();
  if (!food || food->isSpiked || food->isCentered || food->isDied) return;
  const Vector3 tip = transform().position();
  food->OnSpike(*s, {tip.x, tip.y}, lastOrder);
  s->AddFood(*food);
  // The matching may end the level and with it this skewer; everything after re-checks it.
  const Ref<Spike> alive = s;
  DelegateMgr* bus = nullptr;
  if (Game::GetMgr(bus)) bus->FireAction(AllEvent::SpikeFood);
  if (!alive) return;
  // The landing trigger is skipped, like the states, when the skewer's parent has no animator.
  if (Animator* a = s->anim.Get()) a->SetTrigger("触发");
  Sdk_VibrationMgr* haptics = nullptr;
  if (Game::GetMgr(haptics)) haptics->Shake(EHapticTypes::LightImpact);
  if (AudioMgr* audio = Game::GetMgr<AudioMgr>()) audio->TryPlay("4食物掉到签子上1", true, 1, 1, false);
}

void SpikeHelper::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("spike", spike);
  r.Field("lastOrder", lastOrder);
}

}  // namespace skewers

// The contact normal n points from the food into the bumper; particles leave along their
// system's local up axis, so the burst is turned until that axis is −n: θ = atan2(n.x, −n.y).
#include "gameplay/LevelEle_Bonus.h"

#include <cmath>
#include <numbers>

#include "gameplay/Food.h"
#include "gameplay/LevelEleFeedback.h"
#include "platform/physics/Collision2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(LevelEle_Bonus);

void LevelEle_Bonus::OnCollisionEnter2D(const Collision2D& collision) {
  const GameObject* other = collision.gameObject();
  if (!other || !other->CompareTag(Food::kTag)) return;
  if (ParticleSystem* burst = burstEffect.Get(); burst && collision.contactCount() > 0) {
    const ContactPoint2D& contact = collision.GetContact(0);
    const Vector2 n = contact.normal;
    Transform& t = burst->transform();
    t.SetPosition({contact.point.x, contact.point.y, t.position().z});
    t.SetRotation(std::atan2(n.x, -n.y) * 180.0f / std::numbers::pi_v<float>);
    burst->Play();
  }
  LevelEleFeedback();
}

void LevelEle_Bonus::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("burstEffect", burstEffect);
}

}  // namespace skewers

// The side test: d is this portal's direction and v the food's velocity; c = d.x·v.y − d.y·v.x.
// A food is taken only when c ≤ 0, which makes every portal one-sided. It comes out along
// (d' × (0, 0, c)) normalised: for c < 0 that is d', the other end's direction, turned a quarter
// counter-clockwise; for c = 0 (a food moving along d) there is no such direction and the food
// comes out at rest.
#include "gameplay/LevelEle_DoublePortal.h"

#include <cmath>
#include <sstream>

#include "data/Log.h"
#include "gameplay/Food.h"
#include "gameplay/LevelEleFeedback.h"
#include "gameplay/LevelEle_PortalHelper.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(LevelEle_DoublePortal);

namespace {

void Mark(GameObject& go, LevelEle_DoublePortal& self) {
  go.AddComponent<LevelEle_PortalHelper>().portals = {Ref<LevelEle_DoublePortal>(self), self.targetPlace};
}

std::string Text(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

Vector2 LevelEle_DoublePortal::dir() const {
  const Transform* marker = direction.Get();
  if (!marker) {
    Log::Error("方向为空");
    return {};
  }
  const Vector3 d = marker->position() - transform().position();
  const Vector2 flat{d.x, d.y};
  const float length = flat.Length();
  return length > 0 ? flat / length : Vector2{};
}

void LevelEle_DoublePortal::Start() { col = gameObject().GetComponent<CapsuleCollider2D>(); }

void LevelEle_DoublePortal::OnTriggerEnter2D(Collider2D& other) { Teleport(Ref<GameObject>(other.gameObject())); }

Task<> LevelEle_DoublePortal::Teleport(Ref<GameObject> other) {
  GameObject* go = other.Get();
  if (!go || LevelEle_PortalHelper::Marks(*go, this)) co_return;
  Mark(*go, *this);
  Food* food = go->GetComponent<Food>();
  Ref<Rigidbody2D> rb = go->GetComponent<Rigidbody2D>();
  if (!food || !food->isFree() || !rb) co_return;

  // Without its marker the portal has no side: the error is logged and the food passes.
  if (!direction) {
    dir();
    co_return;
  }
  LevelEle_DoublePortal* target = targetPlace.Get();
  if (!target) {
    Log::Error("LevelEle_DoublePortal: " + gameObject().name() + " has no targetPlace");
    co_return;
  }
  const Vector2 d = dir();
  const Vector2 v = rb->velocity();
  const float c = d.x * v.y - d.y * v.x;
  Log::Test(Text(c));
  if (c > 0) co_return;

  if (ParticleSystem* p = par.Get()) p->Play();
  const float speed = v.Length();
  go->SetActive(false);
  const Vector3 to = target->transform().position();
  go->transform().SetPosition({to.x, to.y, go->transform().position().z});
  LevelEleFeedback(kPortalSound);

  co_await Delay(kFirstHideMs);
  if (!other) co_return;  // the food went with its level
  Mark(*other.Get(), *this);
  co_await Delay(kSecondHideMs);
  if (!other) co_return;
  other->SetActive(true);
  target = targetPlace.Get();
  if (target)
    if (ParticleSystem* p = target->par.Get()) p->Play();
  LevelEleFeedback(kPortalSound);

  Vector2 out;
  if (target && c < 0) {
    const Vector2 dt = target->dir();
    out = Vector2{-dt.y, dt.x};
  }
  if (Rigidbody2D* body = rb.Get()) body->SetVelocity(out * speed);
}

void LevelEle_DoublePortal::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("targetPlace", targetPlace);
  r.Field("direction", direction);
  r.Field("par", par);
  r.Field("col", col);
}

}  // namespace skewers

/*
 * Drives one food through falling, being pierced, sliding along a skewer and fading out; the state
 * flags decide which callbacks act. OnSpike hands the food to a skewer and raises both spike
 * flags, FixedUpdate then keeps its velocity along the skewer, and OnCollisionStay2D ends the
 * slide by making the body static. A food that is neither hanging, pierced nor dying is sampled in
 * LateUpdate, which calls PlayDiedAnim once the food has stayed in one place.
 */
#include "gameplay/Food.h"

#include <cmath>

#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "gameplay/Spike.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"
#include "platform/tasks/Time.h"
#include "services/AudioMgr.h"
#include "services/EHapticTypes.h"
#include "services/Sdk_VibrationMgr.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Food);

namespace {

// The sliding direction is re-applied every step; a zero direction (a skewer without its
// marker) leaves the velocity zero rather than dividing by zero.
Vector2 Unit(Vector2 v) {
  const float length = v.Length();
  return length > 0 ? v / length : Vector2{};
}

bool IsPiercedFood(const GameObject& other, bool needResting) {
  if (!other.CompareTag(Food::kTag)) return false;
  const Food* food = other.GetComponent<Food>();
  if (!food || !food->isSpiked) return false;
  return !needResting || !food->isSpiking;
}

}  // namespace

Vector2 Food::dir() const {
  if (const Spike* s = spike_.Get()) {
    const Vector3 d = s->dir();
    return {d.x, d.y};
  }
  return {0, -1};
}

float Food::timeScale() { return CommonMgr::timeScale; }

void Food::Start() {
  // The time factor lives on CommonMgr itself, so the food reads it without a registry look-up.
  posLinkList.clear();
  render = gameObject().GetComponent<SpriteRenderer>();
  rb = gameObject().GetComponent<Rigidbody2D>();
  col = gameObject().GetComponent<PolygonCollider2D>();
}

void Food::OnSpike(Spike& s, Vector2 pos, std::int32_t order) {
  // The skewer is stored first because dir(), used for the velocity below, reads it; with none
  // stored it answers straight down.
  spike_ = s;
  transform().SetParent(&s.transform(), true);
  if (SpriteRenderer* r = render.Get() ? render.Get() : gameObject().GetComponent<SpriteRenderer>())
    r->SetSortingOrder(order);
  transform().SetPosition({pos.x, pos.y, 0});
  transform().SetRotation(90);
  gameObject().SetLayer(kSpikedLayer);
  Rigidbody2D* body = rb.Get() ? rb.Get() : gameObject().GetComponent<Rigidbody2D>();
  // Only the speed carries over, not the direction: a food arriving at 6.6 units/s slides off
  // along the skewer at 3.
  if (body) body->SetVelocity(Unit(dir()) * (body->velocity().Length() / kPierceSpeedDivisor));
  isSpiked = true;
  isSpiking = true;
  if (body) body->SetGravityScale(0);
}

void Food::ReAim() {
  Rigidbody2D* body = rb.Get();
  body->SetVelocity(Unit(dir()) * body->velocity().Length());
}

void Food::FixedUpdate() {
  Rigidbody2D* body = rb.Get();
  if (!body) return;
  if (isSpiking && spike_) {
    const Vector2 d = Unit(dir());
    // Both sides are negated, so this asks whether the speed along d exceeds 3. With a fixed step
    // of 0.02 s, a food sliding at 5 units/s loses 10 * 0.02 = 0.2 and goes on at 4.8.
    if (Vector2::Dot(body->velocity(), -d) < -kBrakeAboveSpeed)
      body->SetVelocity(body->velocity() - d * (kBrakeDeceleration * Time::fixedDeltaTime()));
    ReAim();
  }
  if (isSpiked && body->bodyType() != RigidbodyType2D::Static) ReAim();
}

void Food::OnCollisionStay2D(const Collision2D& collision) {
  if (!isSpiking) return;
  const GameObject* other = collision.gameObject();
  if (!other) return;
  // A pierced food stops this one only when it is itself at rest, so two foods sliding in contact
  // do not freeze each other halfway; the stack settles from the bottom up.
  if (other->CompareTag(Spike::kBottomTag) || IsPiercedFood(*other, true)) {
    isSpiking = false;
    if (Rigidbody2D* body = rb.Get()) body->SetBodyType(RigidbodyType2D::Static);
  }
}

void Food::OnCollisionEnter2D(const Collision2D& collision) {
  const Rigidbody2D* body = rb.Get();
  const GameObject* other = collision.gameObject();
  if (!body || !other) return;
  if (!(body->velocity().Length() > kFeedbackSpeed)) return;
  if (other->CompareTag(Spike::kBottomTag) || IsPiercedFood(*other, false)) return;
  Sdk_VibrationMgr* haptics = nullptr;
  // The sound depends on the haptics: without a vibration manager, or when Shake answers false,
  // nothing is played.
  if (!Game::GetMgr(haptics) || !haptics->Shake(EHapticTypes::LightImpact)) return;
  if (AudioMgr* audio = Game::GetMgr<AudioMgr>()) audio->TryPlay("3食物碰到东西", true, 1, 1, false);
}

void Food::LateUpdate() {
  if (isCentered || isSpiked || isDied) return;
  timer += Time::deltaTime() * timeScale();
  if (!(timer > kSampleInterval)) return;
  timer = 0;
  const Vector3 p = transform().position();
  // The first ten samples only fill the list; the eleventh pushes out the oldest and is the first
  // to be tested, so a food gets at least 1.1 game seconds before it can count as resting.
  if (posLinkList.size() < kSampleCount) {
    posLinkList.push_back({p.x, p.y});
    return;
  }
  posLinkList.pop_front();
  posLinkList.push_back({p.x, p.y});
  Vector2 mean;
  for (const Vector2& q : posLinkList) mean += q;
  mean = mean / static_cast<float>(posLinkList.size());
  float spread = 0;
  for (const Vector2& q : posLinkList) spread += Vector2::Distance(q, mean);
  spread /= static_cast<float>(posLinkList.size());
  if (spread < kRestDistance) PlayDiedAnim();
}

Task<> Food::PlayDiedAnim() {
  if (isDied) co_return;
  // Set before the first wait, so that a call during the fade returns at once and LateUpdate stops
  // sampling.
  isDied = true;
  if (Animator* a = anim.Get()) a->Play("消失");
  if (PolygonCollider2D* c = col.Get()) c->SetIsTrigger(true);
  if (Rigidbody2D* body = rb.Get()) {
    body->SetVelocity(body->velocity() / 3);
    body->SetBodyType(RigidbodyType2D::Kinematic);
  }
  co_await Delay(kDiedFadeMs);
  gameObject().SetActive(false);
}

void Food::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("orderType", orderType);
  r.Field("anim", anim);
  r.Field("isCentered", isCentered);
  r.Field("isSpiked", isSpiked);
  r.Field("isSpiking", isSpiking);
  r.Field("isDied", isDied);
}

}  // namespace skewers

// The caps sit at the element's position ± h, h = (cos a, sin a) · width / 2 · scale.x ·
// modifier, with a the element's own rotation. (cos a, sin a) is the bar's axis for every angle;
// (1, tan a) normalised, the same vector while the bar is turned less than a quarter, would
// swap the caps once it is turned further and is undefined at a quarter turn.
#include "gameplay/LevelEle_Trash.h"

#include <cmath>
#include <numbers>

#include "gameplay/Food.h"
#include "gameplay/LevelEleFeedback.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(LevelEle_Trash);

void LevelEle_Trash::Awake() {
  if (!boxCol) boxCol = gameObject().GetComponent<BoxCollider2D>();
}

void LevelEle_Trash::Update() { Layout(); }

void LevelEle_Trash::Layout() {
  SpriteRenderer* l = left.Get();
  SpriteRenderer* r = right.Get();
  if (!l || !r) return;
  const Transform& self = transform();
  const float a = self.localRotation() * std::numbers::pi_v<float> / 180.0f;
  const Vector3 scale = self.localScale();
  const float width = boxCol ? boxCol->size().x : 0;
  const float reach = width / 2 * scale.x * modifier;
  const Vector3 h{std::cos(a) * reach, std::sin(a) * reach, 0};
  const Vector3 at = self.position();
  l->transform().SetPosition(at - h);
  r->transform().SetPosition(at + h);
  const Vector3 capScale{scale.x != 0 ? baseScale / scale.x : 0, scale.y != 0 ? baseScale / scale.y : 0, 1};
  l->transform().SetLocalScale(capScale);
  r->transform().SetLocalScale(capScale);
}

Food* LevelEle_Trash::Struck(Collider2D& other) {
  GameObject& go = other.gameObject();
  if (!go.CompareTag(Food::kTag)) return nullptr;
  Food* food = go.GetComponent<Food>();
  return food && !food->isSpiked && !food->isCentered ? food : nullptr;
}

void LevelEle_Trash::Sparks(const Food& food) {
  ParticleSystem* p = par.Get();
  if (!p) return;
  p->Stop();
  const Vector3 at = food.transform().position();
  p->transform().SetPosition({at.x, at.y, p->transform().position().z});
  p->Play();
}

void LevelEle_Trash::OnTriggerEnter2D(Collider2D& other) {
  Food* food = Struck(other);
  if (!food) return;
  Sparks(*food);
  LevelEleFeedback(kSparkSound);
  food->PlayDiedAnim();
}

void LevelEle_Trash::OnTriggerStay2D(Collider2D& other) {
  if (const Food* food = Struck(other)) Sparks(*food);
}

void LevelEle_Trash::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("baseScale", baseScale);
  r.Field("modifier", modifier);
  r.Field("left", left);
  r.Field("right", right);
  r.Field("boxCol", boxCol);
  r.Field("par", par);
}

}  // namespace skewers

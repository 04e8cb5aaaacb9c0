/*
 * Handles a food's first contact with a booster, using up its one boost whether or not the food is
 * free to take it.
 */
#include "gameplay/LevelEle_SpeedUp.h"

#include "gameplay/Food.h"
#include "gameplay/LevelEle_SpeedUpHelper.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(LevelEle_SpeedUp);

void LevelEle_SpeedUp::OnTriggerEnter2D(Collider2D& other) {
  GameObject& go = other.gameObject();
  if (!go.CompareTag(Food::kTag) || go.GetComponent<LevelEle_SpeedUpHelper>()) return;
  go.AddComponent<LevelEle_SpeedUpHelper>();
  const Food* food = go.GetComponent<Food>();
  if (!food || !food->isFree()) return;
  // The body the food refers to comes first; the object's own Rigidbody2D is the fallback when
  // that reference is empty.
  Rigidbody2D* body = food->rb.Get() ? food->rb.Get() : go.GetComponent<Rigidbody2D>();
  // Both components are scaled, so the direction stays: (3, 4) times 2 gives (6, 8), speed 5 to
  // 10.
  if (body) body->SetVelocity(body->velocity() * speedupMore);
}

void LevelEle_SpeedUp::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("speedupMore", speedupMore);
}

}  // namespace skewers

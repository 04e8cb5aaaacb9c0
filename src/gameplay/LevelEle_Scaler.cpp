/*
 * Handles a food's first contact with an enlarger: the tag and marker checks come first, then the
 * marking, then the free check that decides whether the scale changes.
 */
#include "gameplay/LevelEle_Scaler.h"

#include "gameplay/Food.h"
#include "gameplay/LevelEle_ScalerHelper.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(LevelEle_Scaler);

void LevelEle_Scaler::OnTriggerEnter2D(Collider2D& other) {
  GameObject& go = other.gameObject();
  if (!go.CompareTag(Food::kTag) || go.GetComponent<LevelEle_ScalerHelper>()) return;
  // Marked before the free check, so a food refused now is not enlarged by a later contact either.
  go.AddComponent<LevelEle_ScalerHelper>();
  const Food* food = go.GetComponent<Food>();
  if (!food || !food->isFree()) return;
  // The collider's shapes follow the new scale at the next step.
  go.transform().SetLocalScale(go.transform().localScale() * scalerMore);
}

void LevelEle_Scaler::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("scalerMore", scalerMore);
}

}  // namespace skewers

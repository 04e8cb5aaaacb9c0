// A rope anchor sets itself up once, when the level object that holds it is instantiated: the
// rope takes the level's scale (a level drawn at 1.5 times its size hangs its foods 1.5 times
// as far down), the spawn points are read from the anchor's children, and the extra chain
// links are made and sized. The anchor's body stays out of the simulation while the level
// grows in, so the rope does not tug at anything during that growth.
#include "gameplay/FoodJoint.h"

#include <algorithm>
#include <string>

#include "data/Log.h"
#include "gameplay/Food.h"
#include "gameplay/Level.h"
#include "gameplay/RopeSpriteRender.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(FoodJoint);

namespace {

/// True when `candidate` is `go` itself or one of its parents: copying such an object under
/// `go` would copy the copier too, without end.
bool IsSelfOrAncestor(const GameObject& candidate, const GameObject& go) {
  for (const GameObject* p = &go; p; p = p->parent())
    if (p == &candidate) return true;
  return false;
}

}  // namespace

Level* FoodJoint::FindAncestor(Transform& t) {
  for (Transform* p = &t; p; p = p->parent())
    if (Level* level = p->gameObject().GetComponent<Level>()) return level;
  return nullptr;
}

Vector3 FoodJoint::ancesterScler() const {
  const Transform* level = ancestors.Get();
  return level ? level->localScale() : Vector3::zero();
}

void FoodJoint::Awake() {
  GameObject& go = gameObject();
  // Each part is taken from the anchor object; a template may point a field elsewhere, and
  // that stands when the object itself has no such part.
  if (auto* sprite = go.GetComponentInChildren<RopeSpriteRender>(true)) ropeSpriteRender = sprite;
  if (auto* joint = go.GetComponent<DistanceJoint2D>()) fJoint = joint;
  if (auto* body = go.GetComponent<Rigidbody2D>()) rb = body;
  if (auto* line = go.GetComponent<LineRenderer>()) lineRenderer = line;
  if (Rigidbody2D* body = rb.Get()) body->SetSimulated(false);
  else Log::Error(go.name() + ": the rope anchor has no Rigidbody2D");

  if (!ancestors) {
    if (Level* level = FindAncestor(transform())) ancestors = level->transform();
  }

  float ropeLength = 0;
  if (DistanceJoint2D* joint = fJoint.Get()) {
    ropeLength = ancesterScler().x * joint->distance();
    joint->SetDistance(ropeLength);
  } else {
    Log::Error(go.name() + ": the rope anchor has no DistanceJoint2D");
  }

  posArr = {transform().position(), transform().position()};

  // The anchor is active while it wakes, so a direct child is active in the hierarchy exactly
  // when it is active itself (while a template's tree is switched on, the children's own
  // flags are propagated only after their parent has woken).
  foodPosList.clear();
  for (const auto& child : go.children())
    if (child->activeSelf() && !child->GetComponent<LineRenderer>() && !child->GetComponent<Rigidbody2D>())
      foodPosList.emplace_back(child->transform());

  if (jointCount < 0) {
    Log::Error(go.name() + ": jointCount " + std::to_string(jointCount) + " is negative; no chain links are made");
    jointCount = 0;
  }
  DistanceJoint2D* first = jointList.empty() ? nullptr : jointList.front().Get();
  if (jointCount > 0 && !first) {
    Log::Error(go.name() + ": jointCount is " + std::to_string(jointCount) +
               " but jointList has no first link to copy; no chain links are made");
  } else if (jointCount > 0 && IsSelfOrAncestor(first->gameObject(), go)) {
    Log::Error(go.name() + ": the first chain link sits on the anchor or above it and cannot be copied below it; "
                           "no chain links are made");
  } else {
    for (std::int32_t i = 0; i < jointCount; ++i) {
      DistanceJoint2D* copy = Instantiate(*first, &transform());
      if (!copy) break;  // Instantiate logged why
      jointList.emplace_back(copy);
    }
  }
  for (std::size_t i = 1; i < jointList.size(); ++i) {
    DistanceJoint2D* link = jointList[i].Get();
    DistanceJoint2D* before = jointList[i - 1].Get();
    if (link && before) link->SetConnectedBody(before->GetComponent<Rigidbody2D>());
  }
  const float linkLength = ropeLength / static_cast<float>(jointCount + 3);
  for (const Ref<DistanceJoint2D>& link : jointList)
    if (DistanceJoint2D* l = link.Get()) l->SetDistance(linkLength);
}

void FoodJoint::Start() { SwitchBodyOnLater(); }

Task<> FoodJoint::SwitchBodyOnLater() {
  co_await Delay(kBodyDelayMs);
  if (Rigidbody2D* body = rb.Get()) body->SetSimulated(true);
}

void FoodJoint::LateUpdate() {
  posArr[0] = transform().position();
  DistanceJoint2D* joint = fJoint.Get();
  // A held food that left play (a caught food that was fading is switched off 500 ms later)
  // frees the rope, so the anchor can catch and be handed foods again.
  if (joint && joint->connectedBody() && !joint->connectedBody()->gameObject().activeInHierarchy())
    joint->SetConnectedBody(nullptr);
  const Rigidbody2D* held = joint ? joint->connectedBody() : nullptr;
  RopeSpriteRender* sprite = ropeSpriteRender.Get();
  if (held) {
    posArr[1] = held->transform().position();
    if (sprite) {
      SetRopeSpriteShown(*sprite, true);
      sprite->ChangeTarget(posArr[1]);
    }
  } else {
    posArr[1] = posArr[0];
    if (sprite) SetRopeSpriteShown(*sprite, false);
  }
  if (LineRenderer* line = lineRenderer.Get()) {
    line->SetPositionCount(2);
    line->SetPosition(0, posArr[0]);
    line->SetPosition(1, posArr[1]);
  }
}

void FoodJoint::SetRopeSpriteShown(RopeSpriteRender& sprite, bool shown) {
  // The rope sprite normally has an object of its own; one on the anchor itself is hidden
  // through its renderer, since switching its object off would switch the anchor off.
  if (&sprite.gameObject() != &gameObject()) {
    if (sprite.gameObject().activeSelf() != shown) sprite.gameObject().SetActive(shown);
  } else if (SpriteRenderer* r = sprite.spriteRenderer.Get()) {
    r->SetEnabled(shown);
  }
}

Vector3 FoodJoint::curFoodPos() {
  if (foodPosList.empty()) {
    Log::Error(gameObject().name() + ": the rope anchor has no spawn point");
    return transform().position();
  }
  foodPosListIndex = std::clamp(foodPosListIndex, 0, static_cast<std::int32_t>(foodPosList.size()) - 1);
  const Transform* point = foodPosList[static_cast<std::size_t>(foodPosListIndex)].Get();
  return point ? point->position() : transform().position();
}

void FoodJoint::NextPosIndex() {
  if (++foodPosListIndex >= static_cast<std::int32_t>(foodPosList.size())) foodPosListIndex = 0;
}

void FoodJoint::AddFood(Food& food) {
  if (!fJoint) fJoint = gameObject().GetComponent<DistanceJoint2D>();
  DistanceJoint2D* joint = fJoint.Get();
  if (!joint) {
    Log::Error(gameObject().name() + ": the rope anchor has no DistanceJoint2D; '" + food.gameObject().name() +
               "' is not hung");
    return;
  }
  // A food spawned this frame has not taken its own body yet (it does so before its first frame).
  Rigidbody2D* body = food.rb.Get() ? food.rb.Get() : food.gameObject().GetComponent<Rigidbody2D>();
  if (!body) {
    Log::Error(gameObject().name() + ": the food '" + food.gameObject().name() + "' has no Rigidbody2D to hang");
    return;
  }
  joint->SetConnectedBody(body);
}

void FoodJoint::ThrowFood() {
  DistanceJoint2D* joint = fJoint.Get();
  if (!joint) return;
  Rigidbody2D* body = joint->connectedBody();
  if (!body) return;
  if (Food* food = body->gameObject().GetComponent<Food>()) food->isCentered = false;
  joint->SetConnectedBody(nullptr);
}

void FoodJoint::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("isStartPoint", isStartPoint);
  r.Field("fJoint", fJoint);
  r.Field("rb", rb);
  r.Field("lineRenderer", lineRenderer);
  r.Field("ropeSpriteRender", ropeSpriteRender);
  r.Field("foodPosList", foodPosList);
  r.Field("foodPosListIndex", foodPosListIndex);
  r.Field("jointCount", jointCount);
  r.Field("jointList", jointList);
}

}  // namespace skewers

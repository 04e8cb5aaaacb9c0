/*
 * Keeps a skewer's foods, its count label and its sliding direction. AddFood and OnCompleteOrder
 * are coroutines that share foodsInSpike and hold each other off through onClearLock and
 * onCompLock while their animations play. Awake collects the components that the later calls use,
 * and each use checks its handle first.
 */
#include "gameplay/Spike.h"

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/Log.h"
#include "gameplay/Food.h"
#include "platform/animation/Animator.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Spike);

namespace {

void Deactivate(const std::vector<Ref<Food>>& foods) {
  for (const Ref<Food>& food : foods)
    if (Food* f = food.Get()) f->gameObject().SetActive(false);
}

}  // namespace

void Spike::Awake() {
  rb = gameObject().GetComponent<Rigidbody2D>();
  col = gameObject().GetComponent<PolygonCollider2D>();
  if (GameObject* parent = gameObject().parent()) anim = parent->GetComponent<Animator>();
}

void Spike::Start() {
  // The game's camera is the main camera; the unit registry that also hands it out lives above
  // the gameplay folder, which does not reach it.
  if (Canvas* c = can.Get(); c && !c->worldCamera()) c->SetWorldCamera(Camera::main());
  SetLabel(0);
}

Vector3 Spike::dir() const {
  const Transform* marker = direction.Get();
  if (!marker) {
    Log::Error("direction is null");
    return {};
  }
  // Comparing two stamps replaces the square root and division while neither transform has moved.
  const std::uint64_t skewerStamp = transform().worldStamp(), markerStamp = marker->worldStamp();
  if (skewerStamp != dir_.skewerStamp || markerStamp != dir_.markerStamp) {
    const Vector3 d = marker->position() - transform().position();
    const float length = d.Length();
    // A marker right on the skewer gives the zero vector instead of a division by zero. An offset
    // of (0, -2, 0) gives (0, -1, 0).
    dir_ = {skewerStamp, markerStamp, length > 0 ? d / length : Vector3{}};
  }
  return dir_.value;
}

void Spike::SetLabel(std::size_t count) {
  if (Text* t = label.Get()) t->SetText(std::to_string(count) + "/" + std::to_string(kCapacity));
}

std::string Spike::labelText() const {
  const Text* t = label.Get();
  return t ? t->text() : std::string();
}

Task<> Spike::AddFood(Food& food) {
  if (onClearLock) co_return;
  foodsInSpike.push_back(food);
  co_await NextFrame();
  // Checked a frame after the push, so an order completed by this food has already set onCompLock
  // and emptied the list. Otherwise the fourth food (4 > 3) starts the clear.
  if (foodsInSpike.size() > static_cast<std::size_t>(kCapacity - 1) && !onCompLock) onClearLock = true;
  SetLabel(foodsInSpike.size());
  if (!onClearLock) co_return;
  if (Animator* a = anim.Get()) a->Play("清理");
  co_await Delay(kClearHalfMs);
  Deactivate(foodsInSpike);
  foodsInSpike.clear();
  SetLabel(0);
  DelegateMgr* bus = nullptr;
  // Fired with the list empty and the label at 0/4, but with onClearLock still set for the second
  // half.
  if (Game::GetMgr(bus)) bus->FireAction(AllEvent::FullSpike);
  co_await Delay(kClearHalfMs);
  onClearLock = false;
}

Task<> Spike::OnCompleteOrder() {
  if (onCompLock) co_return;
  onCompLock = true;
  // The list is emptied before the wait, so this copy is what still reaches the foods to hide
  // afterwards.
  const std::vector<Ref<Food>> shown = foodsInSpike;
  foodsInSpike.clear();
  if (Animator* a = anim.Get()) a->Play("胜利");
  co_await Delay(kCompleteMs);
  onCompLock = false;
  Deactivate(shown);
  SetLabel(foodsInSpike.size());
}

void Spike::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("direction", direction);
  r.Field("can", can);
  r.Field("label", label);
}

}  // namespace skewers

#include "screens/UiOrderSlot2.h"

#include "platform/animation/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UiOrderSlot2);

void UiOrderSlot2::Reflect(Reflector& r) {
  UiOrderSlot::Reflect(r);
  r.Field("anim", anim);
}

void UiOrderSlot2::Start() {
  if (!anim) anim = GetComponent<Animator>();
}

void UiOrderSlot2::SetOrder(const OrderCfg& order) { SetFoods(order); }

void UiOrderSlot2::Play(std::string_view state) {
  // A row is shown in the frame it is switched on, before its own first frame. A hidden row
  // has nothing to animate: its marks are set, and it animates when it shows.
  if (!gameObject().activeInHierarchy()) return;
  if (!anim) anim = GetComponent<Animator>();
  if (Animator* a = anim.Get()) a->Play(state);
}

void UiOrderSlot2::Show() {
  Play("Show");
  ShowMarks(false, false);
}

void UiOrderSlot2::Completed() {
  Play("Completed");
  ShowMarks(true, false);
}

void UiOrderSlot2::TimeOut() {
  Play("Timeout");
  ShowMarks(false, true);
}

}  // namespace skewers

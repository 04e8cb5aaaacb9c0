// UiOrderSlot2: the order row of UI_OrderList2 — UiOrderSlot's foods, countdown and marks, with
// short animations when its order arrives ("Show"), is completed ("Completed") or times out
// ("Timeout"). Its SetOrder sets the foods only; the marks follow Show, Completed and TimeOut.
#pragma once

#include "screens/UiOrderSlot.h"

namespace skewers {

class Animator;

class UiOrderSlot2 : public UiOrderSlot {
  SKEWERS_TYPE(UiOrderSlot2, UiOrderSlot, "Quil.UiOrderSlot2")

 public:
  /// Plays the row's states; taken from the row's own object before the first frame (or at the
  /// first state played) when not set. Optional.
  Ref<Animator> anim;

  /// Takes the row's own animator when `anim` is not set.
  void Start() override;
  /// Shows the foods of `order`; the marks stay as they are.
  void SetOrder(const OrderCfg& order) override;
  /// The order arrived: "Show", both marks hidden.
  void Show();
  /// The order was completed: "Completed", the completed mark shown.
  void Completed();
  /// The order timed out: "Timeout", the failed mark shown.
  void TimeOut();

  void Reflect(Reflector& r) override;

 private:
  void Play(std::string_view state);
};

}  // namespace skewers

// UI_FoodToNew: the screen of the next-food window ("后续食物"). On every "下一个食物" its first
// slot shows the next food of the supply (FoodMgr::foodToNew[0]): the food's icon, on a backing
// in the food's colour at alpha 0.8 (the picture is switched on, so a template may keep it off
// until the first food). Between those events it keeps what it shows.
//
// An empty queue, a food type without an icon or colour, or a window without a slot is logged
// (naming the window and the type) and leaves the slot as it was.
#pragma once

#include <vector>

#include "screens/UiFoodSlot.h"
#include "ui/UISub.h"

namespace skewers {

class FoodMgr;

class UI_FoodToNew : public UISub {
  SKEWERS_TYPE(UI_FoodToNew, UISub, "Quil.UI_FoodToNew")

 public:
  /// Alpha of the coloured backing.
  static constexpr float kLabelAlpha = 0.8f;

  /// The preview slots (designer-set); the first shows the next food.
  std::vector<Ref<UiFoodSlot>> images;
  Ref<FoodMgr> foodMgr;

  /// Fetches the food supply and subscribes ShowFoodToNew to "下一个食物".
  void Start() override;
  /// Shows the next food in the first slot.
  void ShowFoodToNew();
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

/*
 * Shows the next food of the supply in a preview slot each time the bus fires the next-foods key.
 * The event carries no data: Start subscribes, and ShowFoodToNew reads the front of the food
 * manager's queue itself. The checks come before any drawing, so a refused food leaves both
 * picture and label untouched.
 */
#include "screens/UI_FoodToNew.h"

#include <string>

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/Log.h"
#include "gameplay/FoodMgr.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_FoodToNew);

void UI_FoodToNew::Start() {
  foodMgr = Game::GetMgr<FoodMgr>();
  DelegateMgr* bus = nullptr;
  if (Game::GetMgr(bus)) bus->SubAcion(this, [this] { ShowFoodToNew(); }, AllEvent::NextFoods);
}

void UI_FoodToNew::ShowFoodToNew() {
  const FoodMgr* foods = foodMgr.Get();
  if (!foods) return;
  const std::string where = "UI_FoodToNew on '" + gameObject().name() + "': ";
  if (foods->foodToNew.empty()) {
    Log::Error(where + "the food supply has no next food to show; the preview stays as it was");
    return;
  }
  const std::int32_t t = foods->foodToNew.front();
  // Only the first slot is used; an empty list and an unset first entry both end in the error
  // below.
  UiFoodSlot* slot = images.empty() ? nullptr : images.front().Get();
  if (!slot) {
    Log::Error(where + "no preview slot to show the next food in");
    return;
  }
  const auto index = static_cast<std::size_t>(t);
  // The type indexes both lists, so it must fit both: type 5 with 6 icons and 5 colours is
  // refused. The test for a negative type stands first because the cast turns it into a huge
  // index.
  if (t < 0 || index >= foods->spriteList.size() || index >= foods->foodColor.size()) {
    Log::Error(where + "food type " + std::to_string(t) + " has no icon or no colour (" +
               std::to_string(foods->spriteList.size()) + " icons, " + std::to_string(foods->foodColor.size()) +
               " colours); the preview stays as it was");
    return;
  }
  if (Image* food = slot->foodImg.Get()) {
    food->SetSprite(foods->spriteList[index]);
    food->SetEnabled(true);  // a preview that has shown nothing yet keeps its picture off
  }
  if (Image* label = slot->labelImg.Get()) {
    // A copy, so the label gets its own alpha while the manager's colour keeps its value.
    Color c = foods->foodColor[index];
    c.a = kLabelAlpha;
    label->SetColor(c);
  }
}

void UI_FoodToNew::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("images", images);
}

}  // namespace skewers

/*
 * Turns an order and its remaining time into what one row shows. SetOrder goes through SetFoods,
 * which matches each food type to a sprite of FoodMgr, and then picks a mark. SetTime is separate
 * and can be called as the time runs without touching foods or marks. SetFoods hides every picture
 * first, so a row can be given one order after another.
 */
#include "screens/UiOrderSlot.h"

#include <algorithm>
#include <cmath>

#include "core/Game.h"
#include "data/Log.h"
#include "data/OrderCfg.h"
#include "gameplay/FoodMgr.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UiOrderSlot);

namespace {

// Accepts null, so callers can pass optional parts the template leaves out.
void SetShown(const Component* c, bool shown) {
  if (c) c->gameObject().SetActive(shown);
}

}  // namespace

void UiOrderSlot::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("imgList", imgList);
  r.Field("timeLabel", timeLabel);
  r.Field("completeImg", completeImg);
  r.Field("failImg", failImg);
  r.Field("slider", slider);
  r.Field("untimedImg", untimedImg);
  r.Field("foodSpacing", foodSpacing);
}

// The branches run from the shortest time up, and each relies on the earlier ones having returned.
// For example, 7 gives a yellow "00:07", 45 gives "00:45", and 65 splits into 1 and 5 and gives
// "01:05".
std::string UiOrderSlot::TimeText(std::int32_t s) {
  const std::string n = std::to_string(s);
  if (s < 4) return "<color=red>00:0" + n + "</color>";
  if (s < 10) return "<color=yellow>00:0" + n + "</color>";
  if (s <= 60) return "00:" + n;
  const std::int32_t m = s / 60;
  const std::int32_t rest = s % 60;
  // Appended in place: GCC 12 misreads "0" + a temporary string as an overlapping copy.
  std::string text = "0";
  text.append(std::to_string(m)).append(rest > 9 ? ":" : ":0").append(std::to_string(rest));
  return text;
}

void UiOrderSlot::SetTime(float time, std::int32_t timeMax) {
  const bool untimed = timeMax < 0;
  if (Slider* bar = slider.Get()) {
    // A limit of 0 never runs its timer (until a revive gives it time): its bar is full while
    // time is left and empty otherwise, rather than a division by zero.
    float fraction = 1;
    // A negative limit matches neither branch and keeps the full bar; 12.5 of 30 gives about 0.42.
    if (timeMax > 0) fraction = time / static_cast<float>(timeMax);
    else if (timeMax == 0) fraction = time > 0 ? 1.0f : 0.0f;
    bar->SetValue(fraction);
  }
  SetShown(untimedImg.Get(), untimed);
  Text* label = timeLabel.Get();
  if (!label) return;
  // Set on every call, so a row that last held an untimed order gets its countdown back.
  SetShown(label, !untimed);
  if (untimed) return;
  // Time below zero counts as 0 and fractions are dropped, so 12.9 reads "00:12".
  const auto s = static_cast<std::int32_t>(std::floor(std::max(time, 0.0f)));
  label->SetText(TimeText(s));
}

void UiOrderSlot::SetFoods(const OrderCfg& order) {
  if (!mgr) mgr = Game::GetMgr<FoodMgr>();
  for (const Ref<Image>& img : imgList) SetShown(img.Get(), false);
  FoodMgr* foods = mgr.Get();
  for (std::size_t i = 0; i < order.typeArr.size(); ++i) {
    if (i >= imgList.size() || !imgList[i]) {
      Log::Error("UiOrderSlot on '" + gameObject().name() + "': the order asks for " +
                 std::to_string(order.typeArr.size()) + " foods but the row has " + std::to_string(imgList.size()) +
                 " pictures; the foods beyond them are not shown");
      return;
    }
    Image& img = *imgList[i].Get();
    const std::int32_t type = order.typeArr[i];
    if (!foods || type < 0 || static_cast<std::size_t>(type) >= foods->spriteList.size()) {
      Log::Error("UiOrderSlot on '" + gameObject().name() + "': no picture for food type " + std::to_string(type));
      // The picture stays hidden but keeps its place: the spacing below still counts it.
      continue;
    }
    img.gameObject().SetActive(true);
    img.SetSprite(foods->spriteList[static_cast<std::size_t>(type)]);
  }
  if (foodSpacing <= 0) return;
  const std::size_t shown = std::min(order.typeArr.size(), imgList.size());
  for (std::size_t i = 0; i < shown; ++i) {
    RectTransform* rt = imgList[i] ? imgList[i]->GetComponent<RectTransform>() : nullptr;
    if (!rt) continue;
    // Offsets are measured from the middle of the row: with a spacing of 100, four foods land at
    // -150, -50, 50 and 150, and two at -50 and 50. The height stays as the template set it.
    const float x = (static_cast<float>(i) - static_cast<float>(shown - 1) / 2) * foodSpacing;
    rt->SetAnchoredPosition({x, rt->anchoredPosition().y});
  }
}

void UiOrderSlot::ShowMarks(bool complete, bool fail) {
  SetShown(completeImg.Get(), complete);
  SetShown(failImg.Get(), fail);
}

void UiOrderSlot::SetOrder(const OrderCfg& order) {
  SetFoods(order);
  // An order without foods leaves the marks as they were.
  if (order.typeArr.empty()) return;
  ShowMarks(order.scoreSupply < 0, order.scoreSupply == 0);
}

}  // namespace skewers

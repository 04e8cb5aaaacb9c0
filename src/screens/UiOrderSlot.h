// UiOrderSlot: one row of the order list — the pictures of the foods an order asks for, its
// countdown text, an optional progress bar, and the completed and failed marks.
//
//   row.SetOrder(order);            // the foods, left to right, and (this older row) its mark
//   row.SetTime(12.5f, 30);         // "00:12", the bar at 12.5 / 30
//
// The countdown reads minutes and seconds of the whole seconds left: under 4 s it is red,
// under 10 s yellow, up to 60 s "00:ss" (60.5 s reads "00:60"), from 61 s "0m:ss" (600 s reads
// "010:00"). An untimed order (its limit -1) shows no countdown: the text is hidden, the bar
// stays full and the row's `untimedImg` (an infinity sign), when it has one, shows instead.
//
// UiOrderSlot2 is the row with animations; this one is the older row of UI_OrderList, whose
// SetOrder also sets the marks from the order's state. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/QuilMono.h"

namespace skewers {

class FoodMgr;
class Image;
class OrderCfg;
class Slider;
class Text;

class UiOrderSlot : public QuilMono {
  SKEWERS_TYPE(UiOrderSlot, QuilMono, "Quil.UiOrderSlot")

 public:
  /// One picture per food of the order, left to right (designer-set).
  std::vector<Ref<Image>> imgList;
  /// The countdown text.
  Ref<Text> timeLabel;
  /// The completed and failed marks.
  Ref<Image> completeImg;
  Ref<Image> failImg;
  /// The remaining time as a fraction; optional.
  Ref<Slider> slider;
  /// Shown instead of the countdown while the order has no time limit; optional.
  Ref<Image> untimedImg;
  /// Canvas units between the centres of neighbouring food pictures: the shown pictures are
  /// placed evenly about the middle of their parent, so an order of two foods is as centred as
  /// one of four. 0 leaves the pictures where the template puts them.
  float foodSpacing = 0;
  /// The food supply, whose spriteList gives each food type's picture; fetched on first use.
  Ref<FoodMgr> mgr;

  /// Shows the foods of `order` (SetFoods) and, for an order with at least one food, its mark:
  /// completed (scoreSupply below 0), failed (0) or none (open).
  virtual void SetOrder(const OrderCfg& order);
  /// Shows `time` seconds left (0 or more; -1 for an untimed order) of a limit of `timeMax`
  /// whole seconds (-1: untimed). See the header for the text.
  void SetTime(float time, std::int32_t timeMax);

  /// The countdown text for `s` whole seconds left (s 0 or more).
  static std::string TimeText(std::int32_t s);

  void Reflect(Reflector& r) override;

 protected:
  /// Hides every picture, then shows one per food of `order`, in order, with the picture of its
  /// food type. A food beyond the row's pictures, or a type without a picture, is reported and
  /// left out.
  void SetFoods(const OrderCfg& order);
  /// Shows exactly one of the marks, or none.
  void ShowMarks(bool complete, bool fail);
};

}  // namespace skewers

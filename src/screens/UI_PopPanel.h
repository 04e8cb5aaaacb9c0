// UI_PopPanel: the screen of the pop-up message window ("弹窗"). Every text fired under
// "弹窗信息" (a String payload, global target) is written into its label; the label keeps the
// last text until the next one. A window without a label hears the texts and shows nothing.
#pragma once

#include "platform/ui/Text.h"
#include "ui/UISub.h"

namespace skewers {

class UI_PopPanel : public UISub {
  SKEWERS_TYPE(UI_PopPanel, UISub, "Quil.UI_PopPanel")

 public:
  /// The key the pop-up's texts come under.
  static constexpr std::string_view kTextKey = "弹窗信息";

  Ref<Text> label;

  /// The window's creation step, then the subscription to the texts.
  void Awake() override;
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

/*
 * Copies each text heard on the bus into the pop-up's label. The label is looked up per text, so
 * one assigned after Awake is still used.
 */
#include "screens/UI_PopPanel.h"

#include <string>

#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_PopPanel);

void UI_PopPanel::Awake() {
  UISub::Awake();
  DelegateMgr* bus = nullptr;
  if (!Game::GetMgr(bus)) return;
  bus->Sub<std::string>(
      this,
      [this](const std::string& text) {
        if (Text* t = label.Get()) t->SetText(text);
      },
      kTextKey);
}

void UI_PopPanel::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("label", label);
}

}  // namespace skewers

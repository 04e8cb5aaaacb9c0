/*
 * Turns a click on the start button into a start event on the bus. Start wires the button once,
 * and OnStartClick looks up the bus on each click, doing nothing when there is none.
 */
#include "screens/UI_MainMenu.h"

#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/Log.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(UI_MainMenu);

void UI_MainMenu::Start() {
  Button* start = startBtn.Get();
  if (!start) {
    Log::Error("UI_MainMenu on '" + gameObject().name() + "' has no startBtn; the menu cannot start a level");
    return;
  }
  // The listener captures a Ref and checks it on each click, so it does not rely on a bare `this`.
  start->onClick.AddListener([self = Ref<UI_MainMenu>(this)] {
    if (UI_MainMenu* menu = self.Get()) menu->OnStartClick();
  });
}

void UI_MainMenu::OnStartClick() {
  DelegateMgr* bus = nullptr;
  if (Game::GetMgr(bus)) bus->FireAction(AllEvent::Evt_Start);
}

void UI_MainMenu::Reflect(Reflector& r) {
  UISub::Reflect(r);
  r.Field("startBtn", startBtn);
  r.Field("settingsBtn", settingsBtn);
  r.Field("titleImg", titleImg);
}

}  // namespace skewers

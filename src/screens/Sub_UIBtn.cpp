/*
 * Binds the actions described by two parallel lists to the button of the same object. Start walks
 * the lists once and adds one click listener per text; at a tap each listener calls the action
 * method picked for it, with its own copy of the text. The window actions go to the window
 * manager, the event action to the bus, and both managers are looked up at the moment of use.
 */
#include "screens/Sub_UIBtn.h"

#include <functional>

#include <utility>

#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "data/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "screens/PopUpMessage.h"
#include "ui/UIMgr.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Sub_UIBtn);

void Sub_UIBtn::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("evtNameList", evtNameList);
  r.Field("evtTypeList", evtTypeList);
  r.Field("evtIndexList", evtIndexList);
}

void Sub_UIBtn::Start() {
  toggle = GetComponent<Toggle>();
  btn = GetComponent<Button>();
  slider = GetComponent<Slider>();
  if (!btn) return;
  // The listeners keep this reference instead of a bare this and check it at each tap, so the
  // action is skipped once the component can no longer be reached.
  const Ref<Sub_UIBtn> self = this;
  for (std::size_t i = 0; i < evtNameList.size(); ++i) {
    // With three texts and two types, the first two are bound and stay bound; the third is logged
    // and ends the loop.
    if (i >= evtTypeList.size()) {
      Log::Error("Sub_UIBtn on '" + gameObject().name() + "': evtTypeList holds " + std::to_string(evtTypeList.size()) +
                 " types for " + std::to_string(evtNameList.size()) + " texts; '" + evtNameList[i] +
                 "' and the texts after it are not bound");
      return;
    }
    // The actions capture this copy by value, so they do not depend on evtNameList staying
    // unchanged.
    const std::string t = evtNameList[i];
    std::function<void(Sub_UIBtn&)> action;
    switch (evtTypeList[i]) {
      case EType::创建面板: action = [t](Sub_UIBtn& b) { b.创建面板(t); }; break;
      case EType::关闭面板: action = [t](Sub_UIBtn& b) { b.关闭面板(t); }; break;
      case EType::弹窗信息: action = [t](Sub_UIBtn& b) { b.弹窗信息(t); }; break;
      case EType::UI组件事件:
      case EType::全局事件: action = [t](Sub_UIBtn& b) { b.UI组件事件(t); }; break;
      // An unknown type gets an empty action instead of ending the loop, so the entries after it
      // are still bound.
      default: action = [](Sub_UIBtn&) {}; break;
    }
    btn->onClick.AddListener([self, action] {
      if (Sub_UIBtn* b = self.Get()) action(*b);
    });
  }
}

void Sub_UIBtn::创建面板(const std::string& t) {
  if (t.empty()) {
    Log::Error(t + " 为空");
    return;
  }
  if (UIMgr* ui = Game::GetMgr<UIMgr>()) ui->CreateMain(t);
}

void Sub_UIBtn::关闭面板(const std::string& t) {
  if (t.empty()) {
    Log::Error(t + " 为空");
    return;
  }
  if (UIMgr* ui = Game::GetMgr<UIMgr>()) ui->Close(t, false);
}

Task<> Sub_UIBtn::弹窗信息(std::string t) { return ShowPopUpMessage(*this, std::move(t)); }

void Sub_UIBtn::UI组件事件(const std::string& k) {
  if (k.empty()) {
    Log::Error(k + " 为空");
    return;
  }
  DelegateMgr* bus = Game::GetMgr<DelegateMgr>();
  if (!bus) return;
  // Each control found fires separately: with a toggle and a button on the object, typed listeners
  // hear the key twice, both times with the same scene object, and listeners without a payload
  // hear it once.
  if (Toggle* t = toggle.Get()) bus->Fire(Ref<GameObject>(&t->gameObject()), k);
  if (Button* b = btn.Get()) bus->Fire(Ref<GameObject>(&b->gameObject()), k);
  if (Slider* s = slider.Get()) bus->Fire(Ref<GameObject>(&s->gameObject()), k);
  bus->FireAction(k);
  Log::Test("发射事件 :  " + k);
}

}  // namespace skewers

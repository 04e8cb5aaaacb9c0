/*
 * Offers window, pop-up, animation and event actions as named operations that take one text.
 * Reflect ties each name to its method, and the methods reach the window manager or the bus at the
 * time of the call. Only the event action depends on Start, which finds the controls it reports.
 */
#include "screens/Sub_UIFunctions.h"

#include <utility>

#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "screens/PopUpMessage.h"
#include "ui/UIMgr.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Sub_UIFunctions);

void Sub_UIFunctions::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("anim", anim);
  r.Op("创建面板", [this](const OpArgs& a) { 创建面板(a.text()); });
  r.Op("关闭面板", [this](const OpArgs& a) { 关闭面板(a.text()); });
  r.Op("弹窗信息", [this](const OpArgs& a) { 弹窗信息(a.text()); });
  r.Op("播放动画", [this](const OpArgs& a) { 播放动画(a.text()); });
  r.Op("UI组件事件", [this](const OpArgs& a) { UI组件事件(a.text()); });
}

void Sub_UIFunctions::Start() {
  toggle = GetComponent<Toggle>();
  btn = GetComponent<Button>();
  slider = GetComponent<Slider>();
}

void Sub_UIFunctions::创建面板(const std::string& type) {
  if (UIMgr* ui = Game::GetMgr<UIMgr>()) ui->CreateMain(type);
}

void Sub_UIFunctions::关闭面板(const std::string& type) {
  if (UIMgr* ui = Game::GetMgr<UIMgr>()) ui->Close(type, false);
}

// The text is taken by value and moved on, because the pop-up routine still needs it frames after
// the caller's string may be gone.
Task<> Sub_UIFunctions::弹窗信息(std::string text) { return ShowPopUpMessage(*this, std::move(text)); }

void Sub_UIFunctions::播放动画(const std::string& trigger) {
  // Looked up on use and not in Start, so a trigger works before the first frame, and an animator
  // set in the template is kept.
  if (!anim) anim = GetComponent<Animator>();
  if (Animator* a = anim.Get()) a->SetTrigger(trigger);
}

void Sub_UIFunctions::UI组件事件(const std::string& key) {
  DelegateMgr* bus = Game::GetMgr<DelegateMgr>();
  if (!bus) return;
  if (Toggle* t = toggle.Get()) bus->Fire(Ref<GameObject>(&t->gameObject()), key);
  if (Button* b = btn.Get()) bus->Fire(Ref<GameObject>(&b->gameObject()), key);
  if (Slider* s = slider.Get()) bus->Fire(Ref<GameObject>(&s->gameObject()), key);
}

}  // namespace skewers

/*
 * Connects designer-bound call lists to one key of the event bus. Awake subscribes a handler for
 * each list in use, and when the key fires, Core, Core2 or Core3 passes the payload, if there is
 * one, to its list.
 */
#include "screens/Sub_EvtRegister.h"

#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(Sub_EvtRegister);

void Sub_EvtRegister::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("targetId", targetId);
  r.Field("registerName", registerName);
  ReflectEvent(r, "物体或UI事件", 物体或UI事件);
  ReflectEvent(r, "无参数事件", 无参数事件);
  ReflectEvent(r, "String事件", String事件);
  r.Field("isUIEvent", isUIEvent);
  r.Field("choose", choose);
  r.Field("evtType", evtType);
}

void Sub_EvtRegister::Awake() {
  // The owners are set before the bus is looked up, so the lists have them even when the early
  // return leaves nothing subscribed.
  物体或UI事件.SetOwner(this, "物体或UI事件");
  无参数事件.SetOwner(this, "无参数事件");
  String事件.SetOwner(this, "String事件");
  DelegateMgr* bus = nullptr;
  if (!Game::GetMgr(bus)) return;
  IDelegate* target = targetId.Get();  // empty: the global scope
  // A list that is empty now gets no subscription, so calls added to it later are not reached from
  // the bus.
  if (!物体或UI事件.calls.empty())
    bus->Sub<Ref<GameObject>>(this, [this](const Ref<GameObject>& go) { Core(go.Get()); }, registerName, target);
  if (!无参数事件.calls.empty()) bus->SubAcion(this, [this] { Core2(); }, registerName, target);
  if (!String事件.calls.empty())
    bus->Sub<std::string>(this, [this](const std::string& text) { Core3(text); }, registerName, target);
}

void Sub_EvtRegister::Core(GameObject* go) { 物体或UI事件.Invoke(go); }
void Sub_EvtRegister::Core2() { 无参数事件.Invoke(); }
void Sub_EvtRegister::Core3(const std::string& text) { String事件.Invoke(text); }

}  // namespace skewers

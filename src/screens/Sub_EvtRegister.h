// Sub_EvtRegister: forwards an event-bus key to designer-bound calls, so a template reacts to
// an event without code:
//
//   { "type": "Sub_EvtRegister", "fields": { "registerName": "Evt-游戏暂停",
//       "无参数事件": [{ "target": { "ref": "panel" }, "component": "Sub_UIFunctions",
//                       "operation": "播放动画", "argument": 1, "text": "暂停" }] } }
//
// At creation it subscribes, under `registerName` and for the target `targetId` (empty: the
// global scope), each list that holds designer-bound calls:
//   物体或UI事件  the typed event with a scene object (GameObject_<key>), its object handed on
//   无参数事件    the key-only event
//   String事件    the typed event with a text (String_<key>), its text handed on
// It leaves the bus when destroyed. `isUIEvent`, `choose` and `evtType` are not read by the game.
#pragma once

#include <cstdint>
#include <string>

#include "core/QuilMono.h"
#include "platform/ui/UIEvent.h"
#include "screens/IntPair.h"

namespace skewers {

class Sub_EvtRegister : public QuilMono {
  SKEWERS_TYPE(Sub_EvtRegister, QuilMono, "Quil.Sub_EvtRegister")

 public:
  enum class EEvtType : std::int32_t { 物体或UI事件 = 1, 无参数事件 = 2, String事件 = 4 };

  /// The target the subscriptions listen for (designer-set; empty: events fired without one).
  Ref<QuilMono> targetId;
  /// The event key (designer-set).
  std::string registerName;
  /// Called with the scene object of scene-object events.
  UIEvent<GameObject*> 物体或UI事件;
  /// Called for events without payload.
  UIEvent<> 无参数事件;
  /// Called with the text of text events.
  UIEvent<std::string> String事件;
  /// Not read by the game (designer-set).
  bool isUIEvent = true;
  IntPair choose;
  EEvtType evtType = EEvtType::物体或UI事件;

  /// Subscribes the lists that hold designer-bound calls (see the header).
  void Awake() override;
  void Reflect(Reflector& r) override;

  /// Calls 物体或UI事件 with `go`.
  void Core(GameObject* go);
  /// Calls 无参数事件.
  void Core2();
  /// Calls String事件 with `text`.
  void Core3(const std::string& text);
};

}  // namespace skewers

// Sub_UIFunctions: window and animation actions for the designer-bound calls of the controls
// (a button's onClick, a toggle's or slider's onValueChanged), set in the template:
//
//   "onClick": [{ "target": { "ref": "self" }, "component": "Sub_UIFunctions",
//                 "operation": "创建面板", "argument": 1, "text": "设置" }]
//
// Operations, each taking one text:
//   "创建面板"(type)   opens the window `type`
//   "关闭面板"(type)   closes the window `type`
//   "弹窗信息"(text)   opens the pop-up window "弹窗" and one frame later sends it `text` (later,
//                     once it is made, when its template is still loading: PopUpMessage)
//   "播放动画"(name)   sets the trigger `name` of the animator (`anim`, else the object's own)
//   "UI组件事件"(key)  fires `key` with the scene object of each of the object's toggle, button
//                     and slider (those present); unlike Sub_UIBtn it fires nothing without a
//                     payload, checks nothing and logs nothing
// Without a window manager or event bus the actions do nothing.
#pragma once

#include <string>

#include "core/QuilMono.h"
#include "platform/animation/Animator.h"
#include "platform/tasks/Task.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace skewers {

class Sub_UIFunctions : public QuilMono {
  SKEWERS_TYPE(Sub_UIFunctions, QuilMono, "Quil.Sub_UIFunctions")

 public:
  /// The animator of 播放动画 (designer-set; the object's own is taken on first use when empty).
  Ref<Animator> anim;
  /// The controls of the component's own object, found before the first frame.
  Ref<Toggle> toggle;
  Ref<Button> btn;
  Ref<Slider> slider;

  void Start() override;
  void Reflect(Reflector& r) override;

  void 创建面板(const std::string& type);
  void 关闭面板(const std::string& type);
  Task<> 弹窗信息(std::string text);
  void 播放动画(const std::string& trigger);
  void UI组件事件(const std::string& key);
};

}  // namespace skewers

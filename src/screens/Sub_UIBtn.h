// Sub_UIBtn: turns the taps of the button on its object into a list of actions, set in the
// template without code:
//
//   { "type": "Sub_UIBtn", "fields": { "evtNameList": ["设置", "主菜单"], "evtTypeList": [0, 1] } }
//
// opens the settings window and closes the main menu, in that order, on every tap. One text per
// action; its type at the same position of evtTypeList:
//   0 创建面板     open the window of that type string
//   1 关闭面板     close the window of that type string
//   2 弹窗信息     open the pop-up window "弹窗" and, one frame later, send it the text
//                 (the typed event String_弹窗信息); a pop-up still loading gets it once it
//                 has been made (PopUpMessage)
//   3 UI组件事件   fire the text as an event key: typed with the scene object of the object's
//                 toggle, button and slider (those present), then without payload
//   4 全局事件     the same as 3
// Any other type makes its tap do nothing.
//
// The listeners are bound once, before the first frame; later changes to the lists have no
// effect. A button is needed: without one nothing is bound. evtTypeList must be as long as
// evtNameList: binding stops with an error at the first text without a type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/QuilMono.h"
#include "platform/tasks/Task.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "screens/IntPair.h"

namespace skewers {

class Sub_UIBtn : public QuilMono {
  SKEWERS_TYPE(Sub_UIBtn, QuilMono, "Quil.Sub_UIBtn")

 public:
  enum class EType : std::int32_t { 创建面板 = 0, 关闭面板 = 1, 弹窗信息 = 2, UI组件事件 = 3, 全局事件 = 4 };

  /// One text per action: a window type string or an event key (designer-set).
  std::vector<std::string> evtNameList;
  /// The action of each text, at the same positions (designer-set).
  std::vector<EType> evtTypeList;
  /// Not read by the game (designer-set).
  std::vector<IntPair> evtIndexList;
  /// The controls of the component's own object, found before the first frame.
  Ref<Toggle> toggle;
  Ref<Button> btn;
  Ref<Slider> slider;

  /// Finds the controls and binds one tap listener per text.
  void Start() override;
  void Reflect(Reflector& r) override;

  /// Opens the window `t`; an empty `t` logs t + " 为空" at error level.
  void 创建面板(const std::string& t);
  /// Closes the window `t`; an empty `t` logs t + " 为空" at error level.
  void 关闭面板(const std::string& t);
  /// Opens "弹窗", waits one frame and fires `t` under the key "弹窗信息" (a pop-up whose
  /// template is still loading gets it once it has been made: PopUpMessage).
  Task<> 弹窗信息(std::string t);
  /// Fires `k` with each present control's scene object, then without payload, and logs
  /// "发射事件 :  " + k at test level; an empty `k` logs k + " 为空" at error level.
  void UI组件事件(const std::string& k);
};

}  // namespace skewers

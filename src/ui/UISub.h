// UISub: the base of a window's screen components. It sits on the window's object beside the
// UIMain, registers with it in its creation step and leaves it when destroyed; the four
// notifications do nothing here. Screens override them and call the base first.
//
//   class UI_Win : public UISub {
//     void OnShowed() override { UISub::OnShowed(); ... }
//   };
//
// A screen component needs a UIMain on its own object. Without one its Main stays empty, it
// receives no notifications, and an error names the object.
#pragma once

#include "core/QuilMono.h"
#include "ui/IUISub.h"

namespace skewers {

class UIMain;

class UISub : public QuilMono, public IUISub {
  SKEWERS_TYPE(UISub, QuilMono, "Quil.UISub")

 public:
  /// The window holding this component; null when it has none or it is gone.
  IUIMain* Main() const override;
  void SetMain(IUIMain* main) override;
  /// Main as a UIMain: when Main is empty it takes the UIMain of its own object and stores it;
  /// null when the holder is not a UIMain.
  UIMain* main();

  /// Creation step: takes the UIMain of its own object as Main and registers with it. Screens
  /// that override it call it.
  void Awake() override;
  /// Destruction step: leaves the window (when Main is a UIMain), then drops the component's
  /// event-bus subscriptions.
  void OnDestroy() override;

  void OnShowing() override {}
  void OnClosing() override {}
  void OnShowed() override {}
  void OnClosed() override {}

 protected:
  UISub() = default;

 private:
  IUIMain* main_ = nullptr;
  // The holder's engine identity when it is an engine object: Main reads empty once it is gone.
  Ref<Object> mainObject_;
  bool mainIsObject_ = false;
};

}  // namespace skewers

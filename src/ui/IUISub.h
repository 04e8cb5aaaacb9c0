// IUISub: a screen component of a window (ISub<IUIMain>) with the window's four
// notifications, in this order: OnShowing, OnClosing, OnShowed, OnClosed. UISub is the base of
// the game's screen components.
#pragma once

#include "ui/ISub.h"
#include "ui/IUIMain.h"

namespace skewers {

class IUISub : public ISub<IUIMain> {
 public:
  /// The window starts showing (before its show delay).
  virtual void OnShowing() = 0;
  /// The window starts closing (before its close delay).
  virtual void OnClosing() = 0;
  /// The window has shown (after its show delay).
  virtual void OnShowed() = 0;
  /// The window has closed and is parked (after its close delay).
  virtual void OnClosed() = 0;

 protected:
  IUISub() = default;
};

}  // namespace skewers

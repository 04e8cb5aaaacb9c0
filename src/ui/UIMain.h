// UIMain: the root component of a window. It owns the window's show/close state machine and
// its four notification lists, and registers with the window manager when it is created.
//
// A window is one scene object with one UIMain and any number of screen components (UISub) on
// the same object. Screen components register themselves in their creation step (AddSub) and
// are told, in registration order, when the window starts showing or closing (OnShowing,
// OnClosing) and again when the show or close delay has passed (OnShowed, OnClosed).
//
// The machine has two states entered through any-state triggers (MyFsm, queued firing):
//   Show  -> Showed: the showing notifications, then `showDelay` seconds on the frame clock
//   Close -> Closed: the closing notifications, then `closeDelay` seconds on the frame clock
// Firing the trigger of the state the window is already in does nothing, so showing an open
// window skips the showing step and its delay but still raises the showed notifications, and
// closing a closed window skips the closing step but still parks it and raises the closed ones.
// A full show:  activate the object; leave the Hiden root for `defaultLayer` when parked;
//               Showed; OnShowing of each screen; the show delay; OnShowed of each screen.
// A full close: Closed; OnClosing of each screen; the close delay; park under the Hiden root;
//               OnClosed of each screen.
// A closed window keeps its object active; only its parent changes.
//
// Lifetime: a window lives until its object is destroyed (UIMgr::Remove, or a close with the
// remove flag). Its routines are bound to it and end with it. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/MyFsm.h"
#include "core/QuilMono.h"
#include "platform/tasks/Task.h"
#include "ui/EWindowLayer.h"
#include "ui/IUIMain.h"
#include "ui/IUISub.h"
#include "ui/UINotificationList.h"

namespace skewers {

class UIMgr;
class UISub;

class UIMain : public QuilMono, public IUIMain {
  SKEWERS_TYPE(UIMain, QuilMono, "Quil.UIMain")

 public:
  enum class State : std::int32_t { Any = -1, Closed = 1, Showed = 2 };
  enum class Trigger : std::int32_t { Default = -1, Close = 1, Show = 2 };
  friend std::string_view ToString(State s);
  friend std::string_view ToString(Trigger t);

  using Fsm = MyFsm<State, Trigger>;

  UIMain();
  ~UIMain() override;

  // ---- The four notification lists (each made holding one callback that does nothing) ----
  UINotificationList onShowing;
  UINotificationList onClosing;
  UINotificationList onShowed;
  UINotificationList onClosed;

  /// The window's state machine; made in the creation step (null before it).
  std::unique_ptr<Fsm> fsm;
  /// The layer the window hangs under now: Still until the window manager attaches it, then
  /// set only by UIMgr::SetViewParent.
  EWindowLayer currentLayer = EWindowLayer::Still;
  /// The layer the window is shown on (designer-set).
  EWindowLayer defaultLayer = EWindowLayer::Still;
  /// Seconds between the showing and the showed notifications, on the frame clock (designer-set,
  /// 0 to 2; 0 or less: no wait).
  float showDelay = 0;
  /// Seconds between the closing and the closed notifications, likewise.
  float closeDelay = 0;
  /// The window type string the window manager knows the window by.
  std::string uiType;
  /// The window closes itself before its first frame instead of showing itself (designer-set).
  /// The window manager clears it when it opens a window that has not run its first frame.
  bool awakeHideen = false;
  /// Registered screen components, in registration order.
  std::vector<Ref<UISub>> uisubList;
  /// The window manager, fetched in the creation step.
  Ref<UIMgr> mgr;

  /// Creation step: builds the machine and registers with the window manager
  /// (UIMgr::AddUIMain(this, defaultLayer, uiType)), which attaches the window to its default
  /// layer. Without a window manager the window is built but not registered (an error names
  /// the missing manager).
  void Awake() override;
  /// Before the first frame: UIMgr::Close(uiType) when `awakeHideen` is set, otherwise
  /// UIMgr::Show(uiType); neither is awaited.
  void Start() override;
  void Reflect(Reflector& r) override;

  /// Shows the window (see the header). The task fails with an error raised by a notification
  /// callback (the callbacks after it are not called), and with std::logic_error when the
  /// window has not run its creation step (its object is not active in the hierarchy).
  virtual Task<> Show();
  /// Closes the window (see the header). With `remove` the closing step and delay run, then the
  /// window is neither parked nor told it closed: the window manager removes it (unregisters
  /// and destroys it). Fails as Show does.
  virtual Task<> CloseOrRemove(bool remove);

  /// Registers `sub` under its concrete class and adds its four notifications. A second
  /// component of the same class logs "已经存在 {class}" and is not registered.
  void AddSub(IUISub* sub) override;
  /// Unregisters `sub` and removes its notifications, when it is the component registered under
  /// its concrete class (a refused second component of that class leaves the first registered).
  void RemoveSub(IUISub* sub) override;
  using IUIMain::TryGetSub;
  bool TryGetSub(std::type_index type, IUISub*& sub) const override;

  /// The machine's state; Closed while the window has no machine.
  State FsmState() const;

 private:
  /// The entry action of both states: the state's starting notifications, then its delay.
  Task<> OnEnterAsync();

  /// A registered component; its handle tells whether a component is still alive.
  struct SubEntry {
    IUISub* sub = nullptr;
    Ref<Object> object;
    bool isObject = false;
    IUISub* Live() const { return object || !isObject ? sub : nullptr; }
  };
  std::unordered_map<std::type_index, SubEntry> _compDict;
};

}  // namespace skewers

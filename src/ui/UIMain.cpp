/*
 * Runs a window's show and close as steps of a state machine. Awake builds the machine and
 * registers with the window manager; Start then asks that manager to show or close the window by
 * its type string, which leads back into Show or CloseOrRemove. Those fire a trigger, and the
 * entry action OnEnterAsync raises the starting notifications and waits out the delay. Afterwards
 * they look at the state again before raising the finishing notifications. AddSub and RemoveSub
 * keep the class dictionary, the four lists and uisubList in step.
 */
#include "ui/UIMain.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <typeinfo>

#include "core/Game.h"
#include "core/StateMachineEx.h"
#include "data/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "ui/UIMgr.h"
#include "ui/UISub.h"

namespace skewers {
namespace {

/// Milliseconds of a designer delay in seconds; 0 for none.
std::int64_t DelayMs(float seconds) {
  // Rounds rather than truncates, because many decimal fractions have no exact float: 0.7f is
  // slightly below 0.7, so truncation would give 699 ms where rounding gives 700. A delay under
  // half a millisecond becomes 0, which the callers treat as no wait.
  return seconds > 0 ? static_cast<std::int64_t>(std::llround(static_cast<double>(seconds) * 1000.0)) : 0;
}

/// The name a component class is known by in messages.
std::string ClassName(const IUISub& sub) {
  // The typeid fallback is for components that are not engine objects; its spelling depends on the
  // compiler.
  if (const auto* object = dynamic_cast<const Object*>(&sub)) return std::string(object->GetType().fullName);
  return typeid(sub).name();
}

}  // namespace

SKEWERS_REGISTER_COMPONENT(UIMain);

std::string_view ToString(UIMain::State s) {
  switch (s) {
    case UIMain::State::Any: return "Any";
    case UIMain::State::Closed: return "Closed";
    case UIMain::State::Showed: return "Showed";
  }
  return "State(?)";
}

std::string_view ToString(UIMain::Trigger t) {
  switch (t) {
    case UIMain::Trigger::Default: return "Default";
    case UIMain::Trigger::Close: return "Close";
    case UIMain::Trigger::Show: return "Show";
  }
  return "Trigger(?)";
}

UIMain::UIMain() = default;
UIMain::~UIMain() = default;

void UIMain::Awake() {
  // The machine exists before the window is registered, so whoever finds the window through the
  // manager can already fire its triggers. It starts in Closed, which is why closing a window that
  // was never shown raises no onClosing.
  fsm = std::make_unique<Fsm>(State::Any, State::Closed, FiringMode::Queued);
  StateMachineEx::Any(fsm->Configure(State::Closed), Trigger::Close)
      .OnEntryAsync([this] { return OnEnterAsync(); }, "OnEnterAsync");
  StateMachineEx::Any(fsm->Configure(State::Showed), Trigger::Show)
      .OnEntryAsync([this] { return OnEnterAsync(); }, "OnEnterAsync");
  UIMgr* manager = nullptr;
  // Without a manager mgr stays empty, and Start then neither shows nor closes the window.
  if (Game::GetMgr(manager)) {
    mgr = manager;
    manager->AddUIMain(this, defaultLayer, uiType);
  }
}

void UIMain::Start() {
  UIMgr* manager = mgr.Get();
  if (!manager) return;
  // The manager looks the window up by type string, so it acts on whichever window is registered
  // under uiType. The returned tasks are dropped here.
  if (awakeHideen) manager->Close(uiType, false);
  else manager->Show(uiType);
}

void UIMain::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("defaultLayer", defaultLayer);
  r.Field("showDelay", showDelay);
  r.Field("closeDelay", closeDelay);
  r.Field("uiType", uiType);
  r.Field("awakeHideen", awakeHideen);
}

Task<> UIMain::OnEnterAsync() {
  // The machine has already moved when its entry action runs, so the current state tells which of
  // the two steps this is.
  const State entered = fsm->GetState();
  if (entered == State::Closed) {
    onClosing.Invoke();
    // A delay of 0 skips the co_await altogether, so the step does not suspend here.
    if (const std::int64_t ms = DelayMs(closeDelay)) co_await Delay(ms);
  } else if (entered == State::Showed) {
    onShowing.Invoke();
    if (const std::int64_t ms = DelayMs(showDelay)) co_await Delay(ms);
  }
}

Task<> UIMain::Show() {
  // Activation comes first because a window that has never been active runs Awake, and so gets its
  // machine, only now.
  gameObject().SetActive(true);
  // Only a parked window is moved here; a window that is already open keeps its place among its
  // siblings. This must precede the machine check, since a window under an inactive Hiden root is
  // not active in the hierarchy.
  if (currentLayer == EWindowLayer::Hiden)
    if (UIMgr* manager = mgr.Get()) manager->SetViewParent(this, defaultLayer);
  if (!fsm)
    throw std::logic_error("UIMain: the window '" + uiType + "' (" + gameObject().name() +
                           ") was shown before its creation step ran: its object is not active in the hierarchy");
  co_await fsm->FireAnyAsync(Trigger::Show, false, false);
  // The state may have changed during the wait: a show that a close has overtaken must not
  // announce itself as showed.
  if (fsm->GetState() == State::Showed) onShowed.Invoke();
}

Task<> UIMain::CloseOrRemove(bool remove) {
  if (!fsm)
    throw std::logic_error("UIMain: the window '" + uiType + "' (" + gameObject().name() +
                           ") was closed before its creation step ran: its object is not active in the hierarchy");
  co_await fsm->FireAnyAsync(Trigger::Close, false, false);
  // A close overtaken by a later show stops here, so the reopened window is neither parked nor
  // destroyed.
  if (fsm->GetState() != State::Closed) co_return;
  // Fetched after the wait, because the manager may have been destroyed during the close delay.
  UIMgr* manager = mgr.Get();
  if (remove) {
    // A window closed for good goes away once its closing step is over: unregistered when it is
    // the registered window of its type, destroyed in any case.
    if (manager && manager->Get(uiType) == this) manager->Remove(uiType);
    else Object::Destroy(&gameObject());
    co_return;
  }
  // Parking comes before the callbacks, so they find the window already on the Hiden layer, and a
  // Show started from one of them moves it back.
  if (manager) manager->SetViewParent(this, EWindowLayer::Hiden);
  onClosed.Invoke();
}

void UIMain::AddSub(IUISub* sub) {
  if (!sub) return;
  // Dereferencing the pointer makes typeid give the concrete class, so two different UISub
  // subclasses get separate keys.
  const std::type_index key(typeid(*sub));
  // An entry whose component is gone does not count as a duplicate; the assignment to _compDict
  // below overwrites it.
  if (auto it = _compDict.find(key); it != _compDict.end() && it->second.Live()) {
    Log::Error("已经存在 " + ClassName(*sub));
    return;
  }
  sub->SetMain(this);
  // Only engine objects get a handle. For any other component Live() keeps returning the raw
  // pointer, so it must call RemoveSub before it dies.
  SubEntry entry;
  entry.sub = sub;
  if (auto* object = dynamic_cast<Object*>(sub)) {
    entry.object = object;
    entry.isObject = true;
  }
  // A component that is gone is never called, even one that did not leave its window.
  auto call = [entry](void (IUISub::*notify)()) {
    // The entry is captured by value, so the callback does not depend on _compDict still holding
    // it.
    return [entry, notify] {
      if (IUISub* live = entry.Live()) (live->*notify)();
    };
  };
  // The owner key is the IUISub address. RemoveSub must pass that same base pointer, since the
  // UISub address of the object can differ.
  onShowing.Add(call(&IUISub::OnShowing), sub);
  onClosing.Add(call(&IUISub::OnClosing), sub);
  onClosed.Add(call(&IUISub::OnClosed), sub);
  onShowed.Add(call(&IUISub::OnShowed), sub);
  _compDict[key] = entry;
  if (auto* screen = dynamic_cast<UISub*>(sub)) uisubList.emplace_back(screen);
}

void UIMain::RemoveSub(IUISub* sub) {
  if (!sub) return;
  auto it = _compDict.find(std::type_index(typeid(*sub)));
  // Only the registered component itself leaves: a second component of its class, refused by
  // AddSub, must not take the first one's registration with it when it is destroyed.
  if (it == _compDict.end() || (it->second.sub != sub && it->second.Live())) return;
  // This can differ from sub when the registered component died without leaving. It then serves
  // only as an address for finding the leftover callbacks and is not dereferenced.
  IUISub* registered = it->second.sub;
  onShowing.RemoveOwner(registered);
  onClosing.RemoveOwner(registered);
  onClosed.RemoveOwner(registered);
  onShowed.RemoveOwner(registered);
  _compDict.erase(it);
  std::erase_if(uisubList, [registered](const Ref<UISub>& s) {
    return !s || static_cast<IUISub*>(s.Get()) == registered;
  });
}

bool UIMain::TryGetSub(std::type_index type, IUISub*& sub) const {
  auto it = _compDict.find(type);
  // A dead component reads as not found, but its entry stays because this method is const.
  sub = it == _compDict.end() ? nullptr : it->second.Live();
  return sub != nullptr;
}

UIMain::State UIMain::FsmState() const { return fsm ? fsm->GetState() : State::Closed; }

}  // namespace skewers

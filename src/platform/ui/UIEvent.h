// UIEvent: what a control calls when something happens to it (a button's onClick, a toggle's
// or slider's onValueChanged): first the calls a designer bound in the template, then the
// listeners code added, each in the order it was added.
//
// A designer-bound call names a target object, a component type on it (empty: every component
// of the object that has the operation), a named operation that type lists in its Reflect
// visitor, and the argument the operation receives:
//
//   "onClick": [
//     { "target": { "ref": "manager" }, "component": "Sub_UIFunctions", "operation": "创建面板",
//       "argument": 1, "text": "设置" }
//   ]
//
// argument: 0 none, 1 the text `text`, 2 the whole number `integer`, 3 the number `number`,
// 4 the object `object`, 5 the event's own value (a toggle's state as 0 or 1, a slider's value,
// an input field's text, the object of an object event). Calls are copied with their template
// and their targets remapped to the copies like every reference; code listeners are not.
//
// A call that cannot be made — its target gone or never set, no component of the type, no
// operation of the name — logs an error naming the control, the event, the call's position,
// the target and what is missing, and the remaining calls and listeners still run.
//
// Supports: events without a value, with a bool, a float, a text or an object; listeners that
// remove themselves or others while the event runs (the event calls those present when it
// started). Does not support: return values, calls with more than one argument.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Reflect.h"

namespace skewers {

/// What a designer-bound call hands to its operation.
enum class CallArgument : std::int32_t { None = 0, Text = 1, Integer = 2, Number = 3, Object = 4, EventValue = 5 };

/// One designer-bound call of a UIEvent; a record read from templates.
struct PersistentCall {
  Ref<GameObject> target;
  /// The component type's simple or qualified name; empty: every component with the operation.
  std::string component;
  std::string operation;
  CallArgument argument = CallArgument::None;
  std::string text;
  std::int64_t integer = 0;
  double number = 0;
  Ref<GameObject> object;

  void Reflect(Reflector& r);
};

namespace detail {
/// Makes the designer-bound calls in order with `value` as the event's own value. `owner` and
/// `eventName` name the control and the event in error messages (owner may be null).
void InvokePersistentCalls(const std::vector<PersistentCall>& calls, const OpArgs& value, const Component* owner,
                           std::string_view eventName);

inline OpArgs ToOpArgs() { return {}; }
inline OpArgs ToOpArgs(bool v) { return OpArgs(static_cast<std::int64_t>(v ? 1 : 0)); }
inline OpArgs ToOpArgs(int v) { return OpArgs(static_cast<std::int64_t>(v)); }
inline OpArgs ToOpArgs(float v) { return OpArgs(v); }
inline OpArgs ToOpArgs(const std::string& v) { return OpArgs(v); }
inline OpArgs ToOpArgs(GameObject* v) { return OpArgs(Ref<GameObject>(v)); }
}  // namespace detail

template <class... Args>
class UIEvent {
  static_assert(sizeof...(Args) <= 1, "UIEvent: at most one value");

 public:
  using Listener = std::function<void(Args...)>;
  /// Names a listener for RemoveListener.
  using ListenerId = std::uint64_t;

  /// The designer-bound calls, made first, in order. Saved with templates.
  std::vector<PersistentCall> calls;

  /// Adds a code listener, called after the designer-bound calls and the listeners added before.
  ListenerId AddListener(Listener listener) {
    listeners_.push_back({++lastId_, std::move(listener)});
    return lastId_;
  }
  void RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  /// Removes every code listener; the designer-bound calls stay.
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }

  /// Names the control and the event in the messages of calls that cannot be made.
  void SetOwner(const Component* owner, std::string_view eventName) {
    owner_ = owner;
    name_ = eventName;
  }

  /// Makes every designer-bound call, then calls the listeners present now.
  void Invoke(Args... args) {
    if (!calls.empty()) detail::InvokePersistentCalls(calls, detail::ToOpArgs(args...), owner_.Get(), name_);
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot) {
      const bool present = std::any_of(listeners_.begin(), listeners_.end(), [&](const Entry& l) { return l.id == e.id; });
      if (present) e.listener(args...);
    }
  }

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  ListenerId lastId_ = 0;
  Ref<const Component> owner_;
  std::string name_ = "an event";
};

/// Lists the designer-bound calls of `event` under `name` (templates read them as a list).
template <class... Args>
void ReflectEvent(Reflector& r, std::string_view name, UIEvent<Args...>& event) {
  r.Field(name, event.calls);
}

}  // namespace skewers

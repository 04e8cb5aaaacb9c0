/*
 * Runs the designer-bound calls of an event one after another. For each call it resolves the
 * target, picks the argument, and then hands the named operation either to the whole object or to
 * one component found by type name. A call that fails at any of these steps logs an error and the
 * loop moves on, so one broken binding does not stop the rest.
 */
#include "platform/ui/UIEvent.h"

#include "platform/base/Debug.h"
#include "platform/scene/Component.h"

namespace skewers {
namespace {

// Parents are put in front while walking up, giving a path such as "Canvas/Panel/Button".
std::string PathOf(const GameObject& go) {
  std::string path = go.name();
  for (const GameObject* p = go.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

/// The first component of `go` whose type, or a base of it, has the simple or qualified name
/// `name`.
Component* ComponentNamed(const GameObject& go, std::string_view name) {
  // Component order decides before type distance: an earlier component that matches through a base
  // type wins over a later one of exactly that type.
  for (const auto& c : go.components())
    for (const TypeInfo* t = &c->GetType(); t; t = t->base)
      if (t->simpleName == name || t->fullName == name) return c.get();
  return nullptr;
}

OpArgs ArgumentOf(const PersistentCall& call, const OpArgs& value) {
  switch (call.argument) {
    case CallArgument::Text:
      return OpArgs(call.text);
    case CallArgument::Integer:
      return OpArgs(call.integer);
    case CallArgument::Number:
      return OpArgs(call.number);
    case CallArgument::Object:
      return OpArgs(call.object);
    case CallArgument::EventValue:
      return value;
    // A number outside the enum, read from a template, also ends here and passes no argument.
    case CallArgument::None:
    default:
      return {};
  }
}

}  // namespace

void PersistentCall::Reflect(Reflector& r) {
  r.Field("target", target);
  r.Field("component", component);
  r.Field("operation", operation);
  r.Field("argument", argument);
  r.Field("text", text);
  r.Field("integer", integer);
  r.Field("number", number);
  r.Field("object", object);
}

void detail::InvokePersistentCalls(const std::vector<PersistentCall>& calls, const OpArgs& value,
                                   const Component* owner, std::string_view eventName) {
  // A call may destroy the control or change the list: the calls are those present when the
  // event began, and the owner is named before the first call.
  const std::vector<PersistentCall> snapshot = calls;
  const std::string where = (owner ? std::string(owner->GetType().simpleName) + " '" + PathOf(owner->gameObject()) + "'"
                                   : std::string("a control")) +
                            " " + std::string(eventName);
  // The index in the message counts from 0, so the first bound call reads "onClick[0]".
  for (std::size_t i = 0; i < snapshot.size(); ++i) {
    const PersistentCall& call = snapshot[i];
    const std::string which = where + "[" + std::to_string(i) + "]: the call of '" +
                              (call.component.empty() ? "" : call.component + ".") + call.operation + "'";
    // Looked up when its turn comes, so a target that is gone by then is reported and skipped.
    GameObject* target = call.target.Get();
    if (!target) {
      Debug::LogError(which + " has no target (it was never set, or it is gone)");
      continue;
    }
    const OpArgs args = ArgumentOf(call, value);
    if (call.component.empty()) {
      if (!InvokeOperation(*target, call.operation, args))
        Debug::LogError(which + ": no component of '" + PathOf(*target) + "' has that operation");
      continue;
    }
    Component* c = ComponentNamed(*target, call.component);
    if (!c) {
      Debug::LogError(which + ": '" + PathOf(*target) + "' has no " + call.component);
      continue;
    }
    if (!InvokeOperation(*c, call.operation, args))
      Debug::LogError(which + ": " + call.component + " has no operation '" + call.operation + "'");
  }
}

}  // namespace skewers

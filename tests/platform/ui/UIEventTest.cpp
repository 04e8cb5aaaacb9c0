// UIEvent on its own: the order of designer-bound calls and code listeners, the event's own value
// handed to calls that ask for it, listeners removed while the event runs, and calls that destroy
// their control.
#include <gtest/gtest.h>

#include "platform/scene/Reflect.h"
#include "platform/ui/UIEvent.h"
#include "support/Harness.h"

namespace skewers::testing {

/// Writes down every call of its operation "Hear", with the argument as text.
class EventListener final : public Component {
  SKEWERS_TYPE(EventListener, Component, "Tests.EventListener")

 public:
  std::vector<std::string> heard;
  void Reflect(Reflector& r) override {
    // Text is kept as it stands and an object as its name, "none" for a null pointer. The other
    // kinds go through ToString, which is how 7 is heard as "7", true as "1" and a missing
    // argument as "(none)".
    r.Op("Hear", [this](const OpArgs& a) {
      heard.push_back(a.kind() == OpArgs::Kind::Object ? (a.object() ? a.object()->name() : "none")
                      : a.kind() == OpArgs::Kind::Text ? a.text()
                                                       : a.ToString());
    });
    // The component goes with its object, so nothing may follow the destroy in this body. It is
    // immediate so that the target is already gone when the next call of the same Invoke comes up.
    r.Op("Vanish", [this] { Object::DestroyImmediate(&gameObject()); });
  }
};
SKEWERS_REGISTER_COMPONENT(EventListener);

namespace {

PersistentCall Call(GameObject& target, std::string operation, CallArgument argument) {
  PersistentCall c;
  c.target = &target;
  c.component = "EventListener";
  c.operation = std::move(operation);
  c.argument = argument;
  // All three constants are set whatever the argument kind, so the value heard shows which one the
  // call picked.
  c.text = "fixed";
  c.integer = 7;
  c.number = 2.5;
  return c;
}

using UIEventTest = EngineTest;

TEST_F(UIEventTest, CallsHandOnTheirOwnArgumentOrTheEventsValue) {
  GameObject& go = GameObject::Create("Listener");
  EventListener& l = go.AddComponent<EventListener>();
  GameObject& payload = GameObject::Create("Payload");
  UIEvent<std::string> text;
  // One object hears all the calls, so the single list checks order as well as values.
  text.calls = {Call(go, "Hear", CallArgument::EventValue), Call(go, "Hear", CallArgument::Text),
                Call(go, "Hear", CallArgument::Integer), Call(go, "Hear", CallArgument::None)};
  text.Invoke("typed");
  UIEvent<GameObject*> object;
  object.calls = {Call(go, "Hear", CallArgument::EventValue)};
  object.Invoke(&payload);
  UIEvent<bool> toggle;
  toggle.calls = {Call(go, "Hear", CallArgument::EventValue)};
  toggle.Invoke(true);
  UIEvent<float> slider;
  slider.calls = {Call(go, "Hear", CallArgument::EventValue), Call(go, "Hear", CallArgument::Number)};
  slider.Invoke(0.25f);
  EXPECT_EQ(l.heard, (std::vector<std::string>{"typed", "fixed", "7", "(none)", "Payload", "1", "0.25", "2.5"}));
}

TEST_F(UIEventTest, ListenersRemovedWhileTheEventRunsAreNotCalledAndAddedOnesWaitForTheNext) {
  UIEvent<> e;
  std::vector<int> order;
  // Captured by reference, because the first listener is added before the second has an id; it is
  // read when the event runs.
  UIEvent<>::ListenerId second = 0;
  e.AddListener([&] {
    order.push_back(1);
    e.RemoveListener(second);
    e.AddListener([&] { order.push_back(3); });
  });
  second = e.AddListener([&] { order.push_back(2); });
  e.Invoke();
  EXPECT_EQ(order, std::vector<int>{1});
  order.clear();
  // Takes away the first listener and the one added during the run, so the next Invoke may append
  // neither 1 nor 3.
  e.RemoveAllListeners();
  e.Invoke();
  EXPECT_TRUE(order.empty());
}

TEST_F(UIEventTest, ACallThatDestroysItsTargetLeavesTheRestToRunAndTheGoneTargetIsNamed) {
  GameObject& doomed = GameObject::Create("Doomed");
  doomed.AddComponent<EventListener>();
  GameObject& other = GameObject::Create("Other");
  EventListener& l = other.AddComponent<EventListener>();
  UIEvent<> e;
  // Call 0 destroys the target of call 1, which is still listed; call 2 must run all the same. The
  // message counts from zero, hence event[1].
  e.calls = {Call(doomed, "Vanish", CallArgument::None), Call(doomed, "Hear", CallArgument::Text),
             Call(other, "Hear", CallArgument::Text)};
  e.Invoke();
  EXPECT_EQ(l.heard, std::vector<std::string>{"fixed"});
  EXPECT_TRUE(log.Has("a control an event[1]: the call of 'EventListener.Hear' has no target (it was never set, or it "
                      "is gone)"));
}

}  // namespace
}  // namespace skewers::testing

// Shared pieces of the physics tests: a contact recorder and a fixture that builds bodies.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsScene2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "support/Harness.h"

namespace skewers::testing {

/// Writes every contact hook it receives, with the world's step count, the other object's name
/// and (for collisions) the first contact normal; runs `action` after writing.
class ContactLog : public Component {
  SKEWERS_TYPE(ContactLog, Component, "Tests.ContactLog")

 public:
  struct Entry {
    std::string hook;
    std::string other;
    Vector2 normal;
    int contacts = 0;
    std::uint64_t step = 0;
  };
  using Action = std::function<void(ContactLog&, const std::string& hook, GameObject& other)>;

  std::vector<Entry> entries;
  Action action;

  int Count(const std::string& hook) const {
    int n = 0;
    for (const Entry& e : entries) n += e.hook == hook;
    return n;
  }
  const Entry* First(const std::string& hook) const {
    for (const Entry& e : entries)
      if (e.hook == hook) return &e;
    return nullptr;
  }

  void OnCollisionEnter2D(const Collision2D& c) override { Add("CollisionEnter", c); }
  void OnCollisionStay2D(const Collision2D& c) override { Add("CollisionStay", c); }
  void OnCollisionExit2D(const Collision2D& c) override { Add("CollisionExit", c); }
  void OnTriggerEnter2D(Collider2D& o) override { Add("TriggerEnter", o); }
  void OnTriggerStay2D(Collider2D& o) override { Add("TriggerStay", o); }
  void OnTriggerExit2D(Collider2D& o) override { Add("TriggerExit", o); }

 private:
  std::uint64_t Step() const { return Physics2D::WorldOf(gameObject()).stepCount(); }
  void Add(const std::string& hook, const Collision2D& c) {
    Entry e{hook, c.gameObject() ? c.gameObject()->name() : "", {}, c.contactCount(), Step()};
    if (c.contactCount() > 0) e.normal = c.GetContact(0).normal;
    entries.push_back(e);
    if (action && c.gameObject()) action(*this, hook, *c.gameObject());
  }
  void Add(const std::string& hook, Collider2D& o) {
    entries.push_back({hook, o.gameObject().name(), {}, 0, Step()});
    if (action) action(*this, hook, o.gameObject());
  }
};

class PhysicsTest : public EngineTest {
 protected:
  /// A root object at `pos` with a box collider of `size` and, unless static, a body.
  GameObject& Box(const std::string& name, Vector2 pos, Vector2 size, bool dynamic = true, Scene* scene = nullptr) {
    GameObject& go = GameObject::Create(name, scene);
    go.transform().SetPosition(pos);
    if (dynamic) go.AddComponent<Rigidbody2D>();
    go.AddComponent<BoxCollider2D>().SetSize(size);
    return go;
  }
  GameObject& Ball(const std::string& name, Vector2 pos, float radius, Scene* scene = nullptr) {
    GameObject& go = GameObject::Create(name, scene);
    go.transform().SetPosition(pos);
    go.AddComponent<Rigidbody2D>();
    go.AddComponent<CircleCollider2D>().SetRadius(radius);
    return go;
  }
  /// Runs fixed steps (frames of the virtual clock) until `done` or `maxSteps` steps.
  bool StepUntil(const std::function<bool()>& done, int maxSteps = 600) {
    PhysicsScene2D& world = Physics2D::defaultPhysicsScene();
    const std::uint64_t end = world.stepCount() + static_cast<std::uint64_t>(maxSteps);
    while (world.stepCount() < end) {
      RunFrames(1);
      if (done()) return true;
    }
    return false;
  }
  void Steps(int n) {
    PhysicsScene2D& world = Physics2D::defaultPhysicsScene();
    const std::uint64_t end = world.stepCount() + static_cast<std::uint64_t>(n);
    while (world.stepCount() < end) RunFrames(1);
  }
};

}  // namespace skewers::testing

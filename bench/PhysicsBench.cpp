// What the framework adds to a physics step: 200 dynamic boxes fall into an open box and pile
// up, stepped through the framework (components, transform sync both ways, contact dispatch to
// a component on every body) and, in the same run, as bare Box2D bodies of the same shapes,
// masses and materials. The framework's step must cost at most 1.5 times the bare step.
//
// One iteration is the whole scene: 150 steps (3 s of play) from the bodies' first placement,
// covering the fall, the impacts and the resting pile; building the scene is not timed.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <vector>

#include "BenchRatio.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsScene2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace {

using namespace skewers;

constexpr int kBodies = 200;
constexpr int kSteps = 150;
constexpr float kStep = 0.02f;
constexpr float kSize = 0.3f;

/// Where body i starts: a 10-wide grid above the box, offset every other row.
b2Vec2 Start(int i) {
  const int row = i / 10, col = i % 10;
  return {-2.0f + 0.4f * static_cast<float>(col) + (row % 2 ? 0.1f : 0.0f), 2.0f + 0.4f * static_cast<float>(row)};
}

struct Wall {
  b2Vec2 center, size;
};
const Wall kWalls[] = {{{0, 0}, {6, 0.5f}}, {{-3, 3}, {0.5f, 6}}, {{3, 3}, {0.5f, 6}}};

/// Counts the contact hooks it receives, as a game component would react to them.
class Counter : public Component {
  SKEWERS_TYPE(Counter, Component, "Bench.Counter")

 public:
  void OnCollisionEnter2D(const Collision2D& c) override { hits += c.contactCount(); }
  void OnCollisionStay2D(const Collision2D&) override { ++stays; }
  void OnCollisionExit2D(const Collision2D&) override { ++exits; }
  int hits = 0, stays = 0, exits = 0;
};

void BM_FrameworkPhysicsStep(benchmark::State& state) {
  Engine engine;
  Physics2D::SetAutoSimulation(false);
  PhysicsScene2D& world = Physics2D::defaultPhysicsScene();
  std::int64_t stays = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<GameObject*> made;
    for (const Wall& w : kWalls) {
      GameObject& go = GameObject::Create("Wall");
      go.transform().SetPosition({w.center.x, w.center.y});
      go.AddComponent<BoxCollider2D>().SetSize({w.size.x, w.size.y});
      made.push_back(&go);
    }
    std::vector<Counter*> counters;
    for (int i = 0; i < kBodies; ++i) {
      GameObject& go = GameObject::Create("Crate");
      go.transform().SetPosition({Start(i).x, Start(i).y});
      go.AddComponent<Rigidbody2D>();
      go.AddComponent<BoxCollider2D>().SetSize({kSize, kSize});
      counters.push_back(&go.AddComponent<Counter>());
      made.push_back(&go);
    }
    state.ResumeTiming();
    for (int s = 0; s < kSteps; ++s) world.Simulate(kStep);
    state.PauseTiming();
    for (Counter* c : counters) stays += c->stays;
    for (GameObject* go : made) Object::DestroyImmediate(go);
    state.ResumeTiming();
  }
  state.counters["stays/scene"] = static_cast<double>(stays) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameworkPhysicsStep)->Unit(benchmark::kMillisecond);

void BM_BareBox2DStep(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    b2World world({0, -9.81f});
    for (const Wall& w : kWalls) {
      b2BodyDef def;
      def.position = w.center;
      b2PolygonShape shape;
      shape.SetAsBox(w.size.x * 0.5f, w.size.y * 0.5f);
      world.CreateBody(&def)->CreateFixture(&shape, 0);
    }
    for (int i = 0; i < kBodies; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position = Start(i);
      def.angularDamping = 0.05f;  // the framework's default angular drag
      b2Body* body = world.CreateBody(&def);
      b2PolygonShape shape;
      shape.SetAsBox(kSize * 0.5f, kSize * 0.5f);
      b2FixtureDef fd;
      fd.shape = &shape;
      fd.density = 1;
      fd.friction = 0.4f;
      body->CreateFixture(&fd);
      b2MassData md;  // the framework's default mass of 1 kg
      body->GetMassData(&md);
      md.I *= 1 / md.mass;
      md.mass = 1;
      body->SetMassData(&md);
    }
    state.ResumeTiming();
    for (int s = 0; s < kSteps; ++s) world.Step(kStep, 8, 3);
    state.PauseTiming();
    benchmark::DoNotOptimize(world.GetContactCount());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BareBox2DStep)->Unit(benchmark::kMillisecond);

}  // namespace

SKEWERS_BENCHMARK_MAIN({"physics step, 200 bodies", "BM_FrameworkPhysicsStep", "BM_BareBox2DStep", 1.5,
                        "framework", "bare Box2D"});

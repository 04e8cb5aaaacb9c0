// What the trajectory preview costs the game in one physics step: syncing its copy to a food that
// hangs on a rope and stepping its one-body world ten times, placing a dot after each step, in the
// same run as the bare Box2D steps of that one-body world (one circle-sized box falling freely,
// ten steps of the same lengths). The preview must cost at most 1.5 times those ten bare steps;
// a second line, with no goal, sets it against one bare step of that world. Both are a few
// microseconds, a small share of a 20 ms physics step.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>

#include "BenchRatio.h"
#include "gameplay/Food.h"
#include "gameplay/PhysicTrajectoryMgr.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Transform.h"

namespace {

using namespace skewers;

constexpr float kFixedStep = 0.02f;

void BM_TrajectoryPreviewStep(benchmark::State& state) {
  Engine engine;
  Resources::SetAssetRoot(SKEWERS_ASSET_DIR);
  auto& mgr = GameObject::Create("PhysicTrajectoryMgr").AddComponent<PhysicTrajectoryMgr>();
  GameObject& anchor = GameObject::Create("Anchor");
  anchor.transform().SetPosition({0, 3});
  anchor.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Kinematic);
  GameObject& food = GameObject::Create("Food");
  food.SetTag(std::string(Food::kTag));
  food.transform().SetPosition({0, 2});
  food.AddComponent<Rigidbody2D>();
  food.AddComponent<PolygonCollider2D>().SetPoints({{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}});
  food.AddComponent<Food>().isCentered = true;
  anchor.AddComponent<DistanceJoint2D>().SetConnectedBody(food.GetComponent<Rigidbody2D>());
  engine.RunFrames(30);  // the preview is prepared, the food swings still
  mgr.ChangeTarget(food);
  for (auto _ : state) mgr.ShowTrajectory();
  benchmark::DoNotOptimize(mgr.markers[9]->transform().position());
  Resources::SetAssetRoot({});
}
BENCHMARK(BM_TrajectoryPreviewStep)->Unit(benchmark::kMicrosecond);

void BM_BareOneBodyWorldSteps(benchmark::State& state) {
  b2World world({0, -9.81f});
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = {0, 2};
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape shape;
  shape.SetAsBox(0.2f, 0.2f);
  body->CreateFixture(&shape, 1);
  for (auto _ : state) {
    body->SetTransform({0, 2}, 0);
    body->SetLinearVelocity({0, 0});
    body->SetAngularVelocity(0);
    body->SetAwake(true);
    for (int i = 0; i < 10; ++i) {
      const float speed = body->GetLinearVelocity().Length();
      world.Step(kFixedStep * 50 / std::max(10.0f, speed), 8, 3);
    }
    benchmark::DoNotOptimize(body->GetPosition());
  }
}
BENCHMARK(BM_BareOneBodyWorldSteps)->Unit(benchmark::kMicrosecond);

void BM_BareOneBodyWorldStep(benchmark::State& state) {
  b2World world({0, -9.81f});
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.position = {0, 2};
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape shape;
  shape.SetAsBox(0.2f, 0.2f);
  body->CreateFixture(&shape, 1);
  for (auto _ : state) {
    body->SetTransform({0, 2}, 0);
    body->SetLinearVelocity({0, 0});
    body->SetAwake(true);
    world.Step(kFixedStep, 8, 3);
    benchmark::DoNotOptimize(body->GetPosition());
  }
}
BENCHMARK(BM_BareOneBodyWorldStep)->Unit(benchmark::kMicrosecond);

}  // namespace

SKEWERS_BENCHMARK_MAIN({"trajectory preview per physics step", "BM_TrajectoryPreviewStep", "BM_BareOneBodyWorldSteps",
                        1.5, "preview", "ten bare steps of its one-body world"},
                       {"trajectory preview per physics step", "BM_TrajectoryPreviewStep", "BM_BareOneBodyWorldStep", 0,
                        "preview", "one bare step of its one-body world"});

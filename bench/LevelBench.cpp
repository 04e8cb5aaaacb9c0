// What a frame of play costs beyond the physics under it: a level with 3 open orders, 6 skewers
// holding three foods each and 20 free foods falling onto a floor, run through the whole frame
// (foods' rest tests and brakes, skewer tips, the level's statistics, cadence and timers, the
// matching pass of one landing per frame against every order and skewer), and, in the same
// run, a bare Box2D world stepping the same bodies the same number of fixed steps; both again
// with 100 free foods, where the game's frame must cost at most 1.5 times the bare step.
//
// One iteration is 30 frames (half a second of play, 25 fixed steps); placing the level and
// letting the pierced foods settle is not timed.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchDataDir.h"
#include "BenchRatio.h"
#include "core/AllEvent.h"
#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/flow/CommonMgr.h"
#include "data/ConfigMgr.h"
#include "data/DataMgr.h"
#include "data/Log.h"
#include "data/SaverMgr.h"
#include "gameplay/Food.h"
#include "gameplay/Level.h"
#include "gameplay/Spike.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"

namespace {

using namespace skewers;

constexpr int kSkewers = 6;
constexpr int kFoodsPerSkewer = 3;
constexpr int kFrames = 30;
constexpr int kSteps = 25;  // 30 frames of 1/60 s in fixed steps of 0.02 s
constexpr float kStep = 0.02f;

float SkewerX(int s) { return -3.0f + 1.2f * static_cast<float>(s); }
constexpr float kSkewerY = -2.0f;
/// Free foods start in a 5-wide grid to the right of the skewers, above their own floor.
b2Vec2 FreeStart(int i) { return {5.0f + 0.5f * static_cast<float>(i % 5), 0.5f + 0.5f * static_cast<float>(i / 5)}; }
const b2Vec2 kFloor{6, -4}, kFloorSize{4, 0.4f};


void BM_LevelFrame(benchmark::State& state) {
  skewers::bench::BenchDataDir data{"level"};
  Engine engine;
  Log::useLog = false;
  DelegateMgr* bus = Game::AddMgr<DelegateMgr>(false);
  Game::AddMgr<ConfigMgr>();
  Game::AddMgr<SaverMgr>(false);
  Game::AddMgr<DataMgr>();
  Game::AddMgr<CommonMgr>();
  Game::SetIsInited(true);
  auto skewer = Resources::Load<Template>("skewers/Skewer");
  auto food = Resources::Load<Template>("foods/Food");
  if (!skewer || !food) {
    state.SkipWithError("the skewer or food template is missing");
    return;
  }
  const int freeFoods = static_cast<int>(state.range(0));
  std::int64_t landings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GameObject& root = GameObject::Create("Level");
    std::vector<Spike*> spikes;
    for (int s = 0; s < kSkewers; ++s)
      spikes.push_back(
          Instantiate(*skewer, Vector3{SkewerX(s), kSkewerY, 0}, 0, &root.transform())->GetComponentInChildren<Spike>());
    GameObject& floor = GameObject::Create("Floor");
    floor.transform().SetParent(&root.transform(), false);
    floor.transform().SetPosition({kFloor.x, kFloor.y, 0});
    floor.AddComponent<BoxCollider2D>().SetSize({kFloorSize.x, kFloorSize.y});
    Level& level = root.AddComponent<Level>();
    level.Init(1);  // three untimed orders of the game's tables
    engine.RunFrames(1);
    level.AddNew();
    level.AddNew();
    std::vector<Food*> pierced;
    for (int s = 0; s < kSkewers; ++s)
      for (int k = 0; k < kFoodsPerSkewer; ++k)
        pierced.push_back(Instantiate(*food, Vector3{SkewerX(s) + 3, 6.0f + k, 0}, 0, &root.transform())
                              ->GetComponent<Food>());
    engine.RunFrames(1);
    for (std::size_t i = 0; i < pierced.size(); ++i) {
      Spike& spike = *spikes[i / kFoodsPerSkewer];
      const Vector3 tip = spike.transform().Find("Tip")->position();
      pierced[i]->orderType = 7;  // asked for by no order
      pierced[i]->transform().SetPosition({tip.x, tip.y - 0.45f * static_cast<float>(i % kFoodsPerSkewer), 0});
      pierced[i]->OnSpike(spike, {tip.x, tip.y - 0.45f * static_cast<float>(i % kFoodsPerSkewer)}, 1);
      spike.AddFood(*pierced[i]);
    }
    engine.RunFrames(90);  // the pierced foods slide down and stop
    for (int i = 0; i < freeFoods; ++i)
      Instantiate(*food, Vector3{FreeStart(i).x, FreeStart(i).y, 0}, 0, &root.transform());
    state.ResumeTiming();
    for (int f = 0; f < kFrames; ++f) {
      bus->FireAction(AllEvent::SpikeFood);  // the matching pass of one landing
      engine.RunFrame();
    }
    state.PauseTiming();
    landings += level.ana_oneSpikeCount + level.ana_twoSpikeCount + level.ana_threeSpikeCount;
    if (level.curOrderCfgArr.size() != 3 || level.completed != 0) state.SkipWithError("the orders are not as set up");
    Object::Destroy(&root);
    engine.RunFrames(1);
    state.ResumeTiming();
  }
  Log::useLog = true;
  state.counters["passes/iteration"] = static_cast<double>(landings) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelFrame)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

b2Body* Box(b2World& world, b2BodyType type, b2Vec2 at, b2Vec2 size) {
  b2BodyDef def;
  def.type = type;
  def.position = at;
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape shape;
  shape.SetAsBox(size.x * 0.5f, size.y * 0.5f);
  b2FixtureDef fd;
  fd.shape = &shape;
  fd.density = 1;
  fd.friction = 0.4f;
  body->CreateFixture(&fd);
  return body;
}

void BM_BareBox2DLevelStep(benchmark::State& state) {
  const int freeFoods = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    b2World world({0, -9.81f});
    Box(world, b2_staticBody, kFloor, kFloorSize);
    for (int s = 0; s < kSkewers; ++s) {
      const b2Vec2 at{SkewerX(s), kSkewerY};
      b2Body* shaft = Box(world, b2_kinematicBody, {at.x, at.y - 0.15f}, {0.1f, 2.7f});
      b2CircleShape tip;
      tip.m_radius = 0.35f;
      tip.m_p = {0, 1.65f};
      b2FixtureDef sensor;
      sensor.shape = &tip;
      sensor.isSensor = true;
      shaft->CreateFixture(&sensor);
      Box(world, b2_staticBody, {at.x, at.y - 1.6f}, {0.8f, 0.2f});
      for (int k = 0; k < kFoodsPerSkewer; ++k)  // pierced foods at rest are static bodies
        Box(world, b2_staticBody, {at.x, at.y - 1.3f + 0.4f * static_cast<float>(k)}, {0.4f, 0.4f});
    }
    for (int i = 0; i < freeFoods; ++i) Box(world, b2_dynamicBody, FreeStart(i), {0.4f, 0.4f});
    state.ResumeTiming();
    for (int s = 0; s < kSteps; ++s) world.Step(kStep, 8, 3);
    state.PauseTiming();
    benchmark::DoNotOptimize(world.GetContactCount());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BareBox2DLevelStep)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

SKEWERS_BENCHMARK_MAIN({"level frame, 6 skewers, 20 free foods", "BM_LevelFrame/20", "BM_BareBox2DLevelStep/20", 0,
                        "level", "bare Box2D"},
                       {"level frame, 6 skewers, 100 free foods", "BM_LevelFrame/100", "BM_BareBox2DLevelStep/100", 1.5,
                        "level", "bare Box2D"});

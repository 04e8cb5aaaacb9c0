// Shared pieces of the gameplay suites: a fresh engine on the virtual clock with the gameplay
// fixture assets (a skewer template, a food template, two small levels and a physics layer
// setting in which pierced foods pass through skewer shafts), the event bus registered, and
// helpers to place levels and drop foods.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/DelegateMgr.h"
#include "core/Game.h"
#include "core/IDelegate.h"
#include "core/flow/CommonMgr.h"
#include "gameplay/Food.h"
#include "gameplay/Spike.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "support/Harness.h"
#include "support/Require.h"

namespace skewers::testing {

/// Counts fires of one event key on the bus.
struct EventCounter : IDelegate {
  int heard = 0;
};

class GameplayTest : public EngineTest {
 protected:
  GameplayTest() {
    Resources::SetAssetRoot(std::string(SKEWERS_TEST_FIXTURES) + "/gameplay");
    bus = Game::AddMgr<DelegateMgr>(false);
    Game::SetIsInited(true);
    CommonMgr::timeScale = 1;
  }
  ~GameplayTest() override {
    CommonMgr::timeScale = 1;
    Resources::SetAssetRoot({});
  }

  /// Places the level template at `path`; stops the test when it cannot be built.
  GameObject& PlaceLevel(const std::string& path) {
    auto t = Require(Resources::Load<Template>(path), "the level template " + path);
    return *Require(Instantiate(*t), "an instance of " + path);
  }

  /// The skewer component of the first placed skewer of `level`.
  static Spike& SkewerOf(GameObject& level) {
    return *Require(level.GetComponentInChildren<Spike>(), "a skewer under " + level.name());
  }

  /// A food from the food template at world `position`, under `parent`.
  Food& SpawnFood(Vector2 position, Transform* parent) {
    auto t = Require(Resources::Load<Template>("foods/Food"), "the template foods/Food");
    GameObject* go = Require(Instantiate(*t, Vector3{position.x, position.y, 0}, 0, parent), "an instance of foods/Food");
    return *Require(go->GetComponent<Food>(), "the Food of foods/Food");
  }

  /// A food released 1 unit above the skewer's tip.
  Food& DropAboveTip(Spike& spike, Transform* parent) {
    const Vector3 tip = Require(spike.transform().Find("Tip"), "the skewer's Tip")->position();
    return SpawnFood({tip.x, tip.y + 1.0f}, parent);
  }

  /// Runs frames until `done` holds, at most `maxMs` of game time; true when it held.
  bool RunUntil(const std::function<bool()>& done, double maxMs = 5000) {
    for (double t = 0; t < maxMs; t += 10) {
      if (done()) return true;
      RunFor(10);
    }
    return done();
  }

  /// Subscribes a counter to the key-only event `key`.
  std::shared_ptr<EventCounter> Count(std::string_view key) {
    auto counter = std::make_shared<EventCounter>();
    bus->SubAcion(counter.get(), [c = counter.get()] { ++c->heard; }, key);
    counters.push_back(counter);
    return counter;
  }

  DelegateMgr* bus = nullptr;
  std::vector<std::shared_ptr<EventCounter>> counters;
};

}  // namespace skewers::testing

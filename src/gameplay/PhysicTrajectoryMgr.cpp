#include "gameplay/PhysicTrajectoryMgr.h"

#include <algorithm>

#include "core/Game.h"
#include "data/Log.h"
#include "gameplay/Food.h"
#include "gameplay/FoodMgr.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/FreeFlight2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsScene2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "platform/tasks/Time.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(PhysicTrajectoryMgr);

namespace {

/// Makes `scene` the active one for its lifetime, then makes the one active before active again.
class ActiveSceneScope {
 public:
  explicit ActiveSceneScope(Scene& scene) : engine_(Engine::Get()), before_(&engine_.ActiveScene()) {
    engine_.SetActiveScene(scene);
  }
  ~ActiveSceneScope() { engine_.SetActiveScene(*before_); }
  ActiveSceneScope(const ActiveSceneScope&) = delete;
  ActiveSceneScope& operator=(const ActiveSceneScope&) = delete;

 private:
  Engine& engine_;
  Scene* before_;
};

/// Leaves only the physics of a copy: its renderers, animators and game behaviours would show
/// it, fade it or make it heard.
void KeepOnlyPhysics(GameObject& root) {
  root.VisitTree(true, [](const GameObject& go) {
    for (auto& c : go.components())
      if (!dynamic_cast<Transform*>(c.get()) && !dynamic_cast<Rigidbody2D*>(c.get()) &&
          !dynamic_cast<Collider2D*>(c.get()))
        c->SetEnabled(false);
    return true;
  });
}

}  // namespace

void PhysicTrajectoryMgr::Reflect(Reflector& r) {
  MonoSingleton<PhysicTrajectoryMgr>::Reflect(r);
  r.Asset("marker", marker, "Template");
  r.Field("target", target);
}

void PhysicTrajectoryMgr::Start() {
  // The game's world is stepped by the game (or the engine); the preview only ever steps its own,
  // and leaves the engine's automatic stepping as the game set it.
  foodMgr_ = Game::GetMgr<FoodMgr>();
  mainScene_ = &Engine::Get().ActiveScene();
  PreparePhysicsScene();
}

void PhysicTrajectoryMgr::FixedUpdate() { ShowTrajectory(); }

void PhysicTrajectoryMgr::PreparePhysicsScene() {
  if (physicsScene_) return;
  Engine& engine = Engine::Get();
  physicsScene_ = &engine.CreateScene(kSceneName);
  world_ = &Physics2D::CreateLocalPhysics(*physicsScene_);
  ActiveSceneScope scope(*physicsScene_);
  auto dot = Resources::Load<Template>(marker);
  if (!dot) {
    Log::Error("PhysicTrajectoryMgr: the marker template \"" + marker + "\" could not be loaded; no dots are shown");
    return;
  }
  // The dots show once they are placed: none stands at the origin before the first food.
  for (Ref<GameObject>& m : markers) {
    m = Instantiate(*dot);
    if (m) m->SetActive(false);
  }
}

void PhysicTrajectoryMgr::HideMarkers() {
  for (Ref<GameObject>& m : markers)
    if (GameObject* dot = m.Get()) dot->SetActive(false);
}

void PhysicTrajectoryMgr::SyncCopy(Rigidbody2D& body) {
  isOk = true;
  if (!targetCopy) {
    ActiveSceneScope scope(*physicsScene_);
    GameObject* copy = Instantiate(body.gameObject());
    if (!copy) return;
    copy->SetName(kCopyName);
    KeepOnlyPhysics(*copy);
    targetCopy = copy->GetComponent<Rigidbody2D>();
    if (!targetCopy) return;
  }
  Rigidbody2D& c = *targetCopy.Get();
  c.SetPosition(body.position());
  c.SetVelocity(body.velocity());
  c.SetAngularVelocity(body.angularVelocity());
}

void PhysicTrajectoryMgr::ShowTrajectory() {
  if (!physicsScene_) return;
  if (FoodMgr* foods = foodMgr_.Get()) {
    // No level, no preview: the dots of the last level do not stay over the menu.
    if (!foods->Curlevel()) {
      HideMarkers();
      isOk = false;
      return;
    }
    Food* food = foods->curFood.Get();
    if (!food) return;  // thrown, the next one not yet spawned: the dots stay
    target = food->rb ? food->rb : Ref<Rigidbody2D>(food->gameObject().GetComponent<Rigidbody2D>());
  }
  Rigidbody2D* body = target.Get();
  if (!body) {
    isOk = false;
    return;
  }
  SyncCopy(*body);
  CreateMarkers();
}

void PhysicTrajectoryMgr::ChangeTarget(GameObject& go) {
  if (!physicsScene_) PreparePhysicsScene();
  target = go.GetComponent<Rigidbody2D>();
  if (Rigidbody2D* body = target.Get()) SyncCopy(*body);
  else isOk = false;
}

void PhysicTrajectoryMgr::CreateMarkers() {
  Rigidbody2D* copy = targetCopy.Get();
  if (!copy || !world_) return;
  const float reach = Time::fixedDeltaTime() * 50;
  // The copy flies alone in its world: its steps are the free flight's, to the bit where the
  // world's own steps would put it. It is left with the motion of the last one (its turn carries
  // on to the next preview, which teleports it to the target first).
  // Where a step cannot be the flight's, the world takes it, after taking again the steps the
  // flight could not hand over exactly.
  std::array<float, simulateCount> seconds{};
  int taken = 0;
  bool free = flight_.Begin(*copy);
  for (Ref<GameObject>& m : markers) {
    const float dt = reach / std::max(10.0f, (free ? flight_.velocity() : copy->velocity()).Length());
    Vector2 p;
    if (free && flight_.Step(dt)) {
      seconds[static_cast<std::size_t>(taken++)] = dt;
      p = flight_.position();
    } else {
      if (free)
        for (int k = taken - flight_.End(); k < taken; ++k) world_->Simulate(seconds[static_cast<std::size_t>(k)]);
      free = false;
      world_->Simulate(dt);
      p = copy->position();
    }
    ++stepsTaken_;
    if (GameObject* dot = m.Get()) {
      dot->transform().SetPosition({p.x, p.y, dot->transform().position().z});
      if (!dot->activeSelf()) dot->SetActive(true);
    }
  }
  if (free) flight_.Leave();
}

void PhysicTrajectoryMgr::ClearMarkers() {
  for (Ref<GameObject>& m : markers) {
    if (GameObject* dot = m.Get()) Destroy(dot);
    m = nullptr;
  }
}

}  // namespace skewers

// The copy plays only what changes where a food lands. Sounds, particles, haptics and the
// marks the game leaves on its own food are not copied; the marks that matter (a booster or an
// enlarger acts once in a food's life, a portal does not take a food again for 0.25 s) are kept
// by the flight itself. The copy's rules follow the elements' components: when one of them
// changes what it does to a food, change the rule here with it.
//
// A paired portal's side test: d is the end's direction and v the food's velocity;
// c = d.x·v.y − d.y·v.x. The end takes the food only when c ≤ 0; 400 ms later it leaves the
// other end along that end's direction turned a quarter counter-clockwise (at rest for c = 0).
#include "autoplay/ReleaseSim.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/flow/CommonMgr.h"
#include "gameplay/DiedArea.h"
#include "gameplay/Food.h"
#include "gameplay/FoodJoint.h"
#include "gameplay/FoodJointRadius.h"
#include "gameplay/Level.h"
#include "gameplay/LevelEle_DoublePortal.h"
#include "gameplay/LevelEle_Portal.h"
#include "gameplay/LevelEle_PortalHelper.h"
#include "gameplay/LevelEle_Scaler.h"
#include "gameplay/LevelEle_ScalerHelper.h"
#include "gameplay/LevelEle_SpeedUp.h"
#include "gameplay/LevelEle_SpeedUpHelper.h"
#include "gameplay/LevelEle_Trash.h"
#include "gameplay/Spike.h"
#include "gameplay/SpikeHelper.h"
#include "platform/physics/AreaEffector2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CapsuleCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsScene2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/tasks/Time.h"

namespace skewers {

/// Hears the food copy's contacts and hands them to its world.
class SimFoodProbe final : public Component {
  SKEWERS_TYPE(SimFoodProbe, Component, "Skewers.Autoplay.SimFoodProbe")

 public:
  ReleaseSim* sim = nullptr;
  void OnTriggerEnter2D(Collider2D& other) override {
    if (sim) sim->OnEnter(other.gameObject());
  }
  void OnTriggerExit2D(Collider2D& other) override {
    if (sim) sim->OnExit(other.gameObject());
  }
};

namespace {

constexpr const char* kSceneName = "autoplaySim";
/// How long a portal's mark lasts (game seconds).
constexpr float kPortalMarkSeconds = LevelEle_PortalHelper::kLifeSeconds;
/// How long a paired portal hides a food (seconds).
constexpr float kPortalHideSeconds =
    static_cast<float>(LevelEle_DoublePortal::kFirstHideMs + LevelEle_DoublePortal::kSecondHideMs) / 1000.0f;
/// A food this far from the level's centre has left every level's view (units).
constexpr float kOutOfPlay = 20;

template <class T>
T* OnObjectOrBody(const Collider2D& c) {
  if (T* t = c.gameObject().GetComponent<T>()) return t;
  if (const Rigidbody2D* body = c.attachedRigidbody())
    if (T* t = body->gameObject().GetComponent<T>()) return t;
  return nullptr;
}

bool Near(Vector3 a, Vector3 b) { return (a - b).Length() < 1e-4f; }

float Degrees(Vector2 d) { return std::atan2(d.y, d.x) * 180.0f / std::numbers::pi_v<float>; }

/// The lowest point of a collider of the release world, or a little below it (units): every
/// shape is taken at its object's placement (the copies have no parent).
float LowestPoint(const Collider2D& c) {
  const Transform& t = c.transform();
  const Vector3 scale = t.localScale();
  const float most = std::max(std::fabs(scale.x), std::fabs(scale.y));
  const Vector2 o = c.offset();
  auto low = [&](Vector2 local) { return t.TransformPoint({local.x, local.y, 0}).y; };
  if (const auto* polygon = dynamic_cast<const PolygonCollider2D*>(&c)) {
    float lowest = std::numeric_limits<float>::infinity();
    for (const std::vector<Vector2>& path : polygon->paths())
      for (Vector2 p : path) lowest = std::min(lowest, low(p + o));
    return lowest;
  }
  if (const auto* box = dynamic_cast<const BoxCollider2D*>(&c)) {
    const Vector2 h = box->size() * 0.5f;
    return std::min({low(o + Vector2{-h.x, -h.y}), low(o + Vector2{h.x, -h.y}), low(o + Vector2{-h.x, h.y}),
                     low(o + Vector2{h.x, h.y})});
  }
  // A circle, or a capsule: within the circle round its centre through its farthest end.
  float radius = 0;
  if (const auto* circle = dynamic_cast<const CircleCollider2D*>(&c)) radius = circle->radius();
  else if (const auto* capsule = dynamic_cast<const CapsuleCollider2D*>(&c))
    radius = std::max(capsule->size().x, capsule->size().y) * 0.5f;
  return low(o) - radius * most;
}

}  // namespace

FoodMotion FoodMotion::Of(const Food& food) {
  FoodMotion m;
  const Rigidbody2D* body = food.rb.Get() ? food.rb.Get() : food.gameObject().GetComponent<Rigidbody2D>();
  if (body) {
    m.position = body->position();
    m.rotation = body->rotation();
    m.velocity = body->velocity();
    m.angularVelocity = body->angularVelocity();
  } else {
    const Vector3 p = food.transform().position();
    m.position = {p.x, p.y};
    m.rotation = food.transform().rotation();
  }
  m.scale = food.transform().lossyScale();
  m.boosted = food.gameObject().GetComponent<LevelEle_SpeedUpHelper>() != nullptr;
  m.enlarged = food.gameObject().GetComponent<LevelEle_ScalerHelper>() != nullptr;
  return m;
}

ReleaseSim::~ReleaseSim() {
  Engine* engine = Engine::Current();
  if (!engine || engine != engine_ || !scene_) return;
  const std::vector<Scene*> loaded = engine->LoadedScenes();
  if (std::find(loaded.begin(), loaded.end(), scene_) != loaded.end()) engine->UnloadScene(*scene_);
}

float ReleaseSim::StepSeconds() {
  const float step = Time::fixedDeltaTime();
  return Physics2D::autoSimulation() ? step : step * CommonMgr::physicalScale;
}

void ReleaseSim::EnsureWorld() {
  Engine& engine = Engine::Get();
  if (scene_ && engine_ == &engine) {
    const std::vector<Scene*> loaded = engine.LoadedScenes();
    if (std::find(loaded.begin(), loaded.end(), scene_) != loaded.end()) return;
  }
  engine_ = &engine;
  scene_ = &engine.CreateScene(kSceneName);
  world_ = &Physics2D::CreateLocalPhysics(*scene_);
  copies_.clear();
  objects_.clear();
  roles_.clear();
  food_.Reset();
  foodCopies_.clear();
}

void ReleaseSim::Clear() {
  SetObstacles({});
  for (Ref<GameObject>& go : objects_)
    if (GameObject* g = go.Get()) Object::DestroyImmediate(g);
  objects_.clear();
  copies_.clear();
  roles_.clear();
  doublePortals_.clear();
  catchRopes_.clear();
  level_.Reset();
  catchFloor_ = 0;
  hasCatch_ = false;
  levelKeepsEnergy_ = true;
}

bool ReleaseSim::IsCopyOf(const Level& level) const {
  if (level_.Get() != &level || !scene_ || engine_ != Engine::Current()) return false;
  for (const Copy& c : copies_) {
    const Collider2D* original = c.original.Get();
    if (!original || !original->enabled() || !original->gameObject().activeInHierarchy()) return false;
    const Transform& t = original->transform();
    if (!Near(t.position(), c.position) || std::fabs(t.rotation() - c.rotation) > 1e-3f ||
        !Near(t.lossyScale(), c.scale))
      return false;
  }
  return true;
}

void ReleaseSim::Build(Level& level) {
  EnsureWorld();
  Clear();
  level_ = level;
  // The paired portals first, so that each end can name the other.
  std::vector<const LevelEle_DoublePortal*>& ends = doubleEnds_;
  ends.clear();
  for (LevelEle_DoublePortal* p : level.gameObject().GetComponentsInChildren<LevelEle_DoublePortal>(false)) {
    ends.push_back(p);
    Role r;
    r.kind = Role::Kind::DoublePortal;
    const Vector3 at = p->transform().position();
    r.position = {at.x, at.y};
    if (p->direction) r.direction = p->dir();
    doublePortals_.push_back(r);
  }
  for (std::size_t i = 0; i < ends.size(); ++i) {
    const auto other = std::find(ends.begin(), ends.end(), ends[i]->targetPlace.Get());
    doublePortals_[i].index = other == ends.end() ? -1 : static_cast<int>(other - ends.begin());
  }
  for (Collider2D* c : level.gameObject().GetComponentsInChildren<Collider2D>(false)) {
    if (!c->enabled() || c->IsDestroyPending()) continue;
    // Foods (hanging, flying or pierced) and anything else that moves are not level geometry.
    if (c->gameObject().GetComponentInParent<Food>()) continue;
    if (const Rigidbody2D* body = c->attachedRigidbody(); body && body->bodyType() == RigidbodyType2D::Dynamic) continue;
    CopyCollider(level, *c);
  }
  doubleEnds_.clear();
}

void ReleaseSim::CopyCollider(Level& level, Collider2D& original) {
  GameObject& go = GameObject::Create(original.gameObject().name(), scene_);
  go.SetActive(false);
  const Transform& from = original.transform();
  go.transform().SetPosition(from.position());
  go.transform().SetRotation(from.rotation());
  go.transform().SetLocalScale(from.lossyScale());
  go.SetLayer(original.gameObject().layer());

  Collider2D* copy = nullptr;
  if (const auto* box = dynamic_cast<const BoxCollider2D*>(&original)) {
    auto& c = go.AddComponent<BoxCollider2D>();
    c.SetSize(box->size());
    copy = &c;
  } else if (const auto* circle = dynamic_cast<const CircleCollider2D*>(&original)) {
    auto& c = go.AddComponent<CircleCollider2D>();
    c.SetRadius(circle->radius());
    copy = &c;
  } else if (const auto* capsule = dynamic_cast<const CapsuleCollider2D*>(&original)) {
    auto& c = go.AddComponent<CapsuleCollider2D>();
    c.SetSize(capsule->size());
    c.SetDirection(capsule->direction());
    copy = &c;
  } else if (const auto* polygon = dynamic_cast<const PolygonCollider2D*>(&original)) {
    auto& c = go.AddComponent<PolygonCollider2D>();
    c.SetPaths(polygon->paths());
    copy = &c;
  }
  if (!copy) {
    Object::DestroyImmediate(&go);
    return;
  }
  copy->SetOffset(original.offset());
  copy->SetIsTrigger(original.isTrigger());
  copy->SetFriction(original.friction());
  copy->SetBounciness(original.bounciness());
  copy->SetDensity(original.density());

  if (const AreaEffector2D* push = original.gameObject().GetComponent<AreaEffector2D>(); push && original.isTrigger()) {
    auto& e = go.AddComponent<AreaEffector2D>();
    e.useGlobalAngle = true;
    e.forceAngle = Degrees(push->ForceDirection());
    e.forceMagnitude = push->forceMagnitude;
    e.drag = push->drag;
    e.angularDrag = push->angularDrag;
    e.colliderMask = push->colliderMask;
    e.SetEnabled(push->enabled());
  }

  Role role;
  if (const SpikeHelper* tip = OnObjectOrBody<SpikeHelper>(original)) {
    role.kind = Role::Kind::Tip;
    for (std::size_t i = 0; i < level.spikeList.size(); ++i)
      if (level.spikeList[i].Get() == tip->spike.Get()) role.index = static_cast<int>(i);
    if (role.index < 0) role.kind = Role::Kind::Solid;  // a tip of no skewer of the level catches nothing
  } else if (OnObjectOrBody<DiedArea>(original)) {
    role.kind = Role::Kind::Removal;
  } else if (OnObjectOrBody<LevelEle_Trash>(original)) {
    role.kind = Role::Kind::Trash;
  } else if (const auto* booster = OnObjectOrBody<LevelEle_SpeedUp>(original)) {
    role.kind = Role::Kind::Booster;
    role.factor = booster->speedupMore;
  } else if (const auto* enlarger = OnObjectOrBody<LevelEle_Scaler>(original)) {
    role.kind = Role::Kind::Enlarger;
    role.factor = enlarger->scalerMore;
  } else if (const auto* portal = OnObjectOrBody<LevelEle_Portal>(original)) {
    if (const Transform* exit = portal->targetPlace.Get()) {
      role.kind = Role::Kind::Portal;
      const Vector3 to = exit->position();
      role.target = {to.x, to.y};
    }
  } else if (const auto* pair = OnObjectOrBody<LevelEle_DoublePortal>(original)) {
    const auto end = std::find(doubleEnds_.begin(), doubleEnds_.end(), pair);
    if (end != doubleEnds_.end()) {
      role.kind = Role::Kind::DoublePortal;
      role.index = static_cast<int>(end - doubleEnds_.begin());
    }
  } else if (const auto* ring = OnObjectOrBody<FoodJointRadius>(original)) {
    for (std::size_t i = 0; i < level.foodJointList.size(); ++i)
      if (level.foodJointList[i].Get() == ring->foodJoint.Get()) role.index = static_cast<int>(i);
    if (role.index >= 0) role.kind = Role::Kind::Catch;
  }
  // Only triggers act by their role; a solid element (a bumper) just bounces.
  if (!original.isTrigger()) role.kind = Role::Kind::Solid;
  if (role.kind == Role::Kind::Catch) catchRopes_.push_back(role.index);
  roles_[&go] = role;
  go.SetActive(true);
  Reach(*copy, role);
  objects_.emplace_back(go);
  copies_.push_back({Ref<Collider2D>(original), from.position(), from.rotation(), from.lossyScale()});
}

ReleaseSim::Obstacle ReleaseSim::Obstacle::Of(const Food& food) {
  const Transform& t = food.transform();
  return {Ref<Food>(const_cast<Food&>(food)), t.position(), t.rotation(), t.lossyScale()};
}

bool ReleaseSim::Obstacle::operator==(const Obstacle& o) const {
  return food.Get() == o.food.Get() && position == o.position && rotation == o.rotation && scale == o.scale;
}

void ReleaseSim::SetObstacles(const std::vector<Obstacle>& foods) {
  // The same foods where they were: the copies in the world are still theirs.
  const bool standing =
      std::all_of(obstacles_.begin(), obstacles_.end(), [](const Ref<GameObject>& go) { return go.Get() != nullptr; });
  if (standing && foods == obstacleFoods_) return;
  for (Ref<GameObject>& go : obstacles_)
    if (GameObject* g = go.Get()) Object::DestroyImmediate(g);
  obstacles_.clear();
  obstacleFoods_ = foods;
  obstaclesKeepEnergy_ = true;
  if (foods.empty()) return;
  EnsureWorld();
  for (const Obstacle& o : foods) {
    const Food* food = o.food.Get();
    if (!food) continue;
    const PolygonCollider2D* shape = food->col.Get() ? food->col.Get() : food->gameObject().GetComponent<PolygonCollider2D>();
    if (!shape) continue;
    GameObject& go = GameObject::Create("hanging food", scene_);
    go.SetActive(false);
    go.transform().SetPosition(o.position);
    go.transform().SetRotation(o.rotation);
    go.transform().SetLocalScale(o.scale);
    go.SetLayer(food->gameObject().layer());
    auto& c = go.AddComponent<PolygonCollider2D>();
    c.SetPaths(shape->paths());
    c.SetOffset(shape->offset());
    c.SetFriction(shape->friction());
    c.SetBounciness(shape->bounciness());
    obstaclesKeepEnergy_ = obstaclesKeepEnergy_ && shape->bounciness() <= 1;
    roles_[&go] = Role{};
    go.SetActive(true);
    obstacles_.emplace_back(go);
  }
}

void ReleaseSim::Place(const Food& food, const FoodMotion& from, const FoodJoint* rope) {
  EnsureWorld();
  placing_ = true;
  // One copy per food type, so that the shape of a type is cut into convex pieces once, not at
  // every change of the food flown; only one of them is ever on.
  if (GameObject* last = food_.Get()) {
    // Put away at rest: its body is made again at rest when it is switched back on, so its
    // pieces go in without working out its mass at each one (its motion is set after).
    if (Rigidbody2D* body = body_.Get()) {
      body->SetVelocity({});
      body->SetAngularVelocity(0);
    }
    last->SetActive(false);  // ends every contact of the last flight unheard
  }
  FoodCopy& kind = foodCopies_[food.orderType];
  if (!kind.go) {
    GameObject& go = GameObject::Create("food copy", scene_);
    go.SetActive(false);
    kind.body = go.AddComponent<Rigidbody2D>();
    kind.shape = go.AddComponent<PolygonCollider2D>();
    kind.rope = go.AddComponent<DistanceJoint2D>();
    go.AddComponent<SimFoodProbe>().sim = this;
    kind.go = go;
    kind.radius = -1;
  }
  food_ = kind.go;
  body_ = kind.body;
  shape_ = kind.shape;
  rope_ = kind.rope;
  GameObject& go = *food_.Get();

  const Rigidbody2D* realBody = food.rb.Get() ? food.rb.Get() : food.gameObject().GetComponent<Rigidbody2D>();
  const PolygonCollider2D* realShape = food.col.Get() ? food.col.Get() : food.gameObject().GetComponent<PolygonCollider2D>();
  Rigidbody2D& body = *body_.Get();
  body.SetBodyType(RigidbodyType2D::Dynamic);
  body.SetSimulated(true);
  if (realBody) {
    body.SetUseAutoMass(realBody->useAutoMass());
    if (!realBody->useAutoMass() && realBody->mass() > 0) body.SetMass(realBody->mass());
    body.SetGravityScale(realBody->gravityScale());
    body.SetDrag(realBody->drag());
    body.SetAngularDrag(realBody->angularDrag());
    body.SetFreezeRotation(realBody->freezeRotation());
  }
  PolygonCollider2D& shape = *shape_.Get();
  if (realShape && kind.radius < 0) {
    shape.SetPaths(realShape->paths());
    shape.SetOffset(realShape->offset());
    kind.radius = 0;
    for (const std::vector<Vector2>& path : realShape->paths())
      for (Vector2 p : path) kind.radius = std::max(kind.radius, (p + realShape->offset()).Length());
  }
  foodRadius_ = std::max(kind.radius, 0.0f);
  if (realShape) {
    shape.SetFriction(realShape->friction());
    shape.SetBounciness(realShape->bounciness());
    shape.SetDensity(realShape->density());
  }
  foodKeepsEnergy_ = !realShape || realShape->bounciness() <= 1;
  go.SetLayer(food.gameObject().layer());
  go.transform().SetPosition({from.position.x, from.position.y, 0});
  go.transform().SetRotation(from.rotation);
  go.transform().SetLocalScale(from.scale);

  DistanceJoint2D& joint = *rope_.Get();
  const DistanceJoint2D* realRope = rope ? rope->fJoint.Get() : nullptr;
  if (realRope) {
    const Vector3 a = realRope->transform().TransformPoint({realRope->anchor().x, realRope->anchor().y, 0});
    joint.SetConnectedBody(nullptr);
    joint.SetAnchor(realRope->connectedAnchor());
    joint.SetConnectedAnchor({a.x, a.y});
    joint.SetDistance(realRope->distance());
    joint.SetMaxDistanceOnly(realRope->maxDistanceOnly());
    joint.SetEnabled(true);
  } else {
    joint.SetEnabled(false);
  }
  go.SetActive(true);
  body.SetPosition(from.position);
  body.SetRotation(from.rotation);
  body.SetVelocity(from.velocity);
  body.SetAngularVelocity(from.angularVelocity);

  hanging_ = realRope != nullptr;
  boosted_ = from.boosted;
  enlarged_ = from.enlarged;
  landed_ = from.gone;
  landing_ = {};
  time_ = 0;
  markedUntil_ = -1;
  markedPair_ = -1;
  hiddenSteps_ = 0;
  inside_.clear();
  startsInside_ = from.inside;
  placing_ = false;
}

bool ReleaseSim::Step() {
  GameObject* go = food_.Get();
  if (!go || !world_) return false;
  const float dt = step_;
  if (!(dt > 0)) return false;
  if (hiddenSteps_ > 0) {
    // Inside a paired portal: the food is away; it comes out when the wait is over.
    if (--hiddenSteps_ == 0) {
      go->SetActive(true);
      if (Rigidbody2D* body = body_.Get()) body->SetVelocity(emergeVelocity_);
      markedUntil_ = time_ + kPortalMarkSeconds;
    }
  }
  world_->Simulate(dt);
  time_ += dt;
  ++stepsRun_;
  return true;
}

std::vector<FoodMotion> ReleaseSim::Swing(const Food& food, const FoodJoint& rope, const FoodMotion& from, int steps,
                                          float stepSeconds) {
  std::vector<FoodMotion> out;
  out.reserve(static_cast<std::size_t>(std::max(steps, 0)));
  step_ = stepSeconds;
  Place(food, from, &rope);
  emptyRopes_ = nullptr;
  for (int k = 0; k < steps; ++k) {
    if (!Step()) break;
    const Rigidbody2D* body = body_.Get();
    if (!body) break;
    FoodMotion m;
    m.position = body->position();
    m.rotation = body->rotation();
    m.velocity = body->velocity();
    m.angularVelocity = body->angularVelocity();
    m.scale = food_->transform().localScale();
    m.boosted = boosted_;
    m.enlarged = enlarged_;
    m.gone = landed_;
    m.inside = inside_;
    out.push_back(m);
  }
  return out;
}

Landing ReleaseSim::Fly(const Food& food, const FoodMotion& from, const std::vector<bool>& emptyRopes,
                        float stepSeconds) {
  step_ = stepSeconds;
  Place(food, from, nullptr);
  if (from.gone) return {};
  emptyRopes_ = &emptyRopes;
  float slowFor = 0;
  while (!landed_ && time_ < kMaxFlightSeconds) {
    if (!Step()) break;
    if (landed_ || hiddenSteps_ > 0) continue;
    const Rigidbody2D* body = body_.Get();
    if (!body) break;
    const Vector2 p = body->position();
    if (std::fabs(p.x) > kOutOfPlay || std::fabs(p.y) > kOutOfPlay) break;
    slowFor = body->velocity().Length() < kRestSpeed ? slowFor + step_ : 0;
    if (slowFor >= kRestSeconds || OutOfReach(*body)) break;
  }
  emptyRopes_ = nullptr;
  Landing out = landed_ ? landing_ : Landing{};
  out.seconds = time_;
  return out;
}

bool ReleaseSim::CanCatch(const std::vector<bool>& emptyRopes) const {
  return std::any_of(catchRopes_.begin(), catchRopes_.end(), [&](int rope) {
    return rope >= 0 && static_cast<std::size_t>(rope) < emptyRopes.size() && emptyRopes[static_cast<std::size_t>(rope)];
  });
}

void ReleaseSim::Reach(const Collider2D& copy, const Role& role) {
  if (!copy.isTrigger()) {
    levelKeepsEnergy_ = levelKeepsEnergy_ && copy.bounciness() <= 1;
    return;
  }
  // A removal area only ends a flight as lost, which is what the reach test tells.
  if (role.kind == Role::Kind::Removal || role.kind == Role::Kind::Trash) return;
  const float low = LowestPoint(copy);
  catchFloor_ = hasCatch_ ? std::min(catchFloor_, low) : low;
  hasCatch_ = true;
}

bool ReleaseSim::OutOfReach(const Rigidbody2D& body) const {
  // A food that can gain energy (a bounce above 1, a negative drag), or whose fall is not
  // straight down, is followed to the end.
  if (followWholeFlights || !levelKeepsEnergy_ || !obstaclesKeepEnergy_ || !foodKeepsEnergy_ || hiddenSteps_ > 0)
    return false;
  if (body.drag() < 0 || body.angularDrag() < 0) return false;
  const Vector2 g = Physics2D::gravity() * body.gravityScale();
  if (g.x != 0 || !(g.y < 0)) return false;
  if (!hasCatch_) return true;
  const GameObject* go = food_.Get();
  if (!go) return false;
  // The centre of mass lies within r of the origin, every point of the food within 2r of it,
  // and the food's turning holds at most m(2r)²ω²/2 of energy. All of it spent on rising,
  // the centre rises (v² + (2rω)²) / 2g at most.
  const Vector3 s = go->transform().localScale();
  const float r = foodRadius_ * std::max(std::fabs(s.x), std::fabs(s.y));
  const Vector2 v = body.velocity();
  const float spin = 2 * r * body.angularVelocity() * std::numbers::pi_v<float> / 180.0f;
  const float rise = (v.x * v.x + v.y * v.y + spin * spin) / (2 * -g.y);
  const float top = body.position().y + 3 * r + rise;
  return std::isfinite(top) && top + kReachMargin < catchFloor_;
}

void ReleaseSim::OnEnter(const GameObject& other) {
  if (placing_ || landed_) return;
  if (hanging_) {
    inside_.push_back(&other);
  } else if (const auto was = std::find(startsInside_.begin(), startsInside_.end(), &other); was != startsInside_.end()) {
    // The copy is placed afresh at the release, so the triggers the food hung in report an enter
    // in the first step; the food in the game entered them long before, while it hung.
    startsInside_.erase(was);
    if (time_ <= step_ * 1.5f) return;
  }
  const auto it = roles_.find(&other);
  if (it == roles_.end()) return;
  const Role& role = it->second;
  Rigidbody2D* body = body_.Get();
  GameObject* go = food_.Get();
  if (!body || !go) return;
  switch (role.kind) {
    case Role::Kind::Tip:
      if (hanging_) return;
      landed_ = true;
      landing_ = {Landing::Kind::Skewer, role.index, 0};
      return;
    case Role::Kind::Removal:
      landed_ = true;  // hanging or free
      landing_ = {};
      return;
    case Role::Kind::Trash:
      if (hanging_) return;
      landed_ = true;
      landing_ = {};
      return;
    case Role::Kind::Booster:
      if (boosted_) return;
      boosted_ = true;
      if (!hanging_) body->SetVelocity(body->velocity() * role.factor);
      return;
    case Role::Kind::Enlarger:
      if (enlarged_) return;
      enlarged_ = true;
      if (!hanging_) go->transform().SetLocalScale(go->transform().localScale() * role.factor);
      return;
    case Role::Kind::DoublePortal: {
      const int self = role.index;
      if (self < 0 || static_cast<std::size_t>(self) >= doublePortals_.size()) return;
      const int partner = doublePortals_[static_cast<std::size_t>(self)].index;
      if (time_ < markedUntil_ && (markedPair_ == self || markedPair_ == partner)) return;
      markedUntil_ = time_ + kPortalMarkSeconds;
      markedPair_ = self;
      if (hanging_ || partner < 0) return;
      const Role& end = doublePortals_[static_cast<std::size_t>(self)];
      const Vector2 v = body->velocity();
      const float c = end.direction.x * v.y - end.direction.y * v.x;
      if (c > 0) return;
      const Role& out = doublePortals_[static_cast<std::size_t>(partner)];
      emergeVelocity_ = c < 0 ? Vector2{-out.direction.y, out.direction.x} * v.Length() : Vector2{};
      // The marks name both ends; the one-way portals wait for it too.
      markedPair_ = self;
      go->SetActive(false);
      go->transform().SetPosition({out.position.x, out.position.y, 0});
      hiddenSteps_ = std::max(1, static_cast<int>(std::lround(kPortalHideSeconds / step_)));
      markedUntil_ = time_ + kPortalHideSeconds + kPortalMarkSeconds;
      return;
    }
    default:
      return;
  }
}

void ReleaseSim::OnExit(const GameObject& other) {
  if (placing_ || landed_ || hiddenSteps_ > 0) return;
  if (hanging_)
    if (const auto at = std::find(inside_.begin(), inside_.end(), &other); at != inside_.end()) inside_.erase(at);
  const auto it = roles_.find(&other);
  if (it == roles_.end()) return;
  const Role& role = it->second;
  GameObject* go = food_.Get();
  if (!go || !go->activeInHierarchy()) return;
  switch (role.kind) {
    case Role::Kind::Portal:
      if (time_ < markedUntil_) return;
      markedUntil_ = time_ + kPortalMarkSeconds;
      markedPair_ = -1;
      if (hanging_) return;
      go->transform().SetPosition({role.target.x, role.target.y, go->transform().position().z});
      return;
    case Role::Kind::Catch:
      if (hanging_ || !emptyRopes_ || role.index < 0 || static_cast<std::size_t>(role.index) >= emptyRopes_->size() ||
          !(*emptyRopes_)[static_cast<std::size_t>(role.index)])
        return;
      landed_ = true;
      landing_ = {Landing::Kind::Caught, role.index, 0};
      return;
    default:
      return;
  }
}

}  // namespace skewers

// PhysicsScene2D: one Box2D world and everything that lives in it — bodies, static colliders,
// joints — with the contacts it reports.
//
// A step (Simulate) runs in four parts, so that game code never meets a locked world:
//   1. sync in: transforms moved since the last step move their bodies; changed scales,
//      layers and re-parented colliders rebuild their shapes; broken joints are remade;
//   2. the Box2D step (8 velocity and 3 position iterations), which only collects contacts;
//   3. sync out: every awake moving body writes its placement to its transform;
//   4. dispatch: enter and exit hooks in the order Box2D reported them, then one stay hook per
//      pair that was touching before this step and still is.
// A contact hook may destroy, disable or move anything: destruction is deferred, and a pair
// that stops touching because a hook disabled a collider reports its exit right away (the
// collider still exists then). Simulate from inside a hook is refused.
//
// Ownership: the engine owns every world (the default one through the persistent scene, a
// local one through its scene); a world owns its Box2D objects. Components register
// themselves; a world freed before them (its scene unloaded) leaves them without a body.
//
// Queries (Raycast, OverlapPoint, OverlapCircle) look at the world as of its last step, with
// bodies teleported since (Rigidbody2D::SetPosition) where they were put and new colliders where
// they were made; a transform moved by code is seen after the next step. They filter by a layer
// mask (the object's layer), skip colliders waiting for destruction, and see triggers unless
// Physics2D::queriesHitTriggers is off.
//
// Area effectors (AreaEffector2D) of the world push the bodies inside their triggers at the
// start of every step, before Box2D integrates it.
//
// Supports: Simulate(seconds) with any positive time; gravity from Physics2D; the layer matrix;
// ray casts, point and circle overlaps; area effectors. Does not support: sub-stepping, threads,
// shape casts, queries from inside the Box2D step (game code never runs there).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/base/Math.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/RaycastHit2D.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class b2World;
class b2Body;
class b2Contact;
class b2Fixture;
class b2Joint;

namespace skewers {

class Collider2D;
class Component;
class GameObject;
class Rigidbody2D;
class DistanceJoint2D;
class AreaEffector2D;
class Scene;

class PhysicsScene2D {
 public:
  /// A world for `scene` (null for the engine's default world).
  explicit PhysicsScene2D(Scene* scene);
  ~PhysicsScene2D();
  PhysicsScene2D(const PhysicsScene2D&) = delete;
  PhysicsScene2D& operator=(const PhysicsScene2D&) = delete;

  /// Steps the world by `seconds` (see the file comment). False, and nothing done, when
  /// `seconds` is not positive or when called from one of this world's contact hooks.
  bool Simulate(float seconds);

  /// Writes to the transform of each interpolated body the placement `fraction` (0..1) of
  /// the way from its placement before the last step to the one after it. The engine calls it
  /// for the default world each frame.
  void Interpolate(float fraction);

  /// The scene that owns this world; null for the default world.
  Scene* scene() const { return scene_; }
  /// Steps run so far.
  std::uint64_t stepCount() const { return stepCount_; }
  /// Number of bodies and of colliders registered (enabled on active objects).
  std::size_t bodyCount() const { return bodies_.size(); }
  std::size_t colliderCount() const { return colliders_.size(); }
  /// Number of collider pairs touching now.
  std::size_t touchingPairCount() const { return pairs_.size(); }

  /// The nearest collider on a layer of `layerMask` that the ray from `origin` along
  /// `direction` (any length but zero) meets within `distance` units. A collider the ray starts
  /// inside is not met. No hit for a zero direction or a distance that is not positive.
  RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfiniteDistance,
                       LayerMask layerMask = kAllLayers) const;
  /// A collider on a layer of `layerMask` whose shape holds the world point; null if none.
  Collider2D* OverlapPoint(Vector2 point, LayerMask layerMask = kAllLayers) const;
  /// A collider on a layer of `layerMask` that overlaps the circle; null if none (or a radius
  /// that is not positive).
  Collider2D* OverlapCircle(Vector2 center, float radius, LayerMask layerMask = kAllLayers) const;
  /// Every such collider, each once, appended to `results` (cleared first); returns how many.
  int OverlapCircleAll(Vector2 center, float radius, std::vector<Collider2D*>& results,
                       LayerMask layerMask = kAllLayers) const;

  /// The longest ray a query casts (world units); longer distances are cut to it.
  static constexpr float kInfiniteDistance = 1.0e6f;

  /// The Box2D world, for benchmarks and tests that compare against it; game code never
  /// touches it.
  b2World& world() { return *world_; }

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  friend class DistanceJoint2D;
  friend class AreaEffector2D;
  friend class FreeFlight2D;
  friend struct PhysicsListener;

  struct PairKey {
    std::uint64_t a = 0, b = 0;
    bool operator==(const PairKey&) const = default;
  };
  struct PairKeyHash {
    std::size_t operator()(const PairKey& k) const noexcept { return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
  };
  struct Pair {
    PairKey key;
    Ref<Collider2D> a, b;
    bool trigger = false;
    std::vector<b2Contact*> contacts;
    std::uint64_t enteredAt = 0;  // step in which the pair began touching
  };
  enum class EventKind : std::uint8_t { Enter, Exit };
  struct Event {
    EventKind kind;
    bool trigger;
    Ref<Collider2D> a, b;
    PairKey key;
  };

  // Registration, called by the components.
  void AddBody(Rigidbody2D& rb);
  void RemoveBody(Rigidbody2D& rb);
  void AddCollider(Collider2D& c);
  void RemoveCollider(Collider2D& c);
  void AddJoint(DistanceJoint2D& j);
  void RemoveJoint(DistanceJoint2D& j);
  void AddEffector(AreaEffector2D& e);
  void RemoveEffector(AreaEffector2D& e);
  /// Applies every effector's force and drag to the bodies inside its triggers.
  void ApplyEffectors();
  /// True when a query with `layerMask` may report `c`.
  bool QueryAccepts(const Collider2D& c, LayerMask layerMask) const;
  b2Body& ground() { return *ground_; }

  // Contacts, called by the Box2D listener.
  void BeginContact(b2Contact* contact);
  void EndContact(b2Contact* contact);
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) const;

  /// True when objects of `go`'s scene belong in this world.
  bool Holds(const GameObject& go) const;
  void SyncIn(float seconds);
  void SyncOut();
  /// Writes a body's placement to its transform and records the stamp that shows it.
  void WritePlacement(Rigidbody2D& rb, Vector2 position, float radians);
  /// Dispatches queued enter and exit events, unless a dispatch is already running (which
  /// then takes them).
  void FlushEvents();
  void ProcessEvents();
  void DispatchStays();
  void Deliver(EventKind kind, bool stay, bool trigger, Collider2D& self, Collider2D& other, const Pair* pair);
  void FillCollision(Collision2D& out, Collider2D& self, Collider2D& other, const Pair* pair) const;

  Scene* scene_;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<struct PhysicsListener> listener_;
  b2Body* ground_ = nullptr;
  std::vector<Rigidbody2D*> bodies_;
  std::vector<Collider2D*> colliders_;
  std::vector<DistanceJoint2D*> joints_;
  std::vector<AreaEffector2D*> effectors_;
  std::vector<Collider2D*> pendingColliders_;
  std::vector<Pair> pairs_;
  std::unordered_map<PairKey, std::size_t, PairKeyHash> pairIndex_;
  std::vector<Event> events_;
  std::uint64_t stepCount_ = 0;
  std::uint32_t layersVersion_ = 0;
  bool stepping_ = false;
  bool dispatching_ = false;
  Collision2D scratch_;  // reused by every collision hook of a dispatch
  std::vector<PairKey> stayKeys_;
  std::vector<Ref<Component>> targets_;
};

}  // namespace skewers

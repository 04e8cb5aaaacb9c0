// The world, its sync with transforms, and contact dispatch.
//
// Why contacts are collected and dispatched later: Box2D reports begin and end of contact from
// inside its step, when the world is locked — a handler that destroyed a body there would
// corrupt it. So the listener only records which collider pairs started and stopped touching
// (a pair counts its touching piece contacts, so a capsule's three pieces make one pair), and
// game code hears about them after the step, when anything may change.
#include "platform/physics/PhysicsScene2D.h"

#include <cmath>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/base/Debug.h"
#include "platform/base/FrameProfile.h"
#include "platform/physics/AreaEffector2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Scene.h"

namespace skewers {

using physics::FromB2;
using physics::PlacementStamp;
using physics::ToB2;

namespace {
// Fixtures carry their collider's address in Box2D's user data; the callbacks and queries check
// for null before using the result.
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

/// A parent's world-to-local map, for the transform whose world stamp it was taken at (stamps
/// are never reused, so a kept one never matches another transform or a moved parent).
struct ParentFrame {
  const Transform* parent = nullptr;
  std::uint64_t stamp = 0;
  Transform::Affine inverse;
  float rotation = 0;
};

// Puts the index in the upper 32 bits and the generation below it, so index 2 with generation 5
// gives 0x0000000200000005. The number orders the two colliders of a pair and forms its key, and a
// reused index with a new generation gives a different key.
std::uint64_t Packed(const Object& o) {
  const ObjectId id = o.GetInstanceID();
  return (static_cast<std::uint64_t>(id.index) << 32) | id.generation;
}
}  // namespace

/// Box2D's callbacks, forwarded to the world. Never calls game code.
struct PhysicsListener final : b2ContactListener, b2ContactFilter, b2DestructionListener {
  explicit PhysicsListener(PhysicsScene2D& w) : world(w) {}
  void BeginContact(b2Contact* c) override { world.BeginContact(c); }
  void EndContact(b2Contact* c) override { world.EndContact(c); }
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return world.ShouldCollide(a, b); }
  void SayGoodbye(b2Joint* joint) override {
    // Box2D destroys a joint together with either of its bodies; without this the component would
    // keep a pointer to freed memory.
    if (auto* j = reinterpret_cast<DistanceJoint2D*>(joint->GetUserData().pointer)) j->joint_ = nullptr;
  }
  void SayGoodbye(b2Fixture* fixture) override {
    // Called when fixtures go with their body rather than one by one; the collider's list must
    // drop them before anything loops over it again.
    if (Collider2D* c = ColliderOf(fixture)) std::erase(c->fixtures_, fixture);
  }
  PhysicsScene2D& world;
};

// ---------------------------------------------------------------------------------------
// [SECTION] Life
// ---------------------------------------------------------------------------------------

PhysicsScene2D::PhysicsScene2D(Scene* scene) : scene_(scene) {
  world_ = std::make_unique<b2World>(ToB2(Physics2D::gravity()));
  // Box2D keeps plain pointers to the listener, so it is owned here, and the destructor detaches
  // it before the world is reset.
  listener_ = std::make_unique<PhysicsListener>(*this);
  world_->SetContactListener(listener_.get());
  world_->SetContactFilter(listener_.get());
  world_->SetDestructionListener(listener_.get());
  b2BodyDef def;
  // A default body definition gives a static body at the origin. It has no fixtures, so it never
  // takes part in contacts.
  ground_ = world_->CreateBody(&def);
}

PhysicsScene2D::~PhysicsScene2D() {
  // The scene went first: whatever is still registered loses its body without hearing of it.
  for (Rigidbody2D* rb : bodies_) {
    rb->body_ = nullptr;
    rb->world_ = nullptr;
    rb->colliders_.clear();
  }
  for (Collider2D* c : colliders_) {
    c->fixtures_.clear();
    c->body_ = nullptr;
    c->attached_ = nullptr;
    c->world_ = nullptr;
    c->pending_ = false;
  }
  for (DistanceJoint2D* j : joints_) {
    j->joint_ = nullptr;
    j->world_ = nullptr;
    j->jointWorld_ = nullptr;
  }
  for (AreaEffector2D* e : effectors_) e->world_ = nullptr;
  world_->SetContactListener(nullptr);
  world_->SetDestructionListener(nullptr);
  world_.reset();
}

void PhysicsScene2D::AddBody(Rigidbody2D& rb) {
  // Each body remembers its slot in bodies_, which lets RemoveBody work without searching.
  rb.index_ = static_cast<std::uint32_t>(bodies_.size());
  bodies_.push_back(&rb);
}

void PhysicsScene2D::RemoveBody(Rigidbody2D& rb) {
  // A stale index, or one from another world's list, fails this test, so removing a body that is
  // not registered here does nothing.
  if (rb.index_ >= bodies_.size() || bodies_[rb.index_] != &rb) return;
  // The last body fills the gap and learns its new slot. This also works when rb is itself the
  // last one, but the order of bodies_ is not kept.
  bodies_[rb.index_] = bodies_.back();
  bodies_[rb.index_]->index_ = rb.index_;
  bodies_.pop_back();
}

void PhysicsScene2D::AddCollider(Collider2D& c) {
  c.index_ = static_cast<std::uint32_t>(colliders_.size());
  colliders_.push_back(&c);
}

void PhysicsScene2D::RemoveCollider(Collider2D& c) {
  if (c.pending_) {
    // A collider still waiting for a new body must leave the waiting list too, or the next SyncIn
    // would use it after its removal.
    std::erase(pendingColliders_, &c);
    c.pending_ = false;
  }
  if (c.index_ >= colliders_.size() || colliders_[c.index_] != &c) return;
  colliders_[c.index_] = colliders_.back();
  colliders_[c.index_]->index_ = c.index_;
  colliders_.pop_back();
}

void PhysicsScene2D::AddJoint(DistanceJoint2D& j) { joints_.push_back(&j); }
void PhysicsScene2D::RemoveJoint(DistanceJoint2D& j) { std::erase(joints_, &j); }

void PhysicsScene2D::AddEffector(AreaEffector2D& e) {
  effectors_.push_back(&e);
  e.world_ = this;
}

void PhysicsScene2D::RemoveEffector(AreaEffector2D& e) {
  std::erase(effectors_, &e);
  // Cleared only while it still points here, so a registration with another world is not undone.
  if (e.world_ == this) e.world_ = nullptr;
}

// ---------------------------------------------------------------------------------------
// [SECTION] Step
// ---------------------------------------------------------------------------------------

bool PhysicsScene2D::Holds(const GameObject& go) const {
  // The persistent scene holds the default world in its slot; any other scene without a world
  // of its own uses the default one, which is the world without a scene.
  Scene* s = go.scene();
  const PhysicsScene2D* own = s ? s->localPhysics2D().get() : nullptr;
  return own ? own == this : scene_ == nullptr;
}

bool PhysicsScene2D::Simulate(float seconds) {
  // Covers both halves of a step: stepping_ while Box2D and the transform sync run, dispatching_
  // while hooks run. A nested step would change pairs and events that the outer one is still
  // walking.
  if (stepping_ || dispatching_) {
    Debug::LogError("PhysicsScene2D.Simulate: called from a contact hook of the same world; the step is skipped");
    return false;
  }
  // Written as a negated comparison so that NaN is turned away along with zero and negative times.
  if (!(seconds > 0) || !std::isfinite(seconds)) return false;
  const ProfileScope profile(FrameSection::Physics);
  // No game code runs from here to the dispatch: exits that syncing causes wait for it.
  stepping_ = true;
  SyncIn(seconds);
  ApplyEffectors();
  // Raised before the step, so pairs that begin in it carry its number and DispatchStays can leave
  // them out.
  ++stepCount_;
  // The two numbers are Box2D's velocity and position iterations: more of them make stacks and
  // joints stiffer and cost more time.
  world_->Step(seconds, 8, 3);
  SyncOut();
  stepping_ = false;
  dispatching_ = true;
  // Enter and exit hooks come first, then the stays, then whatever enters or exits the stay hooks
  // caused. FlushEvents holds back during all three, so those late events wait for the last call.
  ProcessEvents();
  DispatchStays();
  ProcessEvents();
  dispatching_ = false;
  return true;
}

void PhysicsScene2D::SyncIn(float seconds) {
  // Box2D keeps its own copy of gravity, so it is handed over at each step; that is how SetGravity
  // reaches worlds that already exist.
  world_->SetGravity(ToB2(Physics2D::gravity()));

  const PhysicsLayers& layers = Physics2D::layers();
  // Refilter makes Box2D ask ShouldCollide again for contacts that already exist; without it,
  // layers set to ignore each other would go on touching until they parted.
  if (layers.version() != layersVersion_) {
    layersVersion_ = layers.version();
    for (Collider2D* c : colliders_)
      for (b2Fixture* f : c->fixtures_) f->Refilter();
  }

  // Colliders whose body went away find their new body (or become static).
  while (!pendingColliders_.empty()) {
    Collider2D* c = pendingColliders_.back();
    pendingColliders_.pop_back();
    // Off the list and unmarked before the release, so the collider is in a clean state if it is
    // queued again on the way.
    c->pending_ = false;
    c->Release(false);
    c->Acquire();
  }

  // Bodies to rebind are gathered here and handled after the loop, because RemoveBody moves the
  // last body into the freed slot and a loop under way would skip it.
  std::vector<Rigidbody2D*> moved;
  for (Rigidbody2D* rb : bodies_) {
    GameObject& go = rb->gameObject();
    if (go.scene() != rb->scene_ || !Holds(go)) {
      moved.push_back(rb);
      continue;
    }
    const Rigidbody2D::ChainStamp stamp = rb->CurrentStamp();
    // WritePlacement takes the stamp again after its own writes, so a difference here means that
    // something else moved, scaled or re-parented the chain.
    if (stamp != rb->stamp_) {
      // Stored before the placement is checked, so a refused placement is logged once per change
      // and not at each step.
      rb->stamp_ = stamp;
      const Transform& t = go.transform();
      const Vector3 p = t.position();
      const float angle = t.rotation() * physics::kDegToRad;
      const b2Vec2 bp = rb->body_->GetPosition();
      if (!physics::Within(p.xy(), Physics2D::kMaxCoordinate) || !std::isfinite(angle)) {
        // Moved by code to where Box2D cannot go: the body stays where it was.
        physics::LogRefused("Rigidbody2D", go, "placement",
                            physics::NumberText(p.xy()) + " at " + physics::NumberText(t.rotation()) + " degrees",
                            "not finite or beyond " + physics::NumberText(Physics2D::kMaxCoordinate) + " units",
                            "the body stays where it was");
      } else if (bp.x != p.x || bp.y != p.y || rb->body_->GetAngle() != angle) {
        // Reached only when position or angle really differs, so a change of scale alone does not
        // teleport or wake the body.
        rb->body_->SetTransform({p.x, p.y}, angle);
        rb->body_->SetAwake(true);
      }
      bool rebuilt = false;
      // The collider's frame relative to the body holds scale and child offsets, which Box2D
      // shapes cannot follow by themselves. Only colliders whose frame changed are rebuilt, and
      // the mass is worked out again once afterwards.
      for (Collider2D* c : rb->colliders_)
        if (!physics::SameFrame(c->FrameToBody(), c->frame_)) {
          c->BuildFixtures(false);
          rebuilt = true;
        }
      if (rebuilt) rb->ApplyMass();
      // Moved by code: no drawing between the old place and the new one.
      rb->toPosition_ = FromB2(rb->body_->GetPosition());
      rb->toAngle_ = rb->body_->GetAngle();
    }
    if (rb->interpolation_ == RigidbodyInterpolation2D::Interpolate) {
      // The end of the last step becomes the start of this one; SyncOut then fills in the new end.
      rb->fromPosition_ = rb->toPosition_;
      rb->fromAngle_ = rb->toAngle_;
    }
    if (rb->moveTarget_) {
      rb->savedVelocity_ = FromB2(rb->body_->GetLinearVelocity());
      // Picks the velocity that covers the remaining way in exactly this step: 0.5 units in 0.02 s
      // gives 25 units/s. The body is thus moved by the solver and meets contacts on its way, and
      // SyncOut puts the saved velocity back.
      rb->body_->SetLinearVelocity(ToB2((rb->movePosition_ - FromB2(rb->body_->GetPosition())) / seconds));
      rb->body_->SetAwake(true);
    }
    if (rb->rotateTarget_) {
      rb->savedAngular_ = rb->body_->GetAngularVelocity();
      // The same for rotation, in radians: 18 degrees in 0.02 s is about 15.7 rad/s.
      rb->body_->SetAngularVelocity((rb->moveRotation_ * physics::kDegToRad - rb->body_->GetAngle()) / seconds);
      rb->body_->SetAwake(true);
    }
  }
  // Moved bodies change worlds before the colliders are looked at, so the loop below searches for
  // bodies in their new state.
  for (Rigidbody2D* rb : moved) {
    rb->Release();
    rb->Acquire();
  }

  // Gathered for the same reason as the moved bodies: RemoveCollider reorders colliders_.
  std::vector<Collider2D*> rebind;
  for (Collider2D* c : colliders_) {
    GameObject& go = c->gameObject();
    if (go.scene() != c->scene_ || !Holds(go)) {
      rebind.push_back(c);
      continue;
    }
    if (go.layer() != c->layer_) {
      // ShouldCollide reads this copy of the layer, so it is updated before the refilter asks for
      // a new answer.
      c->layer_ = go.layer();
      for (b2Fixture* f : c->fixtures_) f->Refilter();
    }
    if (c->ownBody_) {
      // A collider with a body of its own follows its world placement, so the stamp runs up to the
      // root and a moved parent counts as well.
      const std::uint64_t stamp = PlacementStamp(go);
      if (stamp == c->stamp_) continue;
      c->stamp_ = stamp;
      // A changed chain may now contain a Rigidbody2D; the collider then has to give up its own
      // body and join that one.
      if (c->FindBody()) {
        rebind.push_back(c);
        continue;
      }
      const Transform& t = go.transform();
      const Vector3 p = t.position();
      if (!physics::Within(p.xy(), Physics2D::kMaxCoordinate) || !std::isfinite(t.rotation())) {
        physics::LogRefused("Collider2D", go, "placement",
                            physics::NumberText(p.xy()) + " at " + physics::NumberText(t.rotation()) + " degrees",
                            "not finite or beyond " + physics::NumberText(Physics2D::kMaxCoordinate) + " units",
                            "the collider stays where it was");
        continue;
      }
      c->body_->SetTransform({p.x, p.y}, t.rotation() * physics::kDegToRad);
      // SetTransform covers position and rotation; a difference that is left, such as a new scale,
      // needs new shapes.
      if (!physics::SameFrame(c->FrameToBody(), c->frame_)) c->BuildFixtures(false);
    } else if (c->attached_ && &c->attached_->gameObject() != &go) {
      // The stamp stops below the body's object: movement of the body carries its colliders along,
      // and only a change between the collider and the body matters.
      const std::uint64_t stamp = PlacementStamp(go, &c->attached_->gameObject());
      if (stamp == c->stamp_) continue;
      c->stamp_ = stamp;
      // Re-parenting can put the collider under another body or under none; it is then bound
      // afresh instead of being rebuilt on the old one.
      if (c->FindBody() != c->attached_) {
        rebind.push_back(c);
        continue;
      }
      if (!physics::SameFrame(c->FrameToBody(), c->frame_)) {
        c->BuildFixtures(false);
        // New shapes can change the body's mass and centre, so they are applied again.
        c->attached_->ApplyMass();
      }
    }
  }
  for (Collider2D* c : rebind) {
    c->Release(false);
    c->Acquire();
  }

  // Joints come last, when bodies and colliders have settled in their worlds. The loop goes by
  // index because a change to joints_ would invalidate iterators.
  for (std::size_t i = 0; i < joints_.size(); ++i) joints_[i]->Ensure();  // Ensure may re-register
}

void PhysicsScene2D::SyncOut() {
  for (Rigidbody2D* rb : bodies_) {
    b2Body* body = rb->body_;
    if (rb->moveTarget_) {
      // The velocity made up for the move must not outlive the step, or the body would fly on at
      // that speed.
      body->SetLinearVelocity(ToB2(rb->savedVelocity_));
      rb->moveTarget_ = false;
    }
    if (rb->rotateTarget_) {
      body->SetAngularVelocity(rb->savedAngular_);
      rb->rotateTarget_ = false;
    }
    // Recorded before the skip below, so the interpolation ends stay correct for bodies whose
    // transform is not written.
    rb->toPosition_ = FromB2(body->GetPosition());
    rb->toAngle_ = body->GetAngle();
    // Static, sleeping and disabled bodies were not moved by the solver, so their transforms are
    // left alone.
    if (body->GetType() == b2_staticBody || !body->IsAwake() || !body->IsEnabled()) continue;
    WritePlacement(*rb, rb->toPosition_, rb->toAngle_);
  }
}

void PhysicsScene2D::WritePlacement(Rigidbody2D& rb, Vector2 p, float radians) {
  Transform& t = rb.transform();
  const float degrees = radians * physics::kRadToDeg;
  const Vector3 local = t.localPosition();
  if (const Transform* parent = t.parent()) {
    // The local placement that puts the body's point at `p` under the parent; the local z is
    // kept as it is, so the drawing order never drifts with the round trip through the world.
    // Bodies mostly share a parent (the level), whose inverse is kept while it does not move.
    static ParentFrame frame;
    // The cached inverse serves only for this very parent at this very stamp; a change in either
    // computes it anew.
    if (frame.parent != parent || frame.stamp != parent->worldStamp()) {
      frame.parent = parent;
      frame.stamp = parent->worldStamp();
      frame.inverse = parent->WorldMatrix().Inverse();
      frame.rotation = parent->rotation();
    }
    const Vector3 at = frame.inverse.Apply({p.x, p.y, 0});
    if (local.x != at.x || local.y != at.y) t.SetLocalPosition({at.x, at.y, local.z});
    // World rotation minus the parent's: a body at 75 degrees under a parent at 30 gets a local
    // rotation of 45.
    const float turned = degrees - frame.rotation;
    if (t.localRotation() != turned) t.SetLocalRotation(turned);
  } else {
    if (local.x != p.x || local.y != p.y) t.SetLocalPosition({p.x, p.y, local.z});
    if (t.localRotation() != degrees) t.SetLocalRotation(degrees);
  }
  // Marks this placement as known. Without it, the next SyncIn would take the write for a move by
  // game code and teleport the body to it.
  rb.stamp_ = rb.CurrentStamp();
}

void PhysicsScene2D::Interpolate(float fraction) {
  // The clamp keeps drawing between the two known placements, never ahead of the simulation.
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  for (Rigidbody2D* rb : bodies_) {
    if (rb->interpolation_ != RigidbodyInterpolation2D::Interpolate || rb->body_->GetType() == b2_staticBody) continue;
    // The transform moved by code since the step: it is where the game put it.
    if (rb->CurrentStamp() != rb->stamp_) continue;
    // From x = 2 to x = 4 at fraction 0.25 the object is drawn at 2.5. Only the transform changes;
    // the body keeps its stepped position, and the stamp taken by WritePlacement keeps the next
    // SyncIn from pulling it back.
    WritePlacement(*rb, Vector2::Lerp(rb->fromPosition_, rb->toPosition_, fraction),
                   rb->fromAngle_ + (rb->toAngle_ - rb->fromAngle_) * fraction);
  }
}

// ---------------------------------------------------------------------------------------
// [SECTION] Area effectors
// ---------------------------------------------------------------------------------------

void PhysicsScene2D::ApplyEffectors() {
  if (effectors_.empty()) return;
  // Effectors whose object moved to a scene of another world follow it there.
  for (std::size_t i = 0; i < effectors_.size();) {
    // The index stays put after a removal, since the next effector has slid into this slot.
    AreaEffector2D* e = effectors_[i];
    if (Holds(e->gameObject())) {
      ++i;
      continue;
    }
    RemoveEffector(*e);
    Physics2D::WorldOf(e->gameObject()).AddEffector(*e);
  }
  // Bodies already pushed by the current effector. A body with several colliders in the area makes
  // several pairs but must get the force once; clearing the list per effector lets overlapping
  // areas add up.
  std::vector<b2Body*> pushed;
  for (AreaEffector2D* e : effectors_) {
    if (!e->enabled() || !e->gameObject().activeInHierarchy() || !e->SettingsUsable()) continue;
    const GameObject& self = e->gameObject();
    const Vector2 force = e->ForceDirection() * e->forceMagnitude;
    const auto mask = static_cast<LayerMask>(e->colliderMask);
    pushed.clear();
    // These pairs date from earlier steps, less those that ended while syncing, so a body that
    // enters an area is first pushed in the step after its entry.
    for (const Pair& pair : pairs_) {
      if (!pair.trigger) continue;
      Collider2D* a = pair.a.Get();
      Collider2D* b = pair.b.Get();
      if (!a || !b) continue;
      Collider2D* other = nullptr;
      // The effector works through trigger colliders on its own object; whichever side of the pair
      // that is, the other side is the candidate.
      if (&a->gameObject() == &self && a->isTrigger()) other = b;
      else if (&b->gameObject() == &self && b->isTrigger()) other = a;
      if (!other || &other->gameObject() == &self) continue;
      Rigidbody2D* rb = other->attached_;
      // Only a dynamic body reacts to forces; a collider without a Rigidbody2D is passed over.
      if (!rb || !rb->body_ || rb->body_->GetType() != b2_dynamicBody || !rb->body_->IsEnabled()) continue;
      if (!(mask & LayerBit(other->gameObject().layer()))) continue;
      b2Body* body = rb->body_;
      if (std::find(pushed.begin(), pushed.end(), body) != pushed.end()) continue;
      pushed.push_back(body);
      b2Vec2 f = ToB2(force);
      // Scaled by mass so that the slowdown does not depend on it: with drag 2, a body of mass 5
      // at 3 units/s gets a force of 30 against its motion, which is 6 units/s² for any mass.
      if (e->drag > 0) f -= (e->drag * body->GetMass()) * body->GetLinearVelocity();
      body->ApplyForceToCenter(f, true);
      // The turning counterpart, scaled by rotational inertia in place of mass.
      if (e->angularDrag > 0) body->ApplyTorque(-e->angularDrag * body->GetInertia() * body->GetAngularVelocity(), true);
    }
  }
}

// ---------------------------------------------------------------------------------------
// [SECTION] Queries
// ---------------------------------------------------------------------------------------

bool PhysicsScene2D::QueryAccepts(const Collider2D& c, LayerMask layerMask) const {
  const GameObject& go = c.gameObject();
  if (!(layerMask & LayerBit(go.layer()))) return false;
  if (c.isTrigger() && !Physics2D::queriesHitTriggers()) return false;
  // Destruction is deferred, so a doomed object can still have fixtures in the world; queries
  // already treat it as gone.
  return !c.IsDestroyPending() && !physics::DestroyPendingInChain(go);
}

namespace {

/// Collects the fixtures whose bounding boxes meet a box; the caller tests their shapes.
struct BoxQuery final : b2QueryCallback {
  std::vector<b2Fixture*> found;
  bool ReportFixture(b2Fixture* fixture) override {
    found.push_back(fixture);
    // True tells Box2D to go on; false would end the query at the first box.
    return true;
  }
};

/// Keeps the nearest fixture that passes the filter.
struct NearestRay final : b2RayCastCallback {
  std::function<bool(b2Fixture*)> accepts;
  b2Fixture* fixture = nullptr;
  b2Vec2 point{0, 0}, normal{0, 0};
  float fraction = 1;
  float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
    if (!accepts(f)) return -1;  // as if it were not there
    fixture = f;
    point = p;
    normal = n;
    fraction = frac;
    return frac;  // only nearer hits from now on
  }
};

}  // namespace

RaycastHit2D PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask layerMask) const {
  RaycastHit2D hit;
  const float length = direction.Length();
  // The negated comparisons also refuse NaN, and a zero direction has no heading to follow. The
  // default hit with no collider is returned.
  if (!(length > 0) || !std::isfinite(length) || !(distance > 0) || !std::isfinite(origin.x) || !std::isfinite(origin.y))
    return hit;
  // An infinite distance passes the test above and is cut here, as the end point must be finite
  // for Box2D.
  distance = std::min(distance, kInfiniteDistance);
  // The direction is normalised first, so its length does not stretch the ray: (0, 5) with
  // distance 2 ends 2 units above the origin.
  const Vector2 end = origin + direction / length * distance;
  NearestRay ray;
  ray.accepts = [&](b2Fixture* f) {
    const Collider2D* c = ColliderOf(f);
    return c && QueryAccepts(*c, layerMask);
  };
  world_->RayCast(&ray, ToB2(origin), ToB2(end));
  if (!ray.fixture) return hit;
  hit.collider = ColliderOf(ray.fixture);
  hit.point = FromB2(ray.point);
  hit.normal = FromB2(ray.normal);
  hit.fraction = ray.fraction;
  // The fraction is measured along the shortened ray: 0.25 of a distance of 8 is a hit 2 units
  // away.
  hit.distance = ray.fraction * distance;
  return hit;
}

Collider2D* PhysicsScene2D::OverlapPoint(Vector2 point, LayerMask layerMask) const {
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return nullptr;
  BoxQuery query;
  b2AABB box;
  // A tiny box around the point only finds candidates; TestPoint on the real shape decides. With
  // overlapping colliders the first match in Box2D's order is returned, not the topmost or
  // nearest.
  box.lowerBound = {point.x - 1e-4f, point.y - 1e-4f};
  box.upperBound = {point.x + 1e-4f, point.y + 1e-4f};
  world_->QueryAABB(&query, box);
  for (b2Fixture* f : query.found) {
    Collider2D* c = ColliderOf(f);
    if (c && QueryAccepts(*c, layerMask) && f->TestPoint(ToB2(point))) return c;
  }
  return nullptr;
}

int PhysicsScene2D::OverlapCircleAll(Vector2 center, float radius, std::vector<Collider2D*>& results,
                                     LayerMask layerMask) const {
  // Cleared before the checks, so a refused query never leaves old results behind.
  results.clear();
  if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y)) return 0;
  BoxQuery query;
  b2AABB box;
  box.lowerBound = {center.x - radius, center.y - radius};
  box.upperBound = {center.x + radius, center.y + radius};
  world_->QueryAABB(&query, box);
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform at;
  at.Set(ToB2(center), 0);
  for (b2Fixture* f : query.found) {
    Collider2D* c = ColliderOf(f);
    // A collider built from several fixtures is listed once. One whose first fixture misses the
    // circle is still tested with its others.
    if (!c || std::find(results.begin(), results.end(), c) != results.end() || !QueryAccepts(*c, layerMask)) continue;
    // Boxes can meet where shapes do not: a small shape at (0.9, 0.9) lies within the box of a
    // unit circle at the origin, but about 1.27 units from its centre.
    if (b2TestOverlap(&circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform())) results.push_back(c);
  }
  return static_cast<int>(results.size());
}

Collider2D* PhysicsScene2D::OverlapCircle(Vector2 center, float radius, LayerMask layerMask) const {
  std::vector<Collider2D*> found;
  OverlapCircleAll(center, radius, found, layerMask);
  // The first collider found in the tree's order, which need not be the closest to the centre.
  return found.empty() ? nullptr : found.front();
}

// ---------------------------------------------------------------------------------------
// [SECTION] Contacts
// ---------------------------------------------------------------------------------------

bool PhysicsScene2D::ShouldCollide(b2Fixture* a, b2Fixture* b) const {
  const Collider2D* ca = ColliderOf(a);
  const Collider2D* cb = ColliderOf(b);
  if (!ca || !cb) return false;
  // Uses the layers as last copied by SyncIn, so a layer changed in code takes effect here at the
  // next step.
  return Physics2D::layers().Collides(ca->layer_, cb->layer_);
}

void PhysicsScene2D::BeginContact(b2Contact* contact) {
  Collider2D* ca = ColliderOf(contact->GetFixtureA());
  Collider2D* cb = ColliderOf(contact->GetFixtureB());
  if (!ca || !cb || ca == cb) return;
  // Box2D may report the two fixtures in either order; sorting by packed id gives one key per
  // pair, and EndContact sorts the same way.
  if (Packed(*ca) > Packed(*cb)) std::swap(ca, cb);
  const PairKey key{Packed(*ca), Packed(*cb)};
  if (auto it = pairIndex_.find(key); it != pairIndex_.end()) {
    // Another piece of a pair that already touches: the contact is counted, but no second enter
    // event is raised.
    pairs_[it->second].contacts.push_back(contact);
    return;
  }
  const bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
  // The size before the push is the slot the new pair is about to take.
  pairIndex_.emplace(key, pairs_.size());
  pairs_.push_back(Pair{key, ca, cb, trigger, {contact}, stepCount_});
  events_.push_back(Event{EventKind::Enter, trigger, ca, cb, key});
}

void PhysicsScene2D::EndContact(b2Contact* contact) {
  Collider2D* ca = ColliderOf(contact->GetFixtureA());
  Collider2D* cb = ColliderOf(contact->GetFixtureB());
  if (!ca || !cb || ca == cb) return;
  if (Packed(*ca) > Packed(*cb)) std::swap(ca, cb);
  const PairKey key{Packed(*ca), Packed(*cb)};
  auto it = pairIndex_.find(key);
  if (it == pairIndex_.end()) return;
  const std::size_t at = it->second;
  Pair& pair = pairs_[at];
  std::erase(pair.contacts, contact);
  // Other pieces still touch, so the pair lives on and no exit is raised.
  if (!pair.contacts.empty()) return;
  events_.push_back(Event{EventKind::Exit, pair.trigger, ca, cb, key});
  pairIndex_.erase(it);
  // The last pair fills the gap and its index entry follows: removing slot 0 of three moves slot 2
  // to 0. Code that holds a Pair pointer or reference must not use it after contacts have ended.
  if (at + 1 != pairs_.size()) {
    pairs_[at] = std::move(pairs_.back());
    pairIndex_[pairs_[at].key] = at;
  }
  pairs_.pop_back();
}

void PhysicsScene2D::FlushEvents() {
  if (stepping_ || dispatching_ || events_.empty()) return;  // a running step or dispatch takes them
  // Marks the dispatch as running, so hooks that cause more exits add to events_ for the loop in
  // ProcessEvents instead of starting a nested one.
  dispatching_ = true;
  ProcessEvents();
  dispatching_ = false;
}

void PhysicsScene2D::ProcessEvents() {
  // The size is read again on each pass, so events added by hooks are delivered in this same run,
  // before the list is cleared.
  for (std::size_t i = 0; i < events_.size(); ++i) {
    const Event e = events_[i];  // hooks may add events
    for (int side = 0; side < 2; ++side) {
      Collider2D* self = side == 0 ? e.a.Get() : e.b.Get();
      Collider2D* other = side == 0 ? e.b.Get() : e.a.Get();
      // The references are resolved anew for each side, because a hook on the first side may
      // destroy a collider; the second side then hears nothing.
      if (!self || !other) break;
      const Pair* pair = nullptr;
      // The pair may have ended since the event was recorded, so it is looked up by key. Without
      // it the collision is still delivered, but with no contact points.
      if (e.kind == EventKind::Enter)
        if (auto it = pairIndex_.find(e.key); it != pairIndex_.end()) pair = &pairs_[it->second];
      Deliver(e.kind, false, e.trigger, *self, *other, pair);
    }
  }
  events_.clear();
}

void PhysicsScene2D::DispatchStays() {
  stayKeys_.clear();
  // Keys are copied out first, since hooks can end contacts and so reorder pairs_. Pairs that
  // began in this step had their enter and get their first stay in the next one.
  for (const Pair& p : pairs_)
    if (p.enteredAt != stepCount_) stayKeys_.push_back(p.key);
  for (std::size_t i = 0; i < stayKeys_.size(); ++i) {
    const PairKey key = stayKeys_[i];
    for (int side = 0; side < 2; ++side) {
      // Looked up for each side, because the first side's hooks may have ended the pair or moved
      // it to another slot.
      auto it = pairIndex_.find(key);
      if (it == pairIndex_.end()) break;
      const Pair& pair = pairs_[it->second];
      Collider2D* self = side == 0 ? pair.a.Get() : pair.b.Get();
      Collider2D* other = side == 0 ? pair.b.Get() : pair.a.Get();
      if (!self || !other) break;
      Deliver(EventKind::Enter, true, pair.trigger, *self, *other, &pair);
    }
  }
}

void PhysicsScene2D::FillCollision(Collision2D& out, Collider2D& self, Collider2D& other, const Pair* pair) const {
  out.collider_ = &other;
  out.otherCollider_ = &self;
  out.rigidbody_ = other.attached_;
  out.otherRigidbody_ = self.attached_;
  out.contacts_.clear();
  // A collider without a Rigidbody2D counts as standing still. With self at (1, 0) and the other
  // at (3, 0), the relative velocity is (2, 0).
  const Vector2 vSelf = self.attached_ ? self.attached_->velocity() : Vector2{};
  const Vector2 vOther = other.attached_ ? other.attached_->velocity() : Vector2{};
  out.relativeVelocity_ = vOther - vSelf;
  // Exits come without a pair, so they carry colliders and velocity but no points.
  if (!pair) return;
  for (b2Contact* contact : pair->contacts) {
    if (!contact->IsTouching()) continue;
    const b2Manifold* m = contact->GetManifold();
    if (m->pointCount == 0) continue;
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    // Box2D's normal points from fixture A to fixture B; ours points from the other to self.
    const bool selfIsA = ColliderOf(contact->GetFixtureA()) == &self;
    const Vector2 n = selfIsA ? -FromB2(wm.normal) : FromB2(wm.normal);
    for (int i = 0; i < m->pointCount; ++i)
      out.contacts_.push_back(ContactPoint2D{FromB2(wm.points[i]), n, wm.separations[i], m->points[i].normalImpulse,
                                             m->points[i].tangentImpulse});
  }
}

void PhysicsScene2D::Deliver(EventKind kind, bool stay, bool trigger, Collider2D& self, Collider2D& other,
                             const Pair* pair) {
  GameObject* objects[2] = {&self.gameObject(), nullptr};
  // Hooks run on the collider's object and, for a collider on a child, on the object of its body
  // too; the comparison keeps a shared object from hearing twice.
  if (self.attached_ && &self.attached_->gameObject() != objects[0]) objects[1] = &self.attached_->gameObject();
  targets_.clear();
  for (GameObject* go : objects) {
    if (!go || !go->activeInHierarchy() || physics::DestroyPendingInChain(*go)) continue;
    // Components are collected as references before the first hook runs, since a hook may add or
    // destroy components while the list is walked. The list is a shared member, which works
    // because dispatches of one world do not nest.
    for (auto& c : go->components()) targets_.emplace_back(c.get());
  }
  if (targets_.empty()) return;
  if (!trigger) FillCollision(scratch_, self, other, kind == EventKind::Exit ? nullptr : pair);
  Ref<Collider2D> otherRef(other);
  for (const Ref<Component>& ref : targets_) {
    Component* c = ref.Get();
    // Checked just before each call, so a component that an earlier hook disabled or destroyed is
    // passed over.
    if (!c || !c->enabled() || c->IsDestroyPending()) continue;
    if (trigger) {
      Collider2D* o = otherRef.Get();
      // An earlier hook destroyed the other collider, so there is nothing left to pass to the
      // remaining components.
      if (!o) return;
      if (stay) c->OnTriggerStay2D(*o);
      else if (kind == EventKind::Enter) c->OnTriggerEnter2D(*o);
      else c->OnTriggerExit2D(*o);
    } else {
      if (stay) c->OnCollisionStay2D(scratch_);
      else if (kind == EventKind::Enter) c->OnCollisionEnter2D(scratch_);
      else c->OnCollisionExit2D(scratch_);
    }
  }
}

}  // namespace skewers

/*
 * Gives a scene object a Box2D body while the component is enabled, and keeps its settings in
 * plain fields the rest of the time. Acquire checks those fields, builds the body from them and
 * the transform, gathers the colliders below and then applies the mass; Release copies the
 * velocities back and hands the colliders to the world's pending list. Setters of numeric settings
 * refuse bad input with a log, store the field, then pass the value to the body if there is one,
 * so a value set without a body is picked up by the next Acquire. Speeds and angles are converted
 * between degrees and Box2D's radians at that border.
 */
#include "platform/physics/Rigidbody2D.h"

#include <cmath>
#include <limits>

#include "platform/base/Debug.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsScene2D.h"
#include "platform/scene/Reflect.h"

namespace skewers {

using physics::FromB2;

SKEWERS_REGISTER_COMPONENT(Rigidbody2D);

namespace {
// A value outside the enum, which a reflected field could carry, falls into the default and gives
// a dynamic body.
b2BodyType BodyTypeOf(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}
constexpr const char* kWho = "Rigidbody2D";
constexpr const char* kUnchanged = "it is unchanged";

std::string Beyond(float limit, const char* unit) {
  return "not finite or beyond " + physics::NumberText(limit) + " " + unit;
}
}  // namespace

Rigidbody2D::~Rigidbody2D() {
  // The body's user data points at this object, so the body has to go before the object does.
  if (world_) Release();
}

// Velocity is not listed, so it is not carried by reflection; the fields that are listed get
// written without the setters' checks or any call to the body.
void Rigidbody2D::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("bodyType", bodyType_);
  r.Field("simulated", simulated_);
  r.Field("useAutoMass", useAutoMass_);
  r.Field("mass", mass_);
  r.Field("gravityScale", gravityScale_);
  r.Field("linearDrag", drag_);
  r.Field("angularDrag", angularDrag_);
  r.Field("freezeRotation", freezeRotation_);
  r.Field("interpolation", interpolation_);
}

void Rigidbody2D::OnEnable() { Acquire(); }
void Rigidbody2D::OnDisable() { Release(); }

// Runs in Acquire before the body definition is filled. Each field is tested on its own, so one
// bad value does not reset the others.
void Rigidbody2D::CheckSettings() {
  const GameObject& go = gameObject();
  if (!physics::Within(velocity_, Physics2D::kMaxSpeed)) {
    physics::LogRefused(kWho, go, "velocity", physics::NumberText(velocity_), Beyond(Physics2D::kMaxSpeed, "units/s"),
                        "the body starts at rest");
    velocity_ = {};
  }
  if (!physics::Within(angularVelocity_, Physics2D::kMaxAngularSpeed)) {
    physics::LogRefused(kWho, go, "angular velocity", physics::NumberText(angularVelocity_),
                        Beyond(Physics2D::kMaxAngularSpeed, "degrees/s"), "the body starts without turning");
    angularVelocity_ = 0;
  }
  if (!std::isfinite(gravityScale_)) {
    physics::LogRefused(kWho, go, "gravity scale", physics::NumberText(gravityScale_), "not finite", "1 is used");
    gravityScale_ = 1;
  }
  // The finite test is needed beside the sign test: NaN < 0 is false, so NaN would pass as a valid
  // drag.
  if (!std::isfinite(drag_) || drag_ < 0) {
    physics::LogRefused(kWho, go, "linear drag", physics::NumberText(drag_), "not finite or negative", "0 is used");
    drag_ = 0;
  }
  if (!std::isfinite(angularDrag_) || angularDrag_ < 0) {
    physics::LogRefused(kWho, go, "angular drag", physics::NumberText(angularDrag_), "not finite or negative",
                        "0.05 is used");
    angularDrag_ = 0.05f;
  }
  // Written as a negated range so that NaN fails too: both comparisons are false for it, and the
  // mass falls back to 1.
  if (!(mass_ > 0 && mass_ <= Physics2D::kMaxMass)) {
    physics::LogRefused(kWho, go, "mass", physics::NumberText(mass_),
                        "not positive, not finite or beyond " + physics::NumberText(Physics2D::kMaxMass) + " kg",
                        "1 kg is used");
    mass_ = 1;
  }
}

void Rigidbody2D::Acquire() {
  // A second call while a body exists changes nothing, so the body is not made twice.
  if (world_) return;
  GameObject& go = gameObject();
  const Transform& t = go.transform();
  const Vector3 p = t.position();
  // Tested before world_ is set: a refused component keeps world_ and body_ null, so its setters
  // just store values and a later Release returns at once.
  if (!physics::Within(p.xy(), Physics2D::kMaxCoordinate) || !std::isfinite(t.rotation())) {
    physics::LogRefused(kWho, go, "placement", physics::NumberText(p.xy()) + " at " + physics::NumberText(t.rotation()) + " degrees",
                        Beyond(Physics2D::kMaxCoordinate, "units"),
                        "the body is left out of the simulation until it is enabled again within range");
    return;
  }
  CheckSettings();
  world_ = &Physics2D::WorldOf(go);
  scene_ = go.scene();
  b2BodyDef def;
  def.type = BodyTypeOf(bodyType_);
  def.position = {p.x, p.y};
  def.angle = t.rotation() * physics::kDegToRad;
  def.linearVelocity = physics::ToB2(velocity_);
  def.angularVelocity = angularVelocity_ * physics::kDegToRad;
  def.gravityScale = gravityScale_;
  def.linearDamping = drag_;
  def.angularDamping = angularDrag_;
  def.fixedRotation = freezeRotation_;
  def.enabled = simulated_;
  // Leads from a Box2D body back to its component, which must therefore stay at this address as
  // long as the body lives.
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
  body_ = world_->world().CreateBody(&def);
  // Both ends of the interpolation start at the same placement, so the first drawn frames do not
  // slide in from an earlier one.
  toPosition_ = fromPosition_ = {def.position.x, def.position.y};
  toAngle_ = fromAngle_ = def.angle;
  world_->AddBody(*this);
  // Body and transform agree at this point; the stamp records that, so that a later difference
  // means the transform was moved.
  stamp_ = CurrentStamp();
  // Colliders below that belonged to no body, or to one further up, move to this one; those
  // still in another world (the object changed scenes) join this one and find their body.
  for (Collider2D* c : go.GetComponentsInChildren<Collider2D>())
    if (c->world_ && c->attached_ != this && (c->world_ != world_ || c->FindBody() == this)) {
      // Leaving and joining again makes the collider look up its body afresh, now that this one is
      // in the world.
      c->Release(false);
      c->Acquire();
    }
  // Comes after the colliders have joined, because the mass data is worked out from the fixtures
  // on the body.
  ApplyMass();
  // Joints waiting for this body (enabled before it, as a parent's joint before a child's
  // body) are made now rather than at the next step.
  PhysicsScene2D* world = world_;
  // Goes by index and reads the size on each pass, so the loop holds up if the list grows
  // meanwhile. The local pointer stays usable even if world_ is cleared during these calls.
  for (std::size_t i = 0; i < world->joints_.size(); ++i) world->joints_[i]->Ensure();
  world->FlushEvents();
}

void Rigidbody2D::Release() {
  PhysicsScene2D* world = world_;
  if (!world) return;
  // Read before the body is destroyed: velocity() answers from these fields afterwards, and the
  // next Acquire starts the new body with them.
  velocity_ = FromB2(body_->GetLinearVelocity());
  angularVelocity_ = body_->GetAngularVelocity() * physics::kRadToDeg;
  // The colliders stay enabled: they find their new body (a parent's, or their own static
  // one) at the next step, unless they are disabled before it.
  for (Collider2D* c : colliders_) {
    // The fixtures belong to the body, so they are destroyed while it still exists, before the
    // collider forgets it.
    c->DestroyFixtures();
    c->attached_ = nullptr;
    c->body_ = nullptr;
    c->pending_ = true;
    world->pendingColliders_.push_back(c);
  }
  colliders_.clear();
  world->RemoveBody(*this);
  world->world().DestroyBody(body_);
  // Both pointers are cleared before the events are flushed, so code run by the flush finds no
  // body here, and a nested Release returns at once.
  body_ = nullptr;
  world_ = nullptr;
  // A move asked for but not yet carried out is dropped, so it cannot pull a body made later
  // towards an old target.
  moveTarget_ = rotateTarget_ = false;
  world->FlushEvents();
}

// Starts from the mass, centre and inertia Box2D computes from the shapes, then scales to mass_
// unless the automatic mass is wanted. With shapes of 4 kg and inertia 2 and a mass_ of 1, the
// scale is 0.25 and the inertia becomes 0.5; the centre of mass stays where the shapes put it.
// Bodies that are not dynamic are left alone.
void Rigidbody2D::ApplyMass() {
  if (!body_ || body_->GetType() != b2_dynamicBody) return;
  body_->ResetMassData();
  if (useAutoMass_) return;
  b2MassData md;
  body_->GetMassData(&md);
  // Without shape mass there is nothing to divide by; a scale of 1 leaves the inertia as it is.
  const float scale = md.mass > 0 ? mass_ / md.mass : 1;
  md.mass = mass_;
  md.I *= scale;
  body_->SetMassData(&md);
}

// For use after code here has written both the transform and the body, so that its own write is
// not taken for an outside move.
void Rigidbody2D::SyncStamp() { stamp_ = CurrentStamp(); }

// The parent pointer is compared as well as its stamp, so a change of parent shows even when both
// stamps have the same number. Without a parent the stamp part is 0.
Rigidbody2D::ChainStamp Rigidbody2D::CurrentStamp() const {
  const Transform& t = transform();
  const Transform* parent = t.parent();
  return {parent, parent ? parent->worldStamp() : 0, t.version()};
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  if (type == bodyType_) return;
  bodyType_ = type;
  if (!body_) return;
  body_->SetType(BodyTypeOf(type));
  // Changing the type makes Box2D recompute the mass from the shapes, so a mass of the body's own
  // has to be applied again.
  ApplyMass();
  world_->FlushEvents();
}

void Rigidbody2D::SetSimulated(bool simulated) {
  if (simulated == simulated_) return;
  simulated_ = simulated;
  if (!body_) return;
  // Disabling a Box2D body ends its contacts; the flush follows once the flag and the body agree.
  body_->SetEnabled(simulated);
  world_->FlushEvents();
}

// While a body exists the simulation changes its velocity, so the field may be out of date and the
// body is asked instead.
Vector2 Rigidbody2D::velocity() const { return body_ ? FromB2(body_->GetLinearVelocity()) : velocity_; }

void Rigidbody2D::SetVelocity(Vector2 v) {
  if (!physics::Within(v, Physics2D::kMaxSpeed)) {
    physics::LogRefused("Rigidbody2D.SetVelocity", gameObject(), "velocity", physics::NumberText(v),
                        Beyond(Physics2D::kMaxSpeed, "units/s"), kUnchanged);
    return;
  }
  velocity_ = v;
  if (!body_) return;
  body_->SetLinearVelocity(physics::ToB2(v));
  // A sleeping body is not moved by the solver, so a real velocity must wake it; setting zero lets
  // it sleep on.
  if (v.x != 0 || v.y != 0) body_->SetAwake(true);
}

float Rigidbody2D::angularVelocity() const {
  return body_ ? body_->GetAngularVelocity() * physics::kRadToDeg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (!physics::Within(degreesPerSecond, Physics2D::kMaxAngularSpeed)) {
    physics::LogRefused("Rigidbody2D.SetAngularVelocity", gameObject(), "angular velocity",
                        physics::NumberText(degreesPerSecond), Beyond(Physics2D::kMaxAngularSpeed, "degrees/s"),
                        kUnchanged);
    return;
  }
  angularVelocity_ = degreesPerSecond;
  if (!body_) return;
  // The field keeps degrees and the body gets radians: 180 degrees/s becomes about 3.14 rad/s.
  body_->SetAngularVelocity(degreesPerSecond * physics::kDegToRad);
  if (degreesPerSecond != 0) body_->SetAwake(true);
}

void Rigidbody2D::SetGravityScale(float scale) {
  if (!std::isfinite(scale)) {
    physics::LogRefused("Rigidbody2D.SetGravityScale", gameObject(), "gravity scale", physics::NumberText(scale),
                        "not finite", kUnchanged);
    return;
  }
  gravityScale_ = scale;
  if (body_) {
    body_->SetGravityScale(scale);
    // A body asleep would otherwise hang where it is under the new gravity.
    body_->SetAwake(true);
  }
}

void Rigidbody2D::SetDrag(float drag) {
  if (!std::isfinite(drag) || drag < 0) {
    physics::LogRefused("Rigidbody2D.SetDrag", gameObject(), "linear drag", physics::NumberText(drag),
                        "not finite or negative", kUnchanged);
    return;
  }
  drag_ = drag;
  // No wake-up is needed, since damping has no effect on a body at rest.
  if (body_) body_->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
  if (!std::isfinite(drag) || drag < 0) {
    physics::LogRefused("Rigidbody2D.SetAngularDrag", gameObject(), "angular drag", physics::NumberText(drag),
                        "not finite or negative", kUnchanged);
    return;
  }
  angularDrag_ = drag;
  if (body_) body_->SetAngularDamping(drag);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  if (body_) body_->SetFixedRotation(freeze);
}

void Rigidbody2D::SetUseAutoMass(bool autoMass) {
  useAutoMass_ = autoMass;
  // Serves both directions: ApplyMass first restores the shapes' mass, and then puts mass_ over it
  // if the flag is off.
  ApplyMass();
}

float Rigidbody2D::mass() const {
  // Without a body there are no shapes to weigh, so an automatic mass reads 0, while a mass of its
  // own is known already.
  if (!body_) return bodyType_ == RigidbodyType2D::Dynamic ? (useAutoMass_ ? 0 : mass_) : 0;
  return body_->GetMass();
}

void Rigidbody2D::SetMass(float kilograms) {
  if (!(kilograms > 0 && kilograms <= Physics2D::kMaxMass)) {
    physics::LogRefused("Rigidbody2D.SetMass", gameObject(), "mass", physics::NumberText(kilograms),
                        "not positive, not finite or beyond " + physics::NumberText(Physics2D::kMaxMass) + " kg",
                        kUnchanged);
    return;
  }
  mass_ = kilograms;
  // With the automatic mass on, the new value is stored but not applied; it counts once
  // SetUseAutoMass(false) is called.
  ApplyMass();
}

Vector2 Rigidbody2D::position() const {
  return body_ ? FromB2(body_->GetPosition()) : transform().position().xy();
}

float Rigidbody2D::rotation() const {
  return body_ ? body_->GetAngle() * physics::kRadToDeg : transform().rotation();
}

void Rigidbody2D::SetPosition(Vector2 p) {
  if (!physics::Within(p, Physics2D::kMaxCoordinate)) {
    physics::LogRefused("Rigidbody2D.SetPosition", gameObject(), "position", physics::NumberText(p),
                        Beyond(Physics2D::kMaxCoordinate, "units"), kUnchanged);
    return;
  }
  Transform& t = transform();
  t.SetPosition({p.x, p.y, t.position().z});
  if (!body_) return;
  body_->SetTransform(physics::ToB2(p), body_->GetAngle());
  body_->SetAwake(true);
  // Setting both ends makes a teleport show as a jump instead of a slide across the gap.
  toPosition_ = fromPosition_ = p;
  // Must follow the transform write above, which changes what the stamp records.
  SyncStamp();
}

void Rigidbody2D::SetRotation(float degrees) {
  if (!std::isfinite(degrees)) {
    physics::LogRefused("Rigidbody2D.SetRotation", gameObject(), "rotation", physics::NumberText(degrees), "not finite",
                        kUnchanged);
    return;
  }
  transform().SetRotation(degrees);
  if (!body_) return;
  body_->SetTransform(body_->GetPosition(), degrees * physics::kDegToRad);
  body_->SetAwake(true);
  // These ends are in radians, unlike the argument. The position's ends are left alone, as a turn
  // does not move the body.
  toAngle_ = fromAngle_ = degrees * physics::kDegToRad;
  SyncStamp();
}

// Records the target without touching body or transform; a second call before the step replaces
// the first. Without a body the request is dropped, not kept for later.
void Rigidbody2D::MovePosition(Vector2 p) {
  if (!physics::Within(p, Physics2D::kMaxCoordinate)) {
    physics::LogRefused("Rigidbody2D.MovePosition", gameObject(), "target position", physics::NumberText(p),
                        Beyond(Physics2D::kMaxCoordinate, "units"), "the body does not move");
    return;
  }
  if (!body_) return;
  moveTarget_ = true;
  movePosition_ = p;
}

void Rigidbody2D::MoveRotation(float degrees) {
  if (!std::isfinite(degrees)) {
    physics::LogRefused("Rigidbody2D.MoveRotation", gameObject(), "target rotation", physics::NumberText(degrees),
                        "not finite", "the body does not turn");
    return;
  }
  if (!body_) return;
  rotateTarget_ = true;
  // Kept in degrees, unlike the interpolation angles.
  moveRotation_ = degrees;
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
  // With the largest float as the limit, the check rules out values that are not finite and sets
  // no practical bound.
  if (!physics::Within(force, std::numeric_limits<float>::max())) {
    physics::LogRefused("Rigidbody2D.AddForce", gameObject(), "force", physics::NumberText(force), "not finite",
                        "it is not applied");
    return;
  }
  if (!body_) return;
  // An impulse changes the velocity at once: 10 N·s on 2 kg adds 5 units/s. A force is summed
  // until the step. The flag wakes the body, and Box2D ignores both calls on a body that is not
  // dynamic.
  if (mode == ForceMode2D::Impulse) body_->ApplyLinearImpulseToCenter(physics::ToB2(force), true);
  else body_->ApplyForceToCenter(physics::ToB2(force), true);
}

void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode) {
  if (!physics::Within(force, std::numeric_limits<float>::max()) ||
      !physics::Within(worldPoint, Physics2D::kMaxCoordinate)) {
    physics::LogRefused("Rigidbody2D.AddForceAtPosition", gameObject(), "force",
                        physics::NumberText(force) + " at " + physics::NumberText(worldPoint),
                        "not finite, or applied beyond " + physics::NumberText(Physics2D::kMaxCoordinate) + " units",
                        "it is not applied");
    return;
  }
  if (!body_) return;
  // A point off the centre of mass also turns the body: a force of (0, 10) applied 2 units to the
  // right of it gives a torque of 20 N·m, counter-clockwise.
  if (mode == ForceMode2D::Impulse) body_->ApplyLinearImpulse(physics::ToB2(force), physics::ToB2(worldPoint), true);
  else body_->ApplyForce(physics::ToB2(force), physics::ToB2(worldPoint), true);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (!std::isfinite(torque)) {
    physics::LogRefused("Rigidbody2D.AddTorque", gameObject(), "torque", physics::NumberText(torque), "not finite",
                        "it is not applied");
    return;
  }
  if (!body_) return;
  if (mode == ForceMode2D::Impulse) body_->ApplyAngularImpulse(torque, true);
  else body_->ApplyTorque(torque, true);
}

bool Rigidbody2D::IsAwake() const { return body_ && body_->IsAwake(); }
void Rigidbody2D::WakeUp() {
  if (body_) body_->SetAwake(true);
}

}  // namespace skewers

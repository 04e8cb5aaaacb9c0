/*
 * Keeps one Box2D distance joint in step with the component's settings, which hold whether or not
 * that joint exists. Enabling registers the component with a physics world and calls Ensure, which
 * checks that both bodies are ready before Build turns the settings into a joint. Most setters
 * store their value and rebuild a live joint, while SetDistance adjusts it in place. Destroy drops
 * only the joint, so the registration survives each rebuild.
 */
#include "platform/physics/DistanceJoint2D.h"

#include "platform/base/Debug.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsScene2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(DistanceJoint2D);

// The world holds this component by address, so it must be unregistered before the memory goes.
// Both calls do nothing if OnDisable already ran.
DistanceJoint2D::~DistanceJoint2D() {
  Destroy();
  Unregister();
}

void DistanceJoint2D::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("connectedBody", connectedBody_);
  r.Field("anchor", anchor_);
  r.Field("connectedAnchor", connectedAnchor_);
  r.Field("distance", distance_);
  r.Field("autoConfigureDistance", autoConfigureDistance_);
  r.Field("maxDistanceOnly", maxDistanceOnly_);
  r.Field("enableCollision", enableCollision_);
}

void DistanceJoint2D::OnEnable() {
  // Registration comes first because Ensure may find a body not ready yet, and the world can then
  // retry.
  Register(Physics2D::WorldOf(gameObject()));
  Ensure();
}

void DistanceJoint2D::OnDisable() {
  Destroy();
  Unregister();
}

void DistanceJoint2D::Register(PhysicsScene2D& world) {
  // Keeps a repeated call, such as the one at the end of each Build, from adding the joint to the
  // same world twice.
  if (world_ == &world) return;
  Unregister();
  world.AddJoint(*this);
  world_ = &world;
}

void DistanceJoint2D::Unregister() {
  if (world_) world_->RemoveJoint(*this);
  world_ = nullptr;
}

void DistanceJoint2D::SetConnectedBody(Rigidbody2D* body) {
  connectedBody_ = body;
  // A new connection may log its own world error.
  refusedWorld_ = false;
  Destroy();
  if (isActiveAndEnabled()) Ensure();
}

void DistanceJoint2D::SetAnchor(Vector2 a) {
  anchor_ = a;
  // With no joint yet the value just waits for the next Build. With autoConfigureDistance on, a
  // rebuild also measures the length again.
  if (joint_) Build();
}

void DistanceJoint2D::SetConnectedAnchor(Vector2 a) {
  connectedAnchor_ = a;
  if (joint_) Build();
}

void DistanceJoint2D::SetDistance(float d) {
  if (!physics::Within(d, Physics2D::kMaxCoordinate) || d < 0) {
    physics::LogRefused("DistanceJoint2D.SetDistance", gameObject(), "distance", physics::NumberText(d),
                        "negative, not finite or beyond " + physics::NumberText(Physics2D::kMaxCoordinate) + " units",
                        "it is unchanged");
    return;
  }
  distance_ = d;
  // Otherwise the next Build would measure over the length just set.
  autoConfigureDistance_ = false;
  if (auto* j = static_cast<b2DistanceJoint*>(joint_)) {
    // Each bound is clamped against the other: widen the minimum first, so a shorter rope
    // takes its new maximum instead of keeping the old one.
    j->SetLength(d);
    j->SetMinLength(0.0f);
    j->SetMaxLength(d);
    j->SetMinLength(maxDistanceOnly_ ? 0.0f : d);
    j->GetBodyA()->SetAwake(true);
    j->GetBodyB()->SetAwake(true);
  }
}

void DistanceJoint2D::SetMaxDistanceOnly(bool on) {
  maxDistanceOnly_ = on;
  if (joint_) Build();
}

void DistanceJoint2D::SetEnableCollision(bool on) {
  enableCollision_ = on;
  if (joint_) Build();
}

void DistanceJoint2D::Ensure() {
  if (joint_ || !isActiveAndEnabled()) return;
  Rigidbody2D* own = GetComponent<Rigidbody2D>();
  if (!own || !own->body_) return;
  Rigidbody2D* other = connectedBody_.Get();
  if (connectedBody_.Id() && !other) return;  // the connected body is gone: nothing to hold
  // Waits for the connected body, since Build would otherwise tie this end to the ground.
  if (other && !other->body_) return;
  if (other && other->world_ != own->world_) {
    if (!refusedWorld_)
      Debug::LogError("DistanceJoint2D: '" + gameObject().name() + "' and its connected body '" +
                      other->gameObject().name() + "' are in different physics worlds; the joint is not made");
    refusedWorld_ = true;
    return;
  }
  Build();
}

void DistanceJoint2D::Build() {
  Destroy();
  Rigidbody2D* own = GetComponent<Rigidbody2D>();
  if (!own || !own->body_) return;
  Rigidbody2D* other = connectedBody_.Get();
  PhysicsScene2D* world = own->world_;
  b2Body* a = own->body_;
  b2Body* b = other && other->body_ ? other->body_ : &world->ground();
  // A Box2D joint needs two different bodies.
  if (a == b) return;
  const Vector2 anchorA = transform().TransformPoint(anchor_).xy();
  const Vector2 anchorB = other ? other->transform().TransformPoint(connectedAnchor_).xy() : connectedAnchor_;
  // The measured length is stored, so turning the automatic mode off later keeps the last one.
  if (autoConfigureDistance_) distance_ = Vector2::Distance(anchorA, anchorB);
  if (!physics::Within(anchorA, Physics2D::kMaxCoordinate) || !physics::Within(anchorB, Physics2D::kMaxCoordinate) ||
      !physics::Within(distance_, Physics2D::kMaxCoordinate) || distance_ < 0) {
    if (!refusedRange_)
      physics::LogRefused("DistanceJoint2D", gameObject(), "anchors and distance",
                        physics::NumberText(anchorA) + " to " + physics::NumberText(anchorB) + ", " +
                            physics::NumberText(distance_),
                        "not finite or beyond " + physics::NumberText(Physics2D::kMaxCoordinate) + " units",
                          "the joint is not made");
    // Logs once for a run of refused builds; the next build within range clears it.
    refusedRange_ = true;
    return;
  }
  refusedRange_ = false;
  b2DistanceJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  // Box2D body frames carry no scale, so anchors pass through world space. With scale 2 and the
  // object unrotated at the origin, anchor (1, 0) becomes (2, 0) in the body's frame.
  def.localAnchorA = a->GetLocalPoint(physics::ToB2(anchorA));
  def.localAnchorB = b->GetLocalPoint(physics::ToB2(anchorB));
  def.length = distance_;
  def.maxLength = distance_;
  // For distance 3 the allowed range is 0 to 3 as a rope and 3 to 3 otherwise. Zero stiffness
  // leaves these limits without a spring.
  def.minLength = maxDistanceOnly_ ? 0.0f : distance_;
  def.stiffness = 0;
  def.damping = 0;
  def.collideConnected = enableCollision_;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
  joint_ = world->world().CreateJoint(&def);
  jointWorld_ = world;
  Register(*world);
  // Creating a joint does not wake bodies, and a sleeping pair would ignore it.
  a->SetAwake(true);
  b->SetAwake(true);
}

void DistanceJoint2D::Destroy() {
  // The joint must be freed by the world that made it, which is tracked apart from the
  // registration.
  if (joint_ && jointWorld_) jointWorld_->world().DestroyJoint(joint_);
  joint_ = nullptr;
  jointWorld_ = nullptr;
}

}  // namespace skewers

// Rigidbody2D: puts an object under 2D physics. The engine owns the Box2D body; it is made
// when the component is enabled on an active object and freed when it is disabled.
//
// The body and the transform follow each other: after each step the body's placement is
// written to the transform (position x, y and z rotation; z is kept); before each step a
// transform that was moved — by code, or because a parent moved or the object was re-parented
// — moves the body there (a teleport: velocity is kept). Parents of a body are not moved by it.
//
// Units: positions in world units, velocity in units/s, angles in degrees, angular velocity in
// degrees/s, mass in kilograms, forces in newtons.
//
// Supports: dynamic, kinematic and static bodies; the simulated flag; velocity, angular
// velocity, gravity scale, drag, frozen rotation; a mass of its own (the default, 1) or one
// computed from the colliders' density; forces, impulses and torques; MovePosition and
// MoveRotation (reach the placement in the next step); interpolation (see below). Does not
// support: sleeping settings, continuous collision per body.
//
// Interpolation: a body with `interpolation` set to Interpolate is drawn between its last two
// step placements, so 50 Hz physics looks smooth at 60 Hz or 144 Hz. The transform holds the
// true placement right after each step (FixedUpdate and contact hooks see it) and the drawn one
// from the engine's Animation phase on (LateUpdate and rendering see it), one step behind.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

class b2Body;

namespace skewers {

class Collider2D;
class PhysicsScene2D;
class Transform;
class Scene;

enum class RigidbodyType2D : std::int32_t { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D : std::int32_t { Force = 0, Impulse = 1 };
enum class RigidbodyInterpolation2D : std::int32_t { None = 0, Interpolate = 1 };

class Rigidbody2D final : public Component {
  SKEWERS_TYPE(Rigidbody2D, Component, "Skewers.Rigidbody2D")

 public:
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return bodyType_; }
  void SetBodyType(RigidbodyType2D type);
  bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
  /// A body that is not simulated takes part in nothing (no motion, no contacts) but keeps its
  /// settings and velocity.
  bool simulated() const { return simulated_; }
  void SetSimulated(bool simulated);

  /// Linear velocity, units/s.
  Vector2 velocity() const;
  void SetVelocity(Vector2 v);
  /// Angular velocity, degrees/s, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  /// Multiplies the world's gravity for this body (1 by default).
  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);
  /// Whether the transform is drawn between the last two step placements (None by default).
  RigidbodyInterpolation2D interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation2D mode) { interpolation_ = mode; }

  /// With useAutoMass the mass comes from the colliders' areas and densities; otherwise it is
  /// `mass` (1 by default), whatever the shapes.
  bool useAutoMass() const { return useAutoMass_; }
  void SetUseAutoMass(bool autoMass);
  /// The body's mass in kilograms (0 for kinematic and static bodies, and before any shape).
  float mass() const;
  /// Sets the mass of a body that does not use its shapes' mass; a value that is not positive,
  /// not finite or beyond Physics2D::kMaxMass is refused with an error.
  void SetMass(float kilograms);

  /// The body's world position and rotation (degrees), as of the last step or teleport.
  Vector2 position() const;
  float rotation() const;
  /// Teleports the body and its transform now. Every setter here refuses, with an error naming
  /// the object and the value unchanged, what is not finite or beyond Physics2D's limits;
  /// a body enabled at such a placement is left out of the simulation.
  void SetPosition(Vector2 p);
  void SetRotation(float degrees);
  /// Moves the body to `p` during the next step, as if it had the velocity to get there; its
  /// own velocity is kept for the steps after.
  void MovePosition(Vector2 p);
  void MoveRotation(float degrees);

  /// A force (newtons, applied over the next step) or an impulse (N·s, at once) at the centre
  /// of mass.
  void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  /// A torque (N·m) or angular impulse, counter-clockwise.
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  bool IsAwake() const;
  void WakeUp();
  /// True while the component is enabled on an active object in a world.
  bool hasBody() const { return body_ != nullptr; }
  /// The colliders that move with this body.
  const std::vector<Collider2D*>& attachedColliders() const { return colliders_; }
  /// The world the body is in; null while it has none.
  PhysicsScene2D* physicsScene() const { return world_; }

  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsScene2D;
  friend class Collider2D;
  friend class DistanceJoint2D;
  friend class FreeFlight2D;

  void Acquire();
  /// Puts back the default of every setting that Box2D cannot take (a field read from a
  /// template bypasses the setters), each with an error naming the object.
  void CheckSettings();
  void Release();
  void ApplyMass();
  void SyncStamp();

  RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
  bool simulated_ = true;
  float gravityScale_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool freezeRotation_ = false;
  RigidbodyInterpolation2D interpolation_ = RigidbodyInterpolation2D::None;
  bool useAutoMass_ = false;
  float mass_ = 1;
  Vector2 velocity_;          // kept while there is no body
  float angularVelocity_ = 0; // degrees/s, kept while there is no body

  PhysicsScene2D* world_ = nullptr;
  Scene* scene_ = nullptr;
  b2Body* body_ = nullptr;
  std::vector<Collider2D*> colliders_;
  /// The transform chain as it was when body and transform last agreed: the transform's own
  /// version, its parent and the parent's world stamp. Taking it reads the parent's cached world
  /// placement and never rebuilds the body's own, which each step's write-back leaves stale.
  struct ChainStamp {
    const Transform* parent = nullptr;
    std::uint64_t parentStamp = 0;
    std::uint32_t version = 0;
    bool operator==(const ChainStamp&) const = default;
  };
  ChainStamp CurrentStamp() const;
  ChainStamp stamp_;
  std::uint32_t index_ = 0;
  bool moveTarget_ = false, rotateTarget_ = false;
  Vector2 movePosition_;
  float moveRotation_ = 0;
  Vector2 savedVelocity_;
  float savedAngular_ = 0;
  Vector2 fromPosition_, toPosition_;  // placements before and after the last step (interpolation)
  float fromAngle_ = 0, toAngle_ = 0;   // radians
};

}  // namespace skewers

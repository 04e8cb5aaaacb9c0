// DistanceJoint2D: keeps a point of this object's body at a fixed distance from a point of the
// connected body (a rope of fixed length, or at most that length with maxDistanceOnly). With
// no connected body the other end is the world point `connectedAnchor`.
//
// The joint needs a Rigidbody2D on its own object. It is made when the component is enabled
// and both bodies exist, made again when the connected body changes, and remade at the next
// step when one of its bodies was remade (disabled and enabled again). Both bodies must be in
// the same world; a connected body in another world is refused with an error.
//
// Supports: anchors (in the local space of each body's object, scale included), a fixed distance or an
// automatic one (measured when the joint is made), a maximum-distance-only rope, collisions
// between the two bodies on or off (off by default). Does not support: springs, breaking forces.
#pragma once

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

class b2Joint;

namespace skewers {

class Rigidbody2D;
class PhysicsScene2D;

class DistanceJoint2D final : public Component {
  SKEWERS_TYPE(DistanceJoint2D, Component, "Skewers.DistanceJoint2D")

 public:
  ~DistanceJoint2D() override;

  /// The body at the far end; null for a joint to the world point `connectedAnchor`.
  Rigidbody2D* connectedBody() const { return connectedBody_.Get(); }
  /// Connects another body (null: the world point), at once when both bodies exist.
  void SetConnectedBody(Rigidbody2D* body);
  /// This end, in the local space of this object.
  Vector2 anchor() const { return anchor_; }
  void SetAnchor(Vector2 a);
  /// The far end, in the local space of the connected body, or a world point without one.
  Vector2 connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(Vector2 a);
  /// The length kept, in world units. Setting it turns autoConfigureDistance off.
  float distance() const { return distance_; }
  void SetDistance(float d);
  /// When set, the distance is measured between the anchors each time the joint is made.
  bool autoConfigureDistance() const { return autoConfigureDistance_; }
  void SetAutoConfigureDistance(bool on) { autoConfigureDistance_ = on; }
  /// When set, the ends may come closer than `distance` (a rope); otherwise the distance is fixed.
  bool maxDistanceOnly() const { return maxDistanceOnly_; }
  void SetMaxDistanceOnly(bool on);
  /// Whether the two connected bodies collide with each other.
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool on);

  /// True while the Box2D joint exists.
  bool isConnected() const { return joint_ != nullptr; }

  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsScene2D;
  friend class Rigidbody2D;
  friend struct PhysicsListener;

  /// Makes the joint when it is missing and can be made.
  void Ensure();
  void Build();
  /// Frees the Box2D joint; the component stays registered to be made again.
  void Destroy();
  void Register(PhysicsScene2D& world);
  void Unregister();

  Ref<Rigidbody2D> connectedBody_;
  Vector2 anchor_;
  Vector2 connectedAnchor_;
  float distance_ = 1;
  bool autoConfigureDistance_ = true;
  bool maxDistanceOnly_ = false;
  bool enableCollision_ = false;

  PhysicsScene2D* world_ = nullptr;       // the world that retries the joint each step
  PhysicsScene2D* jointWorld_ = nullptr;  // the world the Box2D joint lives in
  b2Joint* joint_ = nullptr;
  bool refusedWorld_ = false;  // the world error was logged for this connection
  bool refusedRange_ = false;  // the last build was refused for anchors or a distance out of range
};

}  // namespace skewers

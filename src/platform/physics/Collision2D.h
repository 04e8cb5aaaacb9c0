// Collision2D: what a collision hook learns about one touching pair, seen from the receiving
// collider ("this") towards the other one.
//
// Normals point from the other collider towards this one: a ball resting on the ground
// receives (0, 1), the ground receives (0, -1). relativeVelocity is the other body's velocity
// minus this one's (a ball falling at 5 units/s onto still ground receives (0, 5)).
// Exit hooks carry no contact points (the pair has stopped touching).
//
// Values are copied when the hook runs; the references read as null once their targets are
// destroyed. A handler may keep a copy.
//
// Supports: both colliders and bodies, every contact point of every touching piece, normals,
// separations and impulses, relative velocity. Does not support: friction or restitution of
// the pair, contact filtering from the hook (the pair has already touched).
#pragma once

#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Object.h"

namespace skewers {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

/// One point of contact, in world units.
struct ContactPoint2D {
  Vector2 point;           ///< world position of the contact
  Vector2 normal;          ///< unit normal, from the other collider towards this one
  float separation = 0;    ///< negative when the shapes overlap
  float normalImpulse = 0; ///< impulse the solver applied along the normal in the last step (N·s)
  float tangentImpulse = 0;
};

class Collision2D {
 public:
  /// The other collider of the pair.
  Collider2D* collider() const { return collider_.Get(); }
  /// The receiving collider.
  Collider2D* otherCollider() const { return otherCollider_.Get(); }
  /// The other collider's body; null for a collider without one.
  Rigidbody2D* rigidbody() const { return rigidbody_.Get(); }
  /// The receiving collider's body; null for a collider without one.
  Rigidbody2D* otherRigidbody() const { return otherRigidbody_.Get(); }
  /// The other collider's object; null once it is destroyed.
  GameObject* gameObject() const;
  Transform* transform() const;

  int contactCount() const { return static_cast<int>(contacts_.size()); }
  /// Contact `i` (0 <= i < contactCount()).
  const ContactPoint2D& GetContact(int i) const { return contacts_[static_cast<std::size_t>(i)]; }
  const std::vector<ContactPoint2D>& contacts() const { return contacts_; }
  /// The other body's velocity minus this one's, in units/s.
  Vector2 relativeVelocity() const { return relativeVelocity_; }

 private:
  friend class PhysicsScene2D;
  Ref<Collider2D> collider_;
  Ref<Collider2D> otherCollider_;
  Ref<Rigidbody2D> rigidbody_;
  Ref<Rigidbody2D> otherRigidbody_;
  std::vector<ContactPoint2D> contacts_;
  Vector2 relativeVelocity_;
};

}  // namespace skewers

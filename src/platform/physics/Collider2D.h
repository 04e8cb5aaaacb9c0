// Collider2D: the shape of an object for 2D physics; the base of the box, circle, capsule and
// polygon colliders.
//
// A collider belongs to the nearest enabled Rigidbody2D on its object or its parents and moves
// with it; a collider with no body above it is static and stays where its transform puts it
// (moving the transform, or a parent of it, moves it at the next step). Shapes follow the
// object's world scale; a shape that a scale makes smaller than Box2D can hold (a level grown
// from zero size) is left out until it grows.
//
// Contacts: a collider whose `isTrigger` is set is a sensor — it reports OnTriggerEnter2D /
// Stay2D / Exit2D and pushes nothing; others report OnCollisionEnter2D / Stay2D / Exit2D. Hooks
// go to the enabled components of the collider's object and, when the body sits on another
// object, of the body's object too. A collider made of several pieces (capsule, polygon)
// reports once per touching collider, not once per piece.
//
// Supports: offset, trigger flag, friction, bounciness, density (used when the body computes
// its mass), enabling and disabling, the object's physics layer (the layer matrix, checked
// again when the layer changes). Does not support: material assets, per-collider layer masks,
// edge and chain shapes, composite colliders.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

class b2Body;
class b2Fixture;

namespace skewers {

class Rigidbody2D;
class PhysicsScene2D;

/// One convex piece of a collider, in the body's frame (units): a circle or a convex polygon
/// of at most 8 vertices.
struct ShapePiece {
  static constexpr int kMaxVertices = 8;
  bool circle = false;
  Vector2 center;  ///< circle centre
  float radius = 0;
  std::array<Vector2, kMaxVertices> points{};  ///< polygon vertices
  int count = 0;
};

class Collider2D : public Component {
  SKEWERS_TYPE(Collider2D, Component, "Skewers.Collider2D")

 public:
  ~Collider2D() override;

  /// Centre of the shape in the object's local space, before scale.
  Vector2 offset() const { return offset_; }
  void SetOffset(Vector2 offset);
  /// A trigger is a sensor: it reports contacts and pushes nothing.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  /// Coulomb friction, 0 and up (0.4 by default).
  float friction() const { return friction_; }
  void SetFriction(float friction);
  /// Restitution: 0 (no bounce) to 1 (a perfect bounce).
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);
  /// Mass per square unit, used when the body computes its mass from its shapes.
  float density() const { return density_; }
  void SetDensity(float density);

  /// The body this collider moves with; null for a static collider.
  Rigidbody2D* attachedRigidbody() const { return attached_; }
  /// True when the collider is in a world with at least one shape built.
  bool hasShapes() const { return !fixtures_.empty(); }
  /// True when the world point lies inside one of the collider's shapes.
  bool OverlapPoint(Vector2 worldPoint) const;
  /// True when this collider and `other` are touching now (as of the last step).
  bool IsTouching(const Collider2D& other) const;

  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider2D() = default;
  /// Appends the collider's pieces, mapping its local points (offset included, before scale)
  /// through `toBody`, the affine map from the object's local space to the body's frame.
  virtual void BuildPieces(const Transform::Affine& toBody, std::vector<ShapePiece>& out) const = 0;
  /// Builds the shapes again after a change of a field that shapes them.
  void ShapeChanged();

 private:
  friend class PhysicsScene2D;
  friend class Rigidbody2D;
  friend struct PhysicsListener;

  /// Joins the world of the object's scene, on the nearest body or a static body of its own.
  void Acquire();
  /// Leaves the world; with `flush`, reports the exits this causes at once.
  void Release(bool flush = true);
  /// Builds the fixtures again from the current placement; with `applyMass` the body's mass
  /// is set again after.
  void BuildFixtures(bool applyMass = true);
  void DestroyFixtures();
  /// The nearest enabled body on this object or its parents, in this collider's world.
  Rigidbody2D* FindBody() const;
  Transform::Affine FrameToBody() const;

  Vector2 offset_;
  bool isTrigger_ = false;
  float friction_ = 0.4f;
  float bounciness_ = 0;
  float density_ = 1;

  PhysicsScene2D* world_ = nullptr;
  Scene* scene_ = nullptr;
  Rigidbody2D* attached_ = nullptr;
  b2Body* body_ = nullptr;  // the attached body's, or this collider's own static body
  bool ownBody_ = false;
  bool shapeRefused_ = false;  // the last build left a shape out for being out of range
  bool pending_ = false;    // waits in its world for a body to move to
  std::vector<b2Fixture*> fixtures_;
  Transform::Affine frame_;  // the map the fixtures were built with
  std::uint64_t stamp_ = 0;  // placement stamp of the transforms that shape it
  int layer_ = 0;
  std::uint32_t index_ = 0;  // place in the world's collider list
};

}  // namespace skewers

// Physics2D: the global face of 2D physics — gravity, the layer matrix, automatic simulation,
// and the worlds of the scenes.
//
// Worlds. Every engine has one default world, made when physics is first used in the run and
// kept with the persistent scene (so it lives as long as the engine). A scene given a local
// world with CreateLocalPhysics (the trajectory preview's scene) simulates its bodies apart:
// bodies of one world never touch another's. A body or collider joins the world of the scene
// its object is in when it is enabled, and moves (at the next step of its old world) when its
// object moves to a scene of another world or its scene is given a world of its own.
//
// Stepping. With autoSimulation on (the default) the engine steps the default world once per
// fixed step, in its PhysicsStep phase, by the fixed step. With it off, nothing steps by itself:
// the game calls Simulate (default world) or PhysicsScene2D::Simulate each step, with the time
// it wants (the fixed step times its physics factor). Local worlds are never stepped
// automatically.
//
// Supports: global gravity (units/s², read from settings/Physics2D and changeable), 32 layers
// with a collision matrix, automatic or manual stepping, interpolated bodies of the default
// world (drawn in the Animation phase); ray casts and point and circle overlaps filtered by a
// layer mask, on the default world here and on any world through PhysicsScene2D. Does not
// support: shape casts, interpolation in local worlds, more than one world per scene.
#pragma once

#include "platform/base/Math.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RaycastHit2D.h"

#include <vector>

namespace skewers {

class Collider2D;
class PhysicsScene2D;
class Scene;
class GameObject;

class Physics2D {
 public:
  /// The largest magnitudes the physics layer takes from templates and code. They are far
  /// beyond any level (the design area is 6.4 x 9.6 units) and well inside what Box2D computes
  /// with; a value beyond them, or one that is not finite, would make Box2D assert or fill the
  /// world with NaN, so it is refused with an error naming the object.
  static constexpr float kMaxCoordinate = 1e6f;    ///< positions, shape extents, joint lengths: units
  static constexpr float kMaxSpeed = 1e6f;         ///< linear velocity: units/s
  static constexpr float kMaxAngularSpeed = 1e7f;  ///< angular velocity: degrees/s
  static constexpr float kMaxMass = 1e9f;          ///< kilograms
  static constexpr float kMaxGravity = 1e4f;       ///< each component of gravity: units/s2

  /// The gravity of every world, in world units per second squared; (0, -9.81) unless the
  /// settings file says otherwise. Applied at each step.
  static Vector2 gravity();
  /// A gravity that is not finite or beyond kMaxGravity is refused with an error; the old one stays.
  static void SetGravity(Vector2 g);

  /// True when the engine steps the default world each fixed step by itself.
  static bool autoSimulation();
  static void SetAutoSimulation(bool on);

  /// Steps the default world by `seconds` now (sync transforms, step, write transforms back,
  /// dispatch contacts). False when `seconds` is not positive or when called from inside a
  /// contact handler of that world, or when `seconds` is not finite.
  static bool Simulate(float seconds);

  /// Whether queries report trigger colliders (true by default). Contacts are not affected.
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  /// Queries on the default world; see PhysicsScene2D for what each reports.
  static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = 1.0e6f,
                              LayerMask layerMask = kAllLayers);
  static Collider2D* OverlapPoint(Vector2 point, LayerMask layerMask = kAllLayers);
  static Collider2D* OverlapCircle(Vector2 center, float radius, LayerMask layerMask = kAllLayers);
  static int OverlapCircleAll(Vector2 center, float radius, std::vector<Collider2D*>& results,
                              LayerMask layerMask = kAllLayers);

  /// The engine's default world.
  static PhysicsScene2D& defaultPhysicsScene();
  /// The world whose bodies `scene` holds: its local world, or the default world.
  static PhysicsScene2D& GetPhysicsScene(Scene& scene);
  /// Gives `scene` its own world (kept by the scene, freed with it) and returns it; a scene that
  /// has one already keeps it. The persistent scene always uses the default world.
  static PhysicsScene2D& CreateLocalPhysics(Scene& scene);

  /// The layer collision matrix of this run (settings/Physics2D, then changes by code).
  static PhysicsLayers& layers();
  /// Makes layers `a` and `b` pass through each other, or collide again.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true) { layers().IgnoreLayerCollision(a, b, ignore); }
  static bool GetIgnoreLayerCollision(int a, int b) { return !layers().Collides(a, b); }

  /// The world an object's bodies belong to (that of its scene).
  static PhysicsScene2D& WorldOf(const GameObject& go);
};

}  // namespace skewers

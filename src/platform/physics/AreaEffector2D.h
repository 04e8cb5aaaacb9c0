// AreaEffector2D: a force field. Each physics step, every dynamic body that touches one of the
// trigger colliders on the effector's object is pushed by a force of `forceMagnitude` newtons
// at `forceAngle` degrees, and slowed by the effector's linear and angular drag.
//
// The angle is counted counter-clockwise from the x axis, in the object's own frame (it turns
// with the object) or, with `useGlobalAngle`, in the world's. Drag is per second and does not
// depend on the body's mass: a body with velocity v receives -drag · mass · v, and an angular
// velocity w a torque of -angularDrag · inertia · w. A body is pushed once per step however many
// of its colliders or of the effector's triggers touch. Only bodies whose collider sits on a
// layer of `colliderMask` are affected (-1, every bit set, is every layer).
//
// The force applies from the step after the body's first contact with the trigger is reported
// (the world knows what touches from its last step) until the step that reports the exit.
//
// Settings Box2D cannot take (a force or angle that is not finite, a force beyond kMaxForce, a
// negative or non-finite drag) are refused with an error naming the object when the effector is
// enabled, and the default is used; set from code later, they stop the effector until mended.
//
// Supports: world or local angle, magnitude, linear and angular drag, a layer mask, several
// trigger colliders on the object. Does not support: force variation, force applied at the
// collider instead of the body's centre of mass, non-trigger colliders (they are ignored).
#pragma once

#include <cstdint>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace skewers {

class PhysicsScene2D;

class AreaEffector2D final : public Component {
  SKEWERS_TYPE(AreaEffector2D, Component, "Skewers.AreaEffector2D")

 public:
  ~AreaEffector2D() override;

  /// Direction of the force, degrees counter-clockwise from the x axis.
  float forceAngle = 0;
  /// Size of the force, newtons (a 1 kg body gains forceMagnitude units/s every second).
  float forceMagnitude = 0;
  /// When set, forceAngle is in world space; otherwise it turns with the object.
  bool useGlobalAngle = false;
  /// Linear drag per second given to bodies inside (0 = none).
  float drag = 0;
  /// Angular drag per second given to bodies inside (0 = none).
  float angularDrag = 0;
  /// Layers whose bodies are affected, one bit per layer; -1 is all of them.
  std::int32_t colliderMask = -1;

  /// The largest force magnitude taken, newtons.
  static constexpr float kMaxForce = 1e9f;

  /// The force's unit direction in world space now.
  Vector2 ForceDirection() const;

  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsScene2D;

  /// Replaces settings Box2D cannot take by the defaults, with an error for each.
  void CheckSettings();
  /// False while a setting is one Box2D cannot take.
  bool SettingsUsable() const;

  PhysicsScene2D* world_ = nullptr;
};

}  // namespace skewers

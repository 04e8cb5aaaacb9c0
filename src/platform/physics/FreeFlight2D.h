// FreeFlight2D: follows a dynamic body through empty space without stepping its world, moving it
// exactly (to the bit) as the world's steps would, for as long as nothing in the world can touch it.
//
// A body alone in the open is moved by a step only by gravity and its drag; Box2D still moves
// every convex piece of it in the broad phase and looks for new pairs among them, which for a
// food of twenty pieces is nearly all the cost of the step. Here a step is a few multiplications:
// the same ones, in the same order, that Box2D's island solver does for a body without contacts,
// joints or forces (velocity from gravity, then drag, then the translation and rotation limits,
// then the position). A step is taken only while the body, swept from where it is to where the
// step puts it and grown by a margin, meets the bounding box of no other fixture of the world
// (triggers included): no contact can begin, no continuous collision can act and no effector can
// push, so the world's step would have done exactly the same.
//
// When a step would come near something the flight ends (End) and the world goes on. Box2D holds
// a body's centre of mass and derives its origin, but takes an origin to set it: a motion can be
// handed over exactly only at a step whose centre comes back unchanged from its origin (nearly
// all of them). End hands over the latest such step and says how many steps after it the world
// must take again (as it would have taken them: far from everything, to the same bits).
//
// Supports: a dynamic, awake, enabled body without joints in a world whose other bodies are
// static (or disabled); gravity, gravity scale, drag, angular drag, frozen rotation; sleeping as
// Box2D does it. Does not support: forces or torques added before a step (none may be pending
// when the flight begins), other moving bodies.
#pragma once

#include <vector>

#include "platform/base/Math.h"

namespace skewers {

class PhysicsScene2D;
class Rigidbody2D;

class FreeFlight2D {
 public:
  /// Room kept between the swept body and any other fixture's bounding box (units), beyond the
  /// contact skin both already include.
  static constexpr float kMargin = 0.02f;

  /// Starts following `body` from its motion in its world now; false, and nothing followed, when
  /// the body is not free (see the head of the file), asleep, or in no world. Until the flight
  /// ends, neither the body nor anything else in its world may change or go.
  bool Begin(Rigidbody2D& body);
  /// Moves the followed body on by one step of `seconds`; false, and the motion unchanged, when
  /// the step could bring it near another fixture, or could put it to sleep (a slow step of a
  /// body whose sleep clock Box2D keeps unread): End the flight then.
  bool Step(float seconds);
  /// Ends the flight: the body gets the motion of the latest step that can be handed over
  /// exactly (placement, velocity, and its transform, as the world's steps would have left them;
  /// the motion at Begin, untouched, if there was none). Returns the number of steps followed
  /// since that one, which the world must take again.
  int End();
  /// Ends the flight with the body given the motion of the last step even where Box2D would
  /// derive a centre of mass a rounding away from it: for a body that is teleported before its
  /// next step (which derives the centre anew), as the trajectory preview's copy is.
  void Leave();
  /// Ends the flight without touching the body (it stays where the flight began).
  void Abandon();

  bool active() const { return body_ != nullptr; }
  /// Steps taken since Begin, and the latest of them that End would hand over.
  int steps() const { return steps_; }
  int handedSteps() const { return markSteps_; }
  /// The followed motion, in the units of Rigidbody2D's getters (and read as they read it).
  Vector2 position() const;
  Vector2 velocity() const { return {now_.vx, now_.vy}; }
  /// Degrees per second, counter-clockwise.
  float angularVelocity() const;

 private:
  struct Box {
    float lowX, lowY, highX, highY;
  };
  /// The motion: centre of mass, angle (radians), velocities; Box2D's sleep clock.
  struct State {
    float cx = 0, cy = 0, angle = 0, vx = 0, vy = 0, w = 0, sleepTime = 0;
  };
  /// True when the swept circle from (x0, y0) to (x1, y1) grown by `room` meets no box.
  bool Clear(float x0, float y0, float x1, float y1, float room) const;
  /// True when `s` can be handed to Box2D exactly.
  bool Writable(const State& s) const;
  Vector2 Origin(const State& s) const;
  void Measure(PhysicsScene2D& world, const Rigidbody2D& self);
  void Write(Rigidbody2D& rb, const State& s);

  Rigidbody2D* body_ = nullptr;
  /// The other fixtures' bounding boxes, measured at Begin (they hold still during a flight).
  std::vector<Box> boxes_;
  // The body's constants, as Box2D holds them.
  float mass_ = 0, invMass_ = 0, gravityScale_ = 1, drag_ = 0, angularDrag_ = 0;
  float localX_ = 0, localY_ = 0;  ///< centre of mass in the body's frame
  float radius_ = 0;               ///< farthest point of any piece from the centre of mass, skin included
  float gx_ = 0, gy_ = 0;
  bool canSleep_ = false;
  /// Whether the sleep clock is known: a body begun slow may have time on it that Box2D keeps.
  bool clockKnown_ = true;
  State now_, mark_;
  int steps_ = 0, markSteps_ = 0;
};

}  // namespace skewers

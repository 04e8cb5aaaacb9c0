// The arithmetic of Step is b2Island::Solve's for one body (Box2D 2.4), written out one
// operation at a time in Box2D's order, so that every rounding is the same:
//   v = v + (h·(1/m))·((gravityScale·m)·g + force)      force and torque are zero here
//   w = w + (h·(1/I))·torque
//   v = v·(1 / (1 + h·drag)),  w = w·(1 / (1 + h·angularDrag))
//   a translation h·v longer than b2_maxTranslation, or a turn h·w beyond b2_maxRotation, is cut
//   down to it by scaling v (w)
//   c = c + h·v,  a = a + h·w
// and the origin is derived as Box2D's SynchronizeTransform does: p = c − R(a)·localCenter.
// Sleep: a step whose speeds are both within Box2D's sleep tolerances adds h to the body's
// sleep clock, any other step resets it; at b2_timeToSleep Box2D stops the body, which this
// does not follow (Step refuses the step).
#include "platform/physics/FreeFlight2D.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsScene2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace skewers {

namespace {

/// The farthest point of `shape` from `centre` (body frame), its skin included.
float Reach(const b2Shape& shape, b2Vec2 centre) {
  float most = 0;
  auto take = [&](b2Vec2 p) { most = std::max(most, (p - centre).Length()); };
  switch (shape.GetType()) {
    case b2Shape::e_circle: {
      const auto& c = static_cast<const b2CircleShape&>(shape);
      take(c.m_p);
      break;
    }
    case b2Shape::e_polygon: {
      const auto& p = static_cast<const b2PolygonShape&>(shape);
      for (int i = 0; i < p.m_count; ++i) take(p.m_vertices[i]);
      break;
    }
    case b2Shape::e_edge: {
      const auto& e = static_cast<const b2EdgeShape&>(shape);
      take(e.m_vertex1);
      take(e.m_vertex2);
      break;
    }
    case b2Shape::e_chain: {
      const auto& c = static_cast<const b2ChainShape&>(shape);
      for (int i = 0; i < c.m_count; ++i) take(c.m_vertices[i]);
      break;
    }
    default:
      return -1;
  }
  return most + shape.m_radius;
}

}  // namespace

void FreeFlight2D::Measure(PhysicsScene2D& world, const Rigidbody2D& self) {
  boxes_.clear();
  for (const b2Body* b = world.world().GetBodyList(); b; b = b->GetNext()) {
    if (b == self.body_ || !b->IsEnabled()) continue;
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
      for (int child = 0; child < f->GetShape()->GetChildCount(); ++child) {
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, b->GetTransform(), child);
        boxes_.push_back({box.lowerBound.x, box.lowerBound.y, box.upperBound.x, box.upperBound.y});
      }
  }
}

bool FreeFlight2D::Begin(Rigidbody2D& rb) {
  Abandon();
  b2Body* body = rb.body_;
  PhysicsScene2D* world = rb.world_;
  if (!body || !world || body->GetType() != b2_dynamicBody || !body->IsEnabled() || !body->IsAwake()) return false;
  if (body->GetJointList() || rb.moveTarget_ || rb.rotateTarget_) return false;
  // A transform moved since the last step teleports the body at the next one.
  if (rb.CurrentStamp() != rb.stamp_) return false;
  const b2Vec2 v = body->GetLinearVelocity();
  const float w = body->GetAngularVelocity();
  if (!(body->GetMass() > 0)) return false;
  // Every other body must hold still.
  for (const b2Body* b = world->world().GetBodyList(); b; b = b->GetNext())
    if (b != body && b->IsEnabled() && b->GetType() != b2_staticBody && b->GetFixtureList()) return false;
  Measure(*world, rb);

  const b2Vec2 local = body->GetLocalCenter();
  float radius = 0;
  for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    const float r = Reach(*f->GetShape(), local);
    if (r < 0) return false;
    radius = std::max(radius, r);
  }
  const Vector2 g = Physics2D::gravity();
  mass_ = body->GetMass();
  invMass_ = 1.0f / mass_;
  gravityScale_ = body->GetGravityScale();
  drag_ = body->GetLinearDamping();
  angularDrag_ = body->GetAngularDamping();
  localX_ = local.x;
  localY_ = local.y;
  radius_ = radius;
  gx_ = g.x;
  gy_ = g.y;
  canSleep_ = body->IsSleepingAllowed() && world->world().GetAllowSleeping();
  // A slow body may have time on Box2D's sleep clock, which cannot be read: it is known again
  // after the first fast step (which resets it).
  clockKnown_ = !canSleep_ || w * w > b2_angularSleepTolerance * b2_angularSleepTolerance ||
                b2Dot(v, v) > b2_linearSleepTolerance * b2_linearSleepTolerance;
  const b2Vec2 c = body->GetWorldCenter();
  now_ = {c.x, c.y, body->GetAngle(), v.x, v.y, w, 0};
  mark_ = now_;
  steps_ = markSteps_ = 0;
  body_ = &rb;
  return true;
}

bool FreeFlight2D::Clear(float x0, float y0, float x1, float y1, float room) const {
  const float lowX = std::min(x0, x1) - room, highX = std::max(x0, x1) + room;
  const float lowY = std::min(y0, y1) - room, highY = std::max(y0, y1) + room;
  for (const Box& b : boxes_)
    if (lowX <= b.highX && b.lowX <= highX && lowY <= b.highY && b.lowY <= highY) return false;
  return true;
}

bool FreeFlight2D::Writable(const State& s) const {
  // Box2D's SetTransform takes the origin and derives the centre from it again: the centre
  // must come back exactly, and the sleep clock (which a velocity set resets) must be at zero.
  if (!clockKnown_ || s.sleepTime != 0) return false;
  const b2Rot q(s.angle);
  const float rx = q.c * localX_ - q.s * localY_;
  const float ry = q.s * localX_ + q.c * localY_;
  const float px = s.cx - rx, py = s.cy - ry;
  return rx + px == s.cx && ry + py == s.cy;
}

bool FreeFlight2D::Step(float h) {
  if (!body_ || !(h > 0)) return false;
  State next = now_;
  // Integrate velocities: (h·(1/m))·((gravityScale·m)·g + 0).
  const float hm = h * invMass_;
  const float gm = gravityScale_ * mass_;
  next.vx += hm * (gm * gx_ + 0.0f);
  next.vy += hm * (gm * gy_ + 0.0f);
  next.w += 0.0f;  // (h·(1/I))·0: no torque
  // Drag.
  const float linear = 1.0f / (1.0f + h * drag_);
  const float angular = 1.0f / (1.0f + h * angularDrag_);
  next.vx *= linear;
  next.vy *= linear;
  next.w *= angular;
  // Box2D's limits on one step's motion.
  float tx = h * next.vx, ty = h * next.vy;
  if (tx * tx + ty * ty > b2_maxTranslationSquared) {
    const float ratio = b2_maxTranslation / std::sqrt(tx * tx + ty * ty);
    next.vx *= ratio;
    next.vy *= ratio;
  }
  const float turn = h * next.w;
  if (turn * turn > b2_maxRotationSquared) next.w *= b2_maxRotation / std::fabs(turn);
  next.cx += h * next.vx;
  next.cy += h * next.vy;
  next.angle += h * next.w;
  // The sleep clock, as the island keeps it.
  if (canSleep_) {
    const bool fast = next.w * next.w > b2_angularSleepTolerance * b2_angularSleepTolerance ||
                      next.vx * next.vx + next.vy * next.vy > b2_linearSleepTolerance * b2_linearSleepTolerance;
    if (!fast && !clockKnown_) return false;
    next.sleepTime = fast ? 0.0f : next.sleepTime + h;
    if (next.sleepTime >= b2_timeToSleep) return false;
  }
  if (!std::isfinite(next.cx) || !std::isfinite(next.cy) || !std::isfinite(next.angle)) return false;
  if (!Clear(now_.cx, now_.cy, next.cx, next.cy, radius_ + kMargin)) return false;
  now_ = next;
  clockKnown_ = true;
  ++steps_;
  if (Writable(now_)) {
    mark_ = now_;
    markSteps_ = steps_;
  }
  return true;
}

Vector2 FreeFlight2D::Origin(const State& s) const {
  const b2Rot q(s.angle);
  return {s.cx - (q.c * localX_ - q.s * localY_), s.cy - (q.s * localX_ + q.c * localY_)};
}

Vector2 FreeFlight2D::position() const { return Origin(now_); }

float FreeFlight2D::angularVelocity() const { return now_.w * physics::kRadToDeg; }

void FreeFlight2D::Write(Rigidbody2D& rb, const State& s) {
  b2Body* body = rb.body_;
  if (!body || !rb.world_) return;
  const Vector2 p = Origin(s);
  body->SetTransform({p.x, p.y}, s.angle);
  body->SetLinearVelocity({s.vx, s.vy});
  body->SetAngularVelocity(s.w);
  // As the step's write-back leaves the body and its transform.
  rb.toPosition_ = p;
  rb.toAngle_ = s.angle;
  rb.world_->WritePlacement(rb, p, s.angle);
}

int FreeFlight2D::End() {
  Rigidbody2D* rb = body_;
  const int behind = steps_ - markSteps_;
  const bool moved = markSteps_ > 0;
  const State mark = mark_;
  Abandon();
  if (rb && moved) Write(*rb, mark);
  return behind;
}

void FreeFlight2D::Leave() {
  Rigidbody2D* rb = body_;
  const bool moved = steps_ > 0;
  const State now = now_;
  Abandon();
  if (rb && moved) Write(*rb, now);
}

void FreeFlight2D::Abandon() {
  body_ = nullptr;
  steps_ = markSteps_ = 0;
}

}  // namespace skewers

#include "platform/physics/Collider2D.h"

#include <algorithm>

#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsScene2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/Reflect.h"

namespace skewers {
namespace {

/// Box2D merges polygon vertices closer than half its linear slop; pieces must stay clear of it.
constexpr float kWeldDistance = 0.5f * b2_linearSlop + 1e-4f;
/// Smallest polygon area (square units) and circle radius (units) given to Box2D: below them a
/// shape has no usable mass or normal (a level shown at zero size).
constexpr float kMinArea = 1e-5f;
constexpr float kMinRadius = 1e-3f;

float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

/// The convex hull of a piece's points (counter-clockwise, close points merged); false when it
/// is too small or flat for Box2D.
bool Hull(const ShapePiece& piece, b2Vec2* out, int& count) {
  std::array<Vector2, ShapePiece::kMaxVertices> pts{};
  int n = 0;
  const int given = std::min(piece.count, ShapePiece::kMaxVertices);
  for (int i = 0; i < given; ++i) {
    const Vector2 p = piece.points[static_cast<std::size_t>(i)];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    bool close = false;
    for (int j = 0; j < n && !close; ++j) close = Vector2::Distance(p, pts[static_cast<std::size_t>(j)]) < kWeldDistance;
    if (!close) pts[static_cast<std::size_t>(n++)] = p;
  }
  if (n < 3) return false;
  for (int i = 1; i < n; ++i)  // insertion sort by x, then y: at most 8 points
    for (int j = i; j > 0; --j) {
      Vector2& a = pts[static_cast<std::size_t>(j - 1)];
      Vector2& b = pts[static_cast<std::size_t>(j)];
      if (a.x < b.x || (a.x == b.x && a.y <= b.y)) break;
      std::swap(a, b);
    }
  std::array<Vector2, 2 * ShapePiece::kMaxVertices> hull{};
  int k = 0;
  for (int i = 0; i < n; ++i) {  // lower hull
    while (k >= 2 && Cross(hull[static_cast<std::size_t>(k - 2)], hull[static_cast<std::size_t>(k - 1)], pts[static_cast<std::size_t>(i)]) <= 0) --k;
    hull[static_cast<std::size_t>(k++)] = pts[static_cast<std::size_t>(i)];
  }
  for (int i = n - 2, lower = k + 1; i >= 0; --i) {  // upper hull
    while (k >= lower && Cross(hull[static_cast<std::size_t>(k - 2)], hull[static_cast<std::size_t>(k - 1)], pts[static_cast<std::size_t>(i)]) <= 0) --k;
    hull[static_cast<std::size_t>(k++)] = pts[static_cast<std::size_t>(i)];
  }
  count = k - 1;
  if (count < 3) return false;
  float area = 0;
  for (int i = 0; i < count; ++i) {
    const Vector2 a = hull[static_cast<std::size_t>(i)], b = hull[static_cast<std::size_t>((i + 1) % count)];
    area += a.x * b.y - a.y * b.x;
  }
  if (area * 0.5f < kMinArea) return false;
  for (int i = 0; i < count; ++i) out[i] = physics::ToB2(hull[static_cast<std::size_t>(i)]);
  return true;
}

/// True when every point and the radius of `piece` are finite and within the physics limits.
bool InRange(const ShapePiece& piece) {
  if (piece.circle) return physics::Within(piece.center, Physics2D::kMaxCoordinate) && physics::Within(piece.radius, Physics2D::kMaxCoordinate);
  for (int i = 0; i < std::min(piece.count, ShapePiece::kMaxVertices); ++i)
    if (!physics::Within(piece.points[static_cast<std::size_t>(i)], Physics2D::kMaxCoordinate)) return false;
  return true;
}

std::vector<ShapePiece>& PieceBuffer() {
  static std::vector<ShapePiece> pieces;  // main thread only; reused by every build
  return pieces;
}

}  // namespace

Collider2D::~Collider2D() {
  if (world_) Release(false);
}

void Collider2D::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("offset", offset_);
  r.Field("isTrigger", isTrigger_);
  r.Field("friction", friction_);
  r.Field("bounciness", bounciness_);
  r.Field("density", density_);
}

void Collider2D::OnEnable() { Acquire(); }
void Collider2D::OnDisable() { Release(); }

void Collider2D::SetOffset(Vector2 offset) {
  offset_ = offset;
  ShapeChanged();
}

void Collider2D::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider2D::SetFriction(float friction) {
  friction_ = friction;
  for (b2Fixture* f : fixtures_) f->SetFriction(friction);
}

void Collider2D::SetBounciness(float bounciness) {
  bounciness_ = bounciness;
  for (b2Fixture* f : fixtures_) f->SetRestitution(bounciness);
}

void Collider2D::SetDensity(float density) {
  density_ = density;
  for (b2Fixture* f : fixtures_) f->SetDensity(density);
  if (attached_) attached_->ApplyMass();
}

void Collider2D::ShapeChanged() {
  if (!body_) return;
  BuildFixtures();
  if (world_) world_->FlushEvents();
}

Rigidbody2D* Collider2D::FindBody() const {
  for (const GameObject* go = &gameObject(); go; go = go->parent())
    for (auto& c : go->components())
      if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && rb->body_ && rb->world_ == world_) return rb;
  return nullptr;
}

void Collider2D::Acquire() {
  if (world_) return;
  GameObject& go = gameObject();
  world_ = &Physics2D::WorldOf(go);
  scene_ = go.scene();
  layer_ = go.layer();
  world_->AddCollider(*this);
  attached_ = FindBody();
  if (attached_) {
    body_ = attached_->body_;
    ownBody_ = false;
    attached_->colliders_.push_back(this);
    stamp_ = &attached_->gameObject() == &go ? 0 : physics::PlacementStamp(go, &attached_->gameObject());
  } else {
    const Transform& t = go.transform();
    const Vector3 p = t.position();
    if (!physics::Within(p.xy(), Physics2D::kMaxCoordinate) || !std::isfinite(t.rotation())) {
      physics::LogRefused("Collider2D", go, "placement",
                          physics::NumberText(p.xy()) + " at " + physics::NumberText(t.rotation()) + " degrees",
                          "not finite or beyond " + physics::NumberText(Physics2D::kMaxCoordinate) + " units",
                          "the collider is left out until it is enabled again within range");
      world_->RemoveCollider(*this);
      world_ = nullptr;
      return;
    }
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = {p.x, p.y};
    def.angle = t.rotation() * physics::kDegToRad;
    body_ = world_->world().CreateBody(&def);
    ownBody_ = true;
    stamp_ = physics::PlacementStamp(go);
  }
  BuildFixtures();
}

void Collider2D::Release(bool flush) {
  PhysicsScene2D* world = world_;
  if (!world) return;
  DestroyFixtures();
  if (attached_) {
    std::erase(attached_->colliders_, this);
    attached_->ApplyMass();
  }
  if (ownBody_ && body_) world->world().DestroyBody(body_);
  body_ = nullptr;
  attached_ = nullptr;
  ownBody_ = false;
  world->RemoveCollider(*this);
  world_ = nullptr;
  if (flush) world->FlushEvents();
}

void Collider2D::DestroyFixtures() {
  if (body_) {
    // Box2D works the mass out again at every piece taken away; pieces without density cost it
    // nothing. A body that does not turn comes out the same to the bit (see BuildFixtures).
    if (body_->GetType() == b2_dynamicBody && body_->GetAngularVelocity() == 0.0f && fixtures_.size() > 1)
      for (b2Fixture* f : fixtures_) f->SetDensity(0);
    for (b2Fixture* f : fixtures_) body_->DestroyFixture(f);
  }
  fixtures_.clear();
}

Transform::Affine Collider2D::FrameToBody() const {
  return physics::WorldToBody(body_->GetPosition(), body_->GetAngle()) * transform().WorldMatrix();
}

void Collider2D::BuildFixtures(bool applyMass) {
  DestroyFixtures();
  if (!body_) return;
  frame_ = FrameToBody();
  std::vector<ShapePiece>& pieces = PieceBuffer();
  pieces.clear();
  BuildPieces(frame_, pieces);
  // Box2D works out a body's mass again, from every piece it has, each time a piece with a
  // density is added: twenty pieces cost two hundred. A body that does not turn gets its pieces
  // without density and its mass once at the end, which comes out the same to the bit (a body
  // that turns has its speed moved with each new centre of mass, so its pieces go in one by one).
  const bool massAtEnd = body_->GetType() == b2_dynamicBody && body_->GetAngularVelocity() == 0.0f && density_ > 0;
  b2FixtureDef def;
  def.density = massAtEnd ? 0.0f : density_;
  def.friction = friction_;
  def.restitution = bounciness_;
  def.isSensor = isTrigger_;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
  // A shape not finite or beyond the limit (a size, scale or offset from a template or from
  // code) is left out with one error until the collider is built within range again.
  bool refused = false;
  for (const ShapePiece& piece : pieces) {
    if (!InRange(piece)) {
      refused = true;
      continue;
    }
    if (piece.circle) {
      if (!(piece.radius >= kMinRadius) || !std::isfinite(piece.center.x) || !std::isfinite(piece.center.y)) continue;
      b2CircleShape shape;
      shape.m_p = physics::ToB2(piece.center);
      shape.m_radius = piece.radius;
      def.shape = &shape;
      fixtures_.push_back(body_->CreateFixture(&def));
    } else {
      b2Vec2 points[ShapePiece::kMaxVertices];
      int count = 0;
      if (!Hull(piece, points, count)) continue;
      b2PolygonShape shape;
      shape.Set(points, count);
      def.shape = &shape;
      fixtures_.push_back(body_->CreateFixture(&def));
    }
  }
  if (refused && !shapeRefused_)
    physics::LogRefused("Collider2D", gameObject(), "shape", std::string("(").append(GetType().simpleName).append(")"),
                        "not finite or reaches beyond " + physics::NumberText(Physics2D::kMaxCoordinate) +
                            " units from its body (its size, offset or scale)",
                        "it is left out");
  shapeRefused_ = refused;
  if (massAtEnd && !fixtures_.empty()) {
    for (b2Fixture* f : fixtures_) f->SetDensity(density_);
    body_->ResetMassData();
  }
  if (applyMass && attached_) attached_->ApplyMass();
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint(physics::ToB2(worldPoint))) return true;
  return false;
}

bool Collider2D::IsTouching(const Collider2D& other) const {
  if (!world_ || world_ != other.world_) return false;
  for (b2Fixture* f : fixtures_)
    for (b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next) {
      b2Contact* c = e->contact;
      if (!c->IsTouching()) continue;
      b2Fixture* fa = c->GetFixtureA();
      b2Fixture* fb = c->GetFixtureB();
      if ((fa == f && reinterpret_cast<const Collider2D*>(fb->GetUserData().pointer) == &other) ||
          (fb == f && reinterpret_cast<const Collider2D*>(fa->GetUserData().pointer) == &other))
        return true;
    }
  return false;
}

}  // namespace skewers

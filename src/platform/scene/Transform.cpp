/*
 * Derives world placement from local placement along the chain of parents, and turns world values
 * back into local ones. Reads go through World(), which calls Rebuild when the cache is stale; the
 * world setters convert through the parent and store a local value, whose setter marks the cache
 * stale. Re-parenting also moves the owning pointer between the children or root lists, whose
 * order is the sibling order.
 */
#include "platform/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/base/Debug.h"
#include "platform/scene/Lifecycle.h"
#include "platform/scene/Scene.h"

namespace skewers {
namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// Under a parent with zero scale on an axis no local scale can restore the world one, so 0 is used
// instead of an infinity or NaN.
float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }

/// The last world stamp handed out; stamps are unique within a run of the program.
std::uint64_t gLastWorldStamp = 0;
}  // namespace

// The product applies `o` first and this second, so the parent belongs on the left. z composes
// apart from the plane: z 5 and sz 2 over a child's z 3 gives 5 + 2 * 3 = 11.
Transform::Affine Transform::Affine::operator*(const Affine& o) const {
  Affine r;
  r.a = a * o.a + c * o.b;
  r.b = b * o.a + d * o.b;
  r.c = a * o.c + c * o.d;
  r.d = b * o.c + d * o.d;
  r.tx = a * o.tx + c * o.ty + tx;
  r.ty = b * o.tx + d * o.ty + ty;
  r.z = z + sz * o.z;
  r.sz = sz * o.sz;
  return r;
}

Transform::Affine Transform::Affine::Inverse() const {
  Affine r;
  const float det = a * d - b * c;
  if (det == 0) return r;  // a collapsed transform maps everything to its origin; keep identity
  const float inv = 1.0f / det;
  r.a = d * inv;
  r.b = -b * inv;
  r.c = -c * inv;
  r.d = a * inv;
  // The translation uses the inverted 2x2 part, so r.a to r.d must be set before it. Likewise r.z
  // needs r.sz: z 4 and sz 2 invert to -2 and 0.5, which takes 10 back to 3.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  r.sz = sz == 0 ? 0 : 1.0f / sz;
  r.z = -z * r.sz;
  return r;
}

Transform::Affine Transform::LocalMatrix() const {
  // The initial members already hold the cosine and sine of 0, so an unrotated transform computes
  // neither.
  if (localRotation_ != trigFor_) {
    const float rad = localRotation_ * kDegToRad;
    cos_ = std::cos(rad);
    sin_ = std::sin(rad);
    trigFor_ = localRotation_;
  }
  const float cs = cos_, sn = sin_;
  Affine m;
  m.a = cs * localScale_.x;
  m.b = sn * localScale_.x;
  m.c = -sn * localScale_.y;
  m.d = cs * localScale_.y;
  m.tx = localPosition_.x;
  m.ty = localPosition_.y;
  m.z = localPosition_.z;
  m.sz = localScale_.z;
  return m;
}

const Transform::WorldCache& Transform::Rebuild() const {
  // A parent's cache is rebuilt first (and stays valid while this one is), so a chain of
  // stale transforms is rebuilt top down, each from the one above.
  if (const GameObject* p = gameObject().parent()) {
    const WorldCache& up = p->transform().World();
    world_.matrix = up.matrix * LocalMatrix();
    // Angles are summed without wrapping: 300 under 100 reads as 400.
    world_.rotation = up.rotation + localRotation_;
    world_.scale = Vector3::Scale(up.scale, localScale_);
  } else {
    world_.matrix = LocalMatrix();
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  }
  world_.stamp = ++gLastWorldStamp;
  world_.valid = true;
  return world_;
}

// Const because it changes only the mutable cache; version_ is left alone, so children's versions
// do not grow when a parent moves.
void Transform::Invalidate() const {
  world_.valid = false;
  for (const auto& child : gameObject().children())
    if (const Transform& t = child->transform(); t.world_.valid) t.Invalidate();
}

Vector3 Transform::position() const {
  const Affine& m = World().matrix;
  return {m.tx, m.ty, m.z};
}

// With a parent at (10, 0) scaled by 2, world (14, 0) is stored as local (2, 0).
void Transform::SetPosition(Vector3 world) {
  if (Transform* p = parent()) SetLocalPosition(p->WorldMatrix().Inverse().Apply(world));
  else SetLocalPosition(world);
}

float Transform::rotation() const { return World().rotation; }

void Transform::SetRotation(float worldDegrees) {
  Transform* p = parent();
  SetLocalRotation(p ? worldDegrees - p->rotation() : worldDegrees);
}

Vector3 Transform::lossyScale() const { return World().scale; }

Vector3 Transform::TransformPoint(Vector3 local) const { return World().matrix.Apply(local); }
Vector3 Transform::InverseTransformPoint(Vector3 world) const { return World().matrix.Inverse().Apply(world); }

// Built from the rotation alone, so scale, even a negative one, affects neither length nor
// direction.
Vector3 Transform::right() const {
  const float rad = rotation() * kDegToRad;
  return {std::cos(rad), std::sin(rad), 0};
}

Vector3 Transform::up() const {
  const float rad = rotation() * kDegToRad;
  return {-std::sin(rad), std::cos(rad), 0};
}

Transform* Transform::parent() const {
  GameObject* p = gameObject().parent();
  return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject& go = gameObject();
  GameObject* newParentGo = newParent ? &newParent->gameObject() : nullptr;
  // Nothing moves in this case, not even to the last sibling place.
  if (newParentGo == go.parent()) return;
  // IsChildOf also counts the object itself. Without this test an object could end up owning its
  // own ancestor.
  if (newParent && newParent->IsChildOf(*this)) {
    Debug::LogError("Transform.SetParent: '" + newParentGo->name() + "' is '" + go.name() +
                    "' or one of its children; the parent is unchanged");
    return;
  }
  // Must be read before Detach, while the old parents still determine them.
  const Vector3 worldPos = position();
  const float worldRot = rotation();
  const Vector3 worldScale = lossyScale();

  std::unique_ptr<GameObject> owned = ComponentAccess::Detach(go);
  if (newParentGo) {
    go.parent_ = newParentGo;
    if (go.scene_ != newParentGo->scene_) ComponentAccess::SetScene(go, newParentGo->scene_);
    newParentGo->children_.push_back(std::move(owned));
  } else {
    go.scene_->roots_.push_back(std::move(owned));
  }

  // The fields are written directly, so the single Touch below covers all three.
  if (worldPositionStays) {
    const Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3::one();
    localScale_ = {SafeDiv(worldScale.x, parentScale.x), SafeDiv(worldScale.y, parentScale.y),
                   SafeDiv(worldScale.z, parentScale.z)};
    localRotation_ = newParent ? worldRot - newParent->rotation() : worldRot;
    localPosition_ = newParent ? newParent->WorldMatrix().Inverse().Apply(worldPos) : worldPos;
  }
  // Needed even when the local values are unchanged, because the new chain of parents alters the
  // world placement.
  Touch();
  ComponentAccess::Propagate(go, newParentGo ? newParentGo->activeInHierarchy() : true);
}

Transform* Transform::GetChild(int index) const {
  auto& children = gameObject().children();
  if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
  return &children[static_cast<std::size_t>(index)]->transform();
}

// An empty path returns this transform. Each step takes the first child of that name and never
// backtracks, so with two children "A", "A/B" is looked up only under the first.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto& child : at->gameObject().children())
      if (child->name() == part) {
        next = &child->transform();
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at);
}

namespace {
// An object without a parent has its scene's roots as siblings. The const is cast away so that
// SetSiblingIndex can reorder the list.
std::vector<std::unique_ptr<GameObject>>& SiblingList(GameObject& go) {
  return go.parent() ? const_cast<std::vector<std::unique_ptr<GameObject>>&>(go.parent()->children())
                     : const_cast<std::vector<std::unique_ptr<GameObject>>&>(go.scene()->roots());
}
}  // namespace

int Transform::GetSiblingIndex() const {
  auto& list = SiblingList(gameObject());
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &gameObject()) return static_cast<int>(i);
  return -1;
}

// `index` is clamped and means the final place, counted after removal: moving A to 2 in A B C D
// gives B C A D. No Touch follows, as order does not affect placement.
void Transform::SetSiblingIndex(int index) {
  auto& list = SiblingList(gameObject());
  const int from = GetSiblingIndex();
  const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (from < 0 || from == to) return;
  auto owned = std::move(list[static_cast<std::size_t>(from)]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(owned));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingList(gameObject()).size()) - 1); }

bool Transform::IsChildOf(const Transform& other) const {
  for (const GameObject* go = &gameObject(); go; go = go->parent())
    if (&go->transform() == &other) return true;
  return false;
}

// Returns this transform itself when it has no parent.
Transform& Transform::root() const {
  GameObject* go = &gameObject();
  while (go->parent()) go = go->parent();
  return go->transform();
}

}  // namespace skewers

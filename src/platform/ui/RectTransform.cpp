/*
 * Works out a UI element's size and place from its parent's rectangle and writes the place into
 * the Transform. Sizes are computed on demand by walking up the parents, and nothing is cached, so
 * a changed anchor or size counts at the next call. Positions reach the Transform only through
 * ApplyLayout, so world corners and hit tests reflect the last layout.
 */
#include "platform/ui/RectTransform.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "platform/scene/Transform.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(RectTransform);

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

// The span between the anchors cancels out of both offsets, so neither needs the parent's size.
Vector2 RectTransform::offsetMin() const { return anchoredPosition_ - Mul(sizeDelta_, pivot_); }
Vector2 RectTransform::offsetMax() const { return anchoredPosition_ + Mul(sizeDelta_, Vector2{1, 1} - pivot_); }

void RectTransform::SetOffsetMin(Vector2 v) {
  // The opposite corner is read before sizeDelta_ changes. With position 10, size 100 and pivot
  // 0.5 the corners are -40 and 60; setting the minimum to -20 gives size 80 and position 20, and
  // the maximum stays 60.
  const Vector2 max = offsetMax();
  sizeDelta_ = max - v;
  anchoredPosition_ = v + Mul(sizeDelta_, pivot_);
}

void RectTransform::SetOffsetMax(Vector2 v) {
  const Vector2 min = offsetMin();
  sizeDelta_ = v - min;
  anchoredPosition_ = min + Mul(sizeDelta_, pivot_);
}

RectTransform* RectTransform::parentRect() const {
  GameObject* parent = gameObject().parent();
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

// A negative sizeDelta insets a stretched element: anchors 0 and 1 in a parent 800 wide with
// sizeDelta -40 give 760.
Vector2 RectTransform::size() const {
  const RectTransform* parent = parentRect();
  if (!parent) return sizeDelta_;
  return Mul(parent->size(), anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::rect() const {
  const Vector2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
  const Rect r = rect();
  const Transform::Affine m = transform().WorldMatrix();
  corners[0] = m.Apply({r.x, r.y, 0});
  corners[1] = m.Apply({r.x, r.yMax(), 0});
  corners[2] = m.Apply({r.xMax(), r.yMax(), 0});
  corners[3] = m.Apply({r.xMax(), r.y, 0});
}

bool RectTransform::ContainsWorldPoint(Vector3 world) const {
  const Transform::Affine m = transform().WorldMatrix();
  // A zero scale folds the rectangle to nothing: it holds no point.
  if (m.a * m.d - m.b * m.c == 0) return false;
  const Vector3 local = m.Inverse().Apply({world.x, world.y, 0});
  const Rect r = rect();
  // Points on the edges count as inside.
  return local.x >= r.x && local.x <= r.xMax() && local.y >= r.y && local.y <= r.yMax();
}

void RectTransform::ApplyLayout() {
  const RectTransform* parent = parentRect();
  if (!parent) return;
  const Rect p = parent->rect();
  const Vector2 pmin{p.x, p.y}, psize{p.width, p.height};
  const Vector2 amin = pmin + Mul(anchorMin_, psize), amax = pmin + Mul(anchorMax_, psize);
  // For example, a parent spanning -400 to 400 with both anchors at 1 and an anchoredPosition of
  // -50 puts the pivot at 350.
  const Vector2 at = amin + Mul(amax - amin, pivot_) + anchoredPosition_;
  Transform& t = transform();
  const Vector3 now = t.localPosition();
  // Only a change is written: the transform's version tells physics and caches it moved.
  if (now.x != at.x || now.y != at.y) t.SetLocalPosition({at.x, at.y, now.z});
}

// The walk does not go below a child without a RectTransform; an element under such a child counts
// as a root.
void RectTransform::ApplyLayoutTree() {
  ApplyLayout();
  for (auto& child : gameObject().children())
    if (auto* rt = child->GetComponent<RectTransform>()) rt->ApplyLayoutTree();
}

void RectTransform::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("anchorMin", anchorMin_);
  r.Field("anchorMax", anchorMax_);
  r.Field("pivot", pivot_);
  r.Field("anchoredPosition", anchoredPosition_);
  r.Field("sizeDelta", sizeDelta_);
}

}  // namespace skewers

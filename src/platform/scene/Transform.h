// Transform: placement of an object and its place in the hierarchy.
//
// The engine is 2D: rotation is about z only (degrees, counter-clockwise), but placement
// speaks 3-vectors, and z is carried through (it orders drawing). World placement composes
// parents' 2D affine transforms: world = parent * translate * rotate * scale.
//
// World placements are read far more often than anything moves (every sprite drawn, every body
// synced, every food re-aimed), so each transform keeps its world matrix, rotation and lossy
// scale until its own placement, a parent's, or its place in the hierarchy changes: a change
// marks the transform and every cached transform below it stale, and the next read rebuilds
// from the nearest cached parent. A stale transform's children are always stale too, so a
// change stops walking down at the first one already stale. Main thread only, like the rest of
// the scene.
//
// Supports: local and world position, rotation and scale; re-parenting keeping or not keeping
// world placement; sibling index; child lookup by name path. Does not support: rotation about
// x or y, and a world scale under a rotated non-uniformly scaled parent is approximate (as in
// every engine that reports a lossy scale).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace skewers {

class Transform final : public Component {
  SKEWERS_TYPE(Transform, Component, "Skewers.Transform")

 public:
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; Touch(); }
  /// Rotation about z relative to the parent, in degrees.
  float localRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) { localRotation_ = degrees; Touch(); }
  Vector3 localEulerAngles() const { return {0, 0, localRotation_}; }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(e.z); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; Touch(); }

  Vector3 position() const;
  void SetPosition(Vector3 world);
  /// World rotation about z in degrees.
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vector3 eulerAngles() const { return {0, 0, rotation()}; }
  Vector3 lossyScale() const;

  /// Maps a point from this transform's local space to world space, and back.
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  /// Unit vectors of the local x and y axes in world space.
  Vector3 right() const;
  Vector3 up() const;
  void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }

  Transform* parent() const;
  /// Moves this object under `parent` (null: to the root of its scene), as the last child.
  /// With `worldPositionStays` the world placement is kept by adjusting the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(gameObject().children().size()); }
  Transform* GetChild(int index) const;
  /// Finds a descendant by a '/'-separated path of names ("Panel/Button"); null if none.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform& other) const;
  Transform& root() const;

  /// Grows on every change of the local placement; physics and rendering compare it.
  std::uint32_t version() const { return version_; }
  /// Changes whenever the world placement may have changed: this transform's or a parent's
  /// placement, or the chain of parents. Never 0 and never repeated within a run of the
  /// program, so a value kept from another transform never matches. Cheap when nothing moved.
  std::uint64_t worldStamp() const { return World().stamp; }

  struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // [a c tx; b d ty]
    float z = 0, sz = 1;
    Vector3 Apply(Vector3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, z + sz * p.z}; }
    Affine operator*(const Affine& o) const;
    Affine Inverse() const;
  };
  Affine LocalMatrix() const;
  /// The map from local to world space; from the cache when nothing moved.
  Affine WorldMatrix() const { return World().matrix; }

 private:
  friend struct ComponentAccess;

  /// The cached world placement; valid while `valid` is set.
  struct WorldCache {
    Affine matrix;
    float rotation = 0;
    Vector3 scale{1, 1, 1};
    std::uint64_t stamp = 0;
    bool valid = false;
  };
  /// The world placement, rebuilt first when stale.
  const WorldCache& World() const { return world_.valid ? world_ : Rebuild(); }
  const WorldCache& Rebuild() const;
  /// Marks this transform's world placement, and every cached one below it, stale.
  void Invalidate() const;
  void Touch() {
    ++version_;
    if (world_.valid) Invalidate();
  }

  Vector3 localPosition_;
  float localRotation_ = 0;
  Vector3 localScale_{1, 1, 1};
  std::uint32_t version_ = 0;
  // The cosine and sine of the rotation they were taken for: world placements are read far more
  // often than rotations change (every object below a turned parent reads them). Main thread.
  mutable float trigFor_ = 0, cos_ = 1, sin_ = 0;
  mutable WorldCache world_;
};

inline Transform& Component::transform() const { return gameObject_->transform(); }

}  // namespace skewers

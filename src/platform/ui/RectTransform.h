// RectTransform: the rectangle a UI element fills, laid out against its parent's rectangle.
//
// An element names two anchors inside its parent's rectangle (anchorMin, anchorMax: 0..1 of the
// parent's width and height), the size it adds to the span between them (sizeDelta) and where
// its pivot stands relative to the anchors' pivot point (anchoredPosition), in the parent's
// units. Equal anchors pin the element to one point of the parent at a fixed size; anchors at 0
// and 1 stretch it with the parent. The pivot (0..1 of the element's own rectangle) is the point
// the element is placed, scaled and turned about.
//
//   anchor rectangle  A = parent.min + anchorMin·parent.size  ..  parent.min + anchorMax·parent.size
//   size              S = (A.max − A.min) + sizeDelta
//   pivot position    P = A.min + (A.max − A.min)·pivot + anchoredPosition   (the local position)
//   own rectangle     −pivot·S .. (1 − pivot)·S, in the element's own local space
//
// The layout writes P into the object's Transform (its local x and y; z, rotation and scale
// stay as set), so everything below a canvas is drawn and hit through ordinary transforms. An
// element whose parent has no RectTransform is a root: its size is sizeDelta and its Transform
// is left where it is (a canvas drives the root of a screen-space tree).
//
// Supports: anchors, pivot, size, offsets (offsetMin/offsetMax, the corners' distances from the
// anchors), world corners, layout on demand (ApplyLayout) and for a whole tree by its canvas.
// Does not support: layout groups, content size fitters, aspect ratio fitters.
#pragma once

#include "platform/base/Math.h"
#include "platform/base/Rect.h"
#include "platform/scene/Component.h"

namespace skewers {

class RectTransform final : public Component {
  SKEWERS_TYPE(RectTransform, Component, "Skewers.UI.RectTransform")

 public:
  Vector2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v) { anchorMin_ = v; }
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v) { anchorMax_ = v; }
  /// Both anchors at once.
  void SetAnchors(Vector2 min, Vector2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
  }
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v) { pivot_ = v; }
  /// The pivot's distance from the anchors' pivot point, in the parent's units.
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vector2 v) { anchoredPosition_ = v; }
  /// What the element's size adds to the span between its anchors; its size when the anchors meet.
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v) { sizeDelta_ = v; }

  /// The lower-left corner's distance from the lower-left anchor.
  Vector2 offsetMin() const;
  /// Moves the lower-left corner, keeping the upper-right one.
  void SetOffsetMin(Vector2 v);
  /// The upper-right corner's distance from the upper-right anchor.
  Vector2 offsetMax() const;
  /// Moves the upper-right corner, keeping the lower-left one.
  void SetOffsetMax(Vector2 v);

  /// The RectTransform of the parent object; null for a root element.
  RectTransform* parentRect() const;
  /// The element's size as laid out now (its parent's size taken as it is now).
  Vector2 size() const;
  /// The element's rectangle in its own local space (the pivot at the origin).
  Rect rect() const;
  /// The four corners in world space: lower-left, upper-left, upper-right, lower-right.
  void GetWorldCorners(Vector3 (&corners)[4]) const;
  /// True when the world point `world` (z ignored) lies inside the rectangle.
  bool ContainsWorldPoint(Vector3 world) const;

  /// Writes the pivot position into the Transform's local x and y, from the parent's rectangle
  /// as it is now. Does nothing for a root element.
  void ApplyLayout();
  /// Lays out this element and everything below it, parents first.
  void ApplyLayoutTree();

  void Reflect(Reflector& r) override;

 private:
  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
};

}  // namespace skewers

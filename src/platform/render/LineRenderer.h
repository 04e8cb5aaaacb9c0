// LineRenderer: a polyline of plain colour with a width that runs from start to end.
//
// Points are in world space, or in the object's local space when useWorldSpace is false (then
// they move, turn and scale with the object). The width (world units) and the colour are
// interpolated along the line's length from start to end. Each segment is a quad; inner
// corners are mitred (a sharp corner's mitre is capped at twice the width) so the line has
// no gaps; `loop` closes it back to the first point.
//
// Supports: any number of points, start/end width and colour, world or local space, loop.
// Does not support: textures, width curves with more than two keys, round caps.
#pragma once

#include <vector>

#include "platform/base/Math.h"
#include "platform/render/Renderer.h"

namespace skewers {

class LineRenderer final : public Renderer {
  SKEWERS_TYPE(LineRenderer, Renderer, "Skewers.LineRenderer")

 public:
  int positionCount() const { return static_cast<int>(positions_.size()); }
  /// Grows (with points at the origin) or shrinks the list of points.
  void SetPositionCount(int count);
  /// Point `index`; an index out of range reads the origin.
  Vector3 GetPosition(int index) const;
  /// Sets point `index`; an index out of range is ignored.
  void SetPosition(int index, Vector3 position);
  void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
  const std::vector<Vector3>& positions() const { return positions_; }

  float startWidth() const { return startWidth_; }
  void SetStartWidth(float w) { startWidth_ = w; }
  float endWidth() const { return endWidth_; }
  void SetEndWidth(float w) { endWidth_ = w; }
  /// Sets both ends' width.
  void SetWidth(float w) { startWidth_ = endWidth_ = w; }
  Color startColor() const { return startColor_; }
  void SetStartColor(Color c) { startColor_ = c; }
  Color endColor() const { return endColor_; }
  void SetEndColor(Color c) { endColor_ = c; }
  bool useWorldSpace() const { return useWorldSpace_; }
  void SetUseWorldSpace(bool v) { useWorldSpace_ = v; }
  bool loop() const { return loop_; }
  void SetLoop(bool v) { loop_ = v; }

  void Draw(RenderContext& context) override;
  void Reflect(Reflector& r) override;

 private:
  std::vector<Vector3> positions_;
  float startWidth_ = 0.1f;
  float endWidth_ = 0.1f;
  Color startColor_;
  Color endColor_;
  bool useWorldSpace_ = true;
  bool loop_ = false;
};

}  // namespace skewers

// ConvexDecomposition: cuts a simple polygon (convex or not, either winding) into convex
// pieces of at most a given number of vertices, for physics engines that only take convex
// shapes (Box2D: 8 vertices).
//
// Method: the outline is cleaned (repeated and collinear vertices dropped, turned
// counter-clockwise), cut into triangles by ear clipping, and the triangles are merged back
// greedily (Hertel–Mehlhorn) while the union stays convex and within the vertex limit. The
// result has at most four times as many pieces as the fewest possible, and is usually close to
// it; outlines of sprites (tens of vertices) cut in well under a millisecond.
//
// Supports: simple polygons. A self-intersecting outline is still covered: where no ear can be
// cut, the rest is replaced by its convex hull.
#pragma once

#include <vector>

#include "platform/base/Math.h"

namespace skewers {

class ConvexDecomposition {
 public:
  /// Appends to `out` convex pieces (counter-clockwise, at most `maxVertices` >= 3 vertices
  /// each) that together cover `polygon`. False, with nothing appended, when the outline has
  /// no area (fewer than three distinct, non-collinear points).
  static bool Decompose(const std::vector<Vector2>& polygon, std::vector<std::vector<Vector2>>& out,
                        int maxVertices = 8);
  /// Signed area (positive when counter-clockwise), in square units.
  static float SignedArea(const std::vector<Vector2>& polygon);
  /// True when the polygon is convex (either winding; collinear vertices allowed).
  static bool IsConvex(const std::vector<Vector2>& polygon);
};

}  // namespace skewers

/*
 * Splits a polygon outline into convex pieces with a limited number of vertices. Decompose cleans
 * the outline and makes it counter-clockwise, cuts it into triangles, then merges neighbours while
 * they stay convex. What cannot be cut is replaced by its convex hull. Triangles and merged pieces
 * hold indices into the cleaned vertex list, so shared edges are matched by exact integers, and
 * become points only at the end.
 */
#include "platform/physics/ConvexDecomposition.h"

#include <algorithm>
#include <cmath>

namespace skewers {
namespace {

// Twice the signed area of triangle o, a, b: positive for a left turn, zero for a straight line.
// (0,0), (1,0), (0,1) gives 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

/// Twice the area of the outline's bounding box times this is "collinear" for a vertex: the
/// tolerance scales with the outline so units do not matter.
constexpr float kFlatFraction = 1e-6f;

// Needs a, b, c counter-clockwise. A point on an edge counts as inside, so it also blocks an ear.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Monotone chain: sorting puts equal points side by side for unique, then one pass builds the
// lower chain and one the upper. The result is counter-clockwise without collinear points; fewer
// than three distinct points come back as they are.
std::vector<Vector2> ConvexHull(std::vector<Vector2> pts) {
  std::sort(pts.begin(), pts.end(), [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  if (pts.size() < 3) return pts;
  std::vector<Vector2> hull(2 * pts.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // `lower` keeps this pass from popping points of the finished lower chain.
  for (std::size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // The upper pass ends on the starting point, so the last entry is a repeat.
  hull.resize(k - 1);
  return hull;
}

/// Drops repeated and collinear vertices; `flat` is the cross-product tolerance.
std::vector<Vector2> Clean(const std::vector<Vector2>& in, float flat) {
  std::vector<Vector2> pts;
  for (const Vector2& p : in)
    if (std::isfinite(p.x) && std::isfinite(p.y) && (pts.empty() || !(pts.back() == p))) pts.push_back(p);
  while (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  // Removing a vertex changes the angles at its neighbours, so sweeps repeat until one removes
  // nothing.
  bool changed = true;
  while (changed && pts.size() >= 3) {
    changed = false;
    for (std::size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
      const std::size_t n = pts.size();
      const Vector2 prev = pts[(i + n - 1) % n], next = pts[(i + 1) % n];
      if (std::fabs(Cross(prev, pts[i], next)) <= flat) {
        pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        // Looks at the same slot again, now holding the next vertex. At 0 the unsigned index wraps
        // and the loop's ++i brings it back to 0.
        --i;
      }
    }
  }
  return pts;
}

// Expects counter-clockwise order; straight angles pass.
bool ConvexIndices(const std::vector<Vector2>& v, const std::vector<int>& poly) {
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Cross(v[static_cast<std::size_t>(poly[i])], v[static_cast<std::size_t>(poly[(i + 1) % n])],
              v[static_cast<std::size_t>(poly[(i + 2) % n])]) < 0)
      return false;
  return true;
}

}  // namespace

// Shoelace sum: positive for counter-clockwise order, negative for clockwise. A counter-clockwise
// unit square sums to 2 and returns 1.
float ConvexDecomposition::SignedArea(const std::vector<Vector2>& p) {
  float a = 0;
  for (std::size_t i = 0, n = p.size(); i < n; ++i) a += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
  return a * 0.5f;
}

bool ConvexDecomposition::IsConvex(const std::vector<Vector2>& p) {
  const std::size_t n = p.size();
  if (n < 3) return false;
  // Multiplying by the winding's sign lets one test serve both orders.
  const float sign = SignedArea(p) >= 0 ? 1.0f : -1.0f;
  for (std::size_t i = 0; i < n; ++i)
    if (sign * Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0) return false;
  return true;
}

// Appends to `out` and keeps what it already holds; the result tells whether this call added a
// piece. A limit below 3 is raised to 3.
bool ConvexDecomposition::Decompose(const std::vector<Vector2>& polygon, std::vector<std::vector<Vector2>>& out,
                                    int maxVertices) {
  maxVertices = std::max(3, maxVertices);
  // The first point sets all four bounds, so an outline far from the origin is not measured from
  // zero.
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Vector2 p = polygon[i];
    if (i == 0 || p.x < minX) minX = p.x;
    if (i == 0 || p.x > maxX) maxX = p.x;
    if (i == 0 || p.y < minY) minY = p.y;
    if (i == 0 || p.y > maxY) maxY = p.y;
  }
  // An outline 10 by 4 units gives a tolerance of 4e-5.
  const float flat = (maxX - minX) * (maxY - minY) * kFlatFraction;
  std::vector<Vector2> v = Clean(polygon, flat);
  if (v.size() < 3 || std::fabs(SignedArea(v)) <= flat) return false;
  // The ear test, InTriangle and the edge matching below all rely on counter-clockwise order.
  if (SignedArea(v) < 0) std::reverse(v.begin(), v.end());

  // Ear clipping into triangles (indices into v).
  std::vector<std::vector<int>> pieces;
  std::vector<int> ring(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) ring[i] = static_cast<int>(i);
  // Each pass cuts one ear and starts over on the shorter ring; n vertices fully cut make n - 2
  // triangles.
  while (ring.size() > 3) {
    const std::size_t n = ring.size();
    bool cut = false;
    for (std::size_t i = 0; i < n && !cut; ++i) {
      const int ia = ring[(i + n - 1) % n], ib = ring[i], ic = ring[(i + 1) % n];
      const Vector2 a = v[static_cast<std::size_t>(ia)], b = v[static_cast<std::size_t>(ib)], c = v[static_cast<std::size_t>(ic)];
      if (Cross(a, b, c) <= flat) continue;  // reflex or flat: not an ear
      bool empty = true;
      for (std::size_t j = 0; j < n && empty; ++j) {
        const int ij = ring[j];
        if (ij == ia || ij == ib || ij == ic) continue;
        const Vector2 p = v[static_cast<std::size_t>(ij)];
        // An outline may touch itself at a corner; a second vertex at the same position must not
        // block the ear.
        if (p == a || p == b || p == c) continue;
        empty = !InTriangle(p, a, b, c);
      }
      if (!empty) continue;
      pieces.push_back({ia, ib, ic});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      cut = true;
    }
    if (!cut) break;  // not simple: the rest becomes its hull below
  }
  // The last triangle gets no ear test; if it is flat, Clean drops it on output. The emptied ring
  // skips the hull step.
  if (ring.size() == 3) {
    pieces.push_back(ring);
    ring.clear();
  }

  // Hertel–Mehlhorn: merge neighbours across a shared diagonal while convex and small enough.
  bool merged = true;
  // One merge per pass, because erasing shifts the indices; each merge removes a piece, so the
  // loop ends.
  while (merged) {
    merged = false;
    for (std::size_t p = 0; p < pieces.size() && !merged; ++p)
      for (std::size_t q = p + 1; q < pieces.size() && !merged; ++q) {
        const std::vector<int>& P = pieces[p];
        const std::vector<int>& Q = pieces[q];
        // The two shared vertices are counted in both pieces: two triangles make 3 + 3 - 2 = 4.
        if (static_cast<int>(P.size() + Q.size()) - 2 > maxVertices) continue;
        for (std::size_t i = 0; i < P.size() && !merged; ++i) {
          const int a = P[i], b = P[(i + 1) % P.size()];
          for (std::size_t j = 0; j < Q.size(); ++j) {
            // Both pieces run counter-clockwise, so a shared edge a to b in P appears as b to a in
            // Q. For a square, P = {3,0,1} and Q = {1,2,3} share 1 to 3 and merge into {3,0,1,2}.
            if (Q[j] != b || Q[(j + 1) % Q.size()] != a) continue;
            std::vector<int> m;
            for (std::size_t k = 0; k < P.size(); ++k) m.push_back(P[(i + 1 + k) % P.size()]);  // b ... a
            for (std::size_t k = 2; k < Q.size(); ++k) m.push_back(Q[(j + k) % Q.size()]);
            if (!ConvexIndices(v, m)) break;
            pieces[p] = std::move(m);
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(q));
            merged = true;
            break;
          }
        }
      }
  }

  const std::size_t first = out.size();
  for (const std::vector<int>& piece : pieces) {
    std::vector<Vector2> pts;
    for (int i : piece) pts.push_back(v[static_cast<std::size_t>(i)]);
    // Merging can leave straight angles, which are removed here.
    pts = Clean(pts, flat);
    if (pts.size() >= 3) out.push_back(std::move(pts));
  }
  if (ring.size() >= 3) {
    std::vector<Vector2> rest;
    for (int i : ring) rest.push_back(v[static_cast<std::size_t>(i)]);
    // The hull fills any notches in the remainder, so it may cover more than the outline.
    rest = ConvexHull(rest);
    // A hull larger than the limit is cut into a fan of pieces that fit.
    for (std::size_t start = 1; rest.size() >= 3 && start + 1 < rest.size();) {
      // Vertex 0 plus start to end makes at most maxVertices. With 10 hull points and a limit of
      // 8, the pieces are 0 to 7, then 0, 7, 8, 9.
      const std::size_t end = std::min(rest.size() - 1, start + static_cast<std::size_t>(maxVertices) - 2);
      std::vector<Vector2> fan{rest[0]};
      for (std::size_t k = start; k <= end; ++k) fan.push_back(rest[k]);
      out.push_back(std::move(fan));
      // Starting at the previous end gives adjacent pieces a common edge, leaving no gap.
      start = end;
    }
  }
  return out.size() > first;
}

}  // namespace skewers

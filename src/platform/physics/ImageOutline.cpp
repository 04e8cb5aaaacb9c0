/*
 * Turns the opaque areas of an RGBA image into simplified counter-clockwise polygons in pixel
 * units, with y pointing up from the bottom edge. Trace first records every border between an
 * opaque and a non-opaque pixel as a directed edge stored at its starting corner. It then follows
 * and consumes those edges loop by loop, dropping holes and small areas by signed area. Simplify
 * thins each remaining loop, and a last check discards those that have collapsed.
 */
#include "platform/physics/ImageOutline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/physics/ConvexDecomposition.h"

namespace skewers {
namespace {

float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
  const Vector2 ab = b - a;
  const float len2 = Vector2::Dot(ab, ab);
  // Coinciding ends have no direction to project on and would divide by zero.
  if (len2 == 0) return Vector2::Distance(p, a);
  float t = Vector2::Dot(p - a, ab) / len2;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return Vector2::Distance(p, a + ab * t);
}

/// Douglas–Peucker over loop[first..last] (inclusive), marking the vertices kept.
void Simplify(const std::vector<Vector2>& loop, std::size_t first, std::size_t last, float tolerance,
              std::vector<char>& keep) {
  if (last <= first + 1) return;
  // Starting below zero makes the first inner vertex win even at distance 0, so `at` lies strictly
  // between the ends and both recursive runs are shorter.
  float worst = -1;
  std::size_t at = first;
  for (std::size_t i = first + 1; i < last; ++i) {
    const float d = DistanceToSegment(loop[i], loop[first], loop[last]);
    if (d > worst) {
      worst = d;
      at = i;
    }
  }
  // No vertex strays further than the tolerance, so the whole run becomes one straight segment.
  if (worst <= tolerance) return;
  keep[at] = 1;
  Simplify(loop, first, at, tolerance, keep);
  Simplify(loop, at, last, tolerance, keep);
}

}  // namespace

std::vector<std::vector<Vector2>> ImageOutline::Trace(const std::uint8_t* rgba, int width, int height,
                                                      const ImageOutlineSettings& settings) {
  std::vector<std::vector<Vector2>> outlines;
  if (!rgba || width <= 0 || height <= 0) return outlines;
  const auto W = static_cast<std::size_t>(width), H = static_cast<std::size_t>(height);
  // Pixels beyond the image count as transparent, so shapes touching the border still get closed
  // outlines.
  auto opaque = [&](long x, long y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    return rgba[(static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)) * 4 + 3] >= settings.alphaThreshold;
  };
  // Corners are (W + 1) × (H + 1), in image coordinates (y down). Each corner starts at most
  // two boundary edges (two pixels touching diagonally).
  const std::size_t cw = W + 1;
  // Holds the target corner's index for each outgoing edge, -1 when free. Slot 0 is filled first.
  std::vector<std::array<std::int32_t, 2>> next((W + 1) * (H + 1), {-1, -1});
  auto addEdge = [&](std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1) {
    auto& slots = next[y0 * cw + x0];
    const auto to = static_cast<std::int32_t>(y1 * cw + x1);
    if (slots[0] < 0) slots[0] = to;
    else slots[1] = to;
  };
  for (std::size_t y = 0; y < H; ++y)
    for (std::size_t x = 0; x < W; ++x) {
      const long lx = static_cast<long>(x), ly = static_cast<long>(y);
      if (!opaque(lx, ly)) continue;
      // Clockwise on screen: the opaque pixel is on the right of each edge.
      if (!opaque(lx, ly - 1)) addEdge(x, y, x + 1, y);
      if (!opaque(lx + 1, ly)) addEdge(x + 1, y, x + 1, y + 1);
      if (!opaque(lx, ly + 1)) addEdge(x + 1, y + 1, x, y + 1);
      if (!opaque(lx - 1, ly)) addEdge(x, y + 1, x, y);
    }

  for (std::size_t start = 0; start < next.size(); ++start) {
    // Slot 0 is empty only when the corner has no edges left, so this also picks up a second loop
    // starting here.
    while (next[start][0] >= 0) {
      std::vector<Vector2> loop;
      std::size_t at = start;
      long dx = 0, dy = 0;
      // Each pass consumes an edge and a corner holds at most two, which bounds the walk.
      for (std::size_t guard = 0; guard <= next.size() * 2; ++guard) {
        auto& slots = next[at];
        int pick = 0;
        if (slots[1] >= 0 && (dx != 0 || dy != 0)) {
          // Two ways on: turn right (towards the opaque side), so diagonal parts stay apart.
          const auto dir = [&](std::int32_t to) {
            return std::pair<long, long>{static_cast<long>(static_cast<std::size_t>(to) % cw) - static_cast<long>(at % cw),
                                         static_cast<long>(static_cast<std::size_t>(to) / cw) - static_cast<long>(at / cw)};
          };
          // With y down, a right turn maps (dx, dy) to (-dy, dx): heading right (1, 0) gives down
          // (0, 1).
          const auto [rx, ry] = std::pair<long, long>{-dy, dx};
          if (dir(slots[1]) == std::pair<long, long>{rx, ry}) pick = 1;
        }
        const std::int32_t to = slots[static_cast<std::size_t>(pick)];
        if (to < 0) break;
        // Taking slot 0 moves slot 1 into its place, keeping the rule that slot 0 is used first.
        slots[static_cast<std::size_t>(pick)] = pick == 0 ? slots[1] : -1;
        if (pick == 0) slots[1] = -1;
        const auto tx = static_cast<std::size_t>(to) % cw, ty = static_cast<std::size_t>(to) / cw;
        const long ndx = static_cast<long>(tx) - static_cast<long>(at % cw), ndy = static_cast<long>(ty) - static_cast<long>(at / cw);
        // The direction starts at (0, 0), so the starting corner is stored too. In an image 2
        // high, the top left pixel gives (0, 2), (1, 2), (1, 1), (0, 1).
        if (ndx != dx || ndy != dy)  // keep only the corners where the outline turns
          loop.push_back({static_cast<float>(at % cw), static_cast<float>(H) - static_cast<float>(at / cw)});
        dx = ndx;
        dy = ndy;
        at = static_cast<std::size_t>(to);
        if (at == start) break;
      }
      if (loop.size() < 3) continue;
      // Traced clockwise on screen: with y up, outer outlines run clockwise and holes
      // counter-clockwise. Holes are dropped.
      const float area = ConvexDecomposition::SignedArea(loop);
      // That single pixel has area -1: it is an outer outline and stays if minArea is at most 1.
      if (area >= 0 || -area < settings.minArea) continue;
      std::reverse(loop.begin(), loop.end());
      // Douglas–Peucker on the closed loop, split at its two most distant corners.
      std::size_t far = 0;
      // Finds the corner farthest from loop[0]; both stay fixed as ends of the two runs.
      for (std::size_t i = 1; i < loop.size(); ++i)
        if (Vector2::Distance(loop[i], loop[0]) > Vector2::Distance(loop[far], loop[0])) far = i;
      std::vector<Vector2> ring = loop;
      // Repeating the first corner lets the second run close the loop; the copy is left out when
      // collecting.
      ring.push_back(loop[0]);
      std::vector<char> keep(ring.size(), 0);
      keep[0] = keep[far] = keep[ring.size() - 1] = 1;
      Simplify(ring, 0, far, settings.tolerance, keep);
      Simplify(ring, far, ring.size() - 1, settings.tolerance, keep);
      std::vector<Vector2> simple;
      for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        if (keep[i]) simple.push_back(ring[i]);
      // A single pixel's two free corners lie about 0.71 from its diagonal, so a tolerance of 1
      // leaves two points and the outline is dropped.
      if (simple.size() >= 3 && ConvexDecomposition::SignedArea(simple) > 0) outlines.push_back(std::move(simple));
    }
  }
  return outlines;
}

}  // namespace skewers

#include "platform/physics/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Debug.h"
#include "platform/physics/ConvexDecomposition.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(PolygonCollider2D);

namespace {

/// Outlines cut lately, with their pieces. Every food of a kind gets the same outline, traced
/// from its sprite, and cutting it costs far more than comparing it, so a food spawned is cut
/// once per kind. Main thread only, like the rest of the physics; the oldest entry goes first.
struct Cut {
  std::vector<std::vector<Vector2>> paths, pieces;
};
constexpr std::size_t kCutsKept = 32;

std::vector<Cut>& RecentCuts() {
  static std::vector<Cut> cuts;
  return cuts;
}

}  // namespace

PolygonCollider2D::PolygonCollider2D() : paths_{{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}} {}

void PolygonCollider2D::Reflect(Reflector& r) {
  Collider2D::Reflect(r);
  r.Field("paths", paths_);
}

std::vector<Vector2> PolygonCollider2D::GetPath(int index) const {
  if (index < 0 || index >= pathCount()) return {};
  return paths_[static_cast<std::size_t>(index)];
}

void PolygonCollider2D::SetPath(int index, std::vector<Vector2> points) {
  if (index < 0) return;
  if (index >= pathCount()) paths_.resize(static_cast<std::size_t>(index) + 1);
  paths_[static_cast<std::size_t>(index)] = std::move(points);
  ShapeChanged();
}

void PolygonCollider2D::SetPaths(std::vector<std::vector<Vector2>> paths) {
  paths_ = std::move(paths);
  ShapeChanged();
}

bool PolygonCollider2D::CreateFromImage(const std::uint8_t* rgba, int width, int height, float pixelsPerUnit,
                                        Vector2 pivot, const ImageOutlineSettings& settings) {
  if (!rgba || width <= 0 || height <= 0 || !(pixelsPerUnit > 0)) {
    Debug::LogError("PolygonCollider2D.CreateFromImage: '" + gameObject().name() +
                    "' was given no image or a pixels-per-unit that is not positive; the outline is unchanged");
    return false;
  }
  std::vector<std::vector<Vector2>> outlines = ImageOutline::Trace(rgba, width, height, settings);
  if (outlines.empty()) {
    Debug::LogError("PolygonCollider2D.CreateFromImage: the image of '" + gameObject().name() +
                    "' has no opaque part; the outline is unchanged");
    return false;
  }
  const Vector2 origin{pivot.x * static_cast<float>(width), pivot.y * static_cast<float>(height)};
  for (auto& outline : outlines)
    for (Vector2& p : outline) p = (p - origin) / pixelsPerUnit;
  SetPaths(std::move(outlines));
  return true;
}

const std::vector<std::vector<Vector2>>& PolygonCollider2D::convexPieces() const {
  // Paths may be set by a template straight into the field, so the cut is checked here.
  if (cutFrom_ != paths_) {
    std::vector<Cut>& cuts = RecentCuts();
    if (auto hit = std::find_if(cuts.begin(), cuts.end(), [&](const Cut& c) { return c.paths == paths_; });
        hit != cuts.end()) {
      pieces_ = hit->pieces;
    } else {
      pieces_.clear();
      for (const auto& path : paths_) ConvexDecomposition::Decompose(path, pieces_, ShapePiece::kMaxVertices);
      if (cuts.size() == kCutsKept) cuts.erase(cuts.begin());
      cuts.push_back({paths_, pieces_});
    }
    cutFrom_ = paths_;
  }
  return pieces_;
}

void PolygonCollider2D::BuildPieces(const Transform::Affine& toBody, std::vector<ShapePiece>& out) const {
  const Vector2 o = offset();
  for (const auto& convex : convexPieces()) {
    ShapePiece piece;
    for (const Vector2& p : convex) {
      if (piece.count == ShapePiece::kMaxVertices) break;
      piece.points[static_cast<std::size_t>(piece.count++)] = toBody.Apply(p + o).xy();
    }
    out.push_back(piece);
  }
}

}  // namespace skewers

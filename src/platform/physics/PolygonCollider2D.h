// PolygonCollider2D: any polygon outlines — convex or not — cut into the convex pieces of at
// most 8 vertices that Box2D takes. The outlines may come from a template, from code, or from
// the opaque outline of an image (CreateFromImage), so that a food's shape follows its sprite.
//
// Supports: several outlines (separate parts), either winding, offset, scale and rotation of
// the object; reports one contact pair per other collider, however many pieces touch it.
// Does not support: holes (an outline inside another adds nothing), self-intersecting outlines
// beyond covering them with their convex hull.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/Collider2D.h"
#include "platform/physics/ImageOutline.h"

namespace skewers {

class PolygonCollider2D final : public Collider2D {
  SKEWERS_TYPE(PolygonCollider2D, Collider2D, "Skewers.PolygonCollider2D")

 public:
  /// A new collider is a 1 × 1 square around its origin (as a sprite-less default).
  PolygonCollider2D();

  /// The outlines, in the object's local units before scale (offset not included).
  const std::vector<std::vector<Vector2>>& paths() const { return paths_; }
  int pathCount() const { return static_cast<int>(paths_.size()); }
  /// Outline `index`; empty when out of range.
  std::vector<Vector2> GetPath(int index) const;
  /// Replaces outline `index`, adding outlines up to it when needed.
  void SetPath(int index, std::vector<Vector2> points);
  /// Replaces every outline.
  void SetPaths(std::vector<std::vector<Vector2>> paths);
  /// The first outline (the common single-outline case).
  std::vector<Vector2> points() const { return GetPath(0); }
  void SetPoints(std::vector<Vector2> points) { SetPaths({std::move(points)}); }

  /// Replaces the outlines with those of the opaque pixels of `rgba` (width × height pixels,
  /// rows from the top) shown at `pixelsPerUnit`, with the image's `pivot` (0..1 of its size,
  /// from the bottom-left) at the object's origin. False, and the outlines unchanged, when the
  /// image has no opaque part or the arguments are not usable (an error names the object).
  bool CreateFromImage(const std::uint8_t* rgba, int width, int height, float pixelsPerUnit,
                       Vector2 pivot = {0.5f, 0.5f}, const ImageOutlineSettings& settings = {});

  /// The convex pieces the outlines are cut into, in local units before scale.
  const std::vector<std::vector<Vector2>>& convexPieces() const;

  void Reflect(Reflector& r) override;

 protected:
  void BuildPieces(const Transform::Affine& toBody, std::vector<ShapePiece>& out) const override;

 private:
  std::vector<std::vector<Vector2>> paths_;
  mutable std::vector<std::vector<Vector2>> cutFrom_;  // the outlines `pieces_` were cut from
  mutable std::vector<std::vector<Vector2>> pieces_;
};

}  // namespace skewers

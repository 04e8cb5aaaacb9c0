// SpriteMeshInstance: a figure made of sprite-renderer parts that wears one look at a time.
//
// It stands in for a skinned sprite-mesh instance: the figure's body is its list of parts, each a
// kind of part ("head", "arm") and the sprite renderer that draws it; SetMesh dresses every part
// in the sprite a look (SpriteMesh) gives its kind. The parts keep their own placement, pose,
// flips and sorting orders, so the animator that poses the figure and the layering of its parts
// are the same in every look. The instance as a whole is sorted by shifting every part's order
// together (ShiftSortingOrder; OrderInLayerChange's "Func2" does it).
//
// Supports: any number of parts, several parts of one kind, looks that leave a part out (that
// part keeps its picture; the first time, a warning names the look and the part). Does not
// support: bones or mesh deformation, hiding the figure by disabling this component (its parts
// are drawn by their own renderers).
//
// Template fields: "parts" (list of { "part": kind, "renderer": { "ref": id } }).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Component.h"
#include "presentation/SpriteMesh.h"

namespace skewers {

/// One part of a figure: its kind and the renderer that draws it.
struct SpriteMeshSlot {
  std::string part;
  Ref<SpriteRenderer> renderer;

  void Reflect(Reflector& r) {
    r.Field("part", part);
    r.Field("renderer", renderer);
  }
};

class SpriteMeshInstance : public Component {
  SKEWERS_TYPE(SpriteMeshInstance, Component, "Skewers.SpriteMeshInstance")

 public:
  /// The figure's parts (designer-set).
  std::vector<SpriteMeshSlot> parts;

  /// The name of the look worn now; empty before the first SetMesh.
  const std::string& meshName() const { return meshName_; }
  /// Dresses every part in the sprite `mesh` gives its kind. A part the look has no sprite for
  /// keeps its picture, with a warning the first time for that look and part.
  void SetMesh(const SpriteMesh& mesh);
  /// Adds `delta` to the sorting order of every part (the figure moves in front of or behind
  /// others as one, its parts keep their layering).
  void ShiftSortingOrder(std::int32_t delta);
  /// True when `renderer` draws one of the parts.
  bool Dresses(const SpriteRenderer& renderer) const;

  void Reflect(Reflector& r) override;

 private:
  std::string meshName_;
  std::set<std::string> warned_;
};

}  // namespace skewers

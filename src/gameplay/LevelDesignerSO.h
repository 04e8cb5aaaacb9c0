// LevelDesignerSO: the designers' authoring list of level templates — a base level to start
// new levels from and the levels in the order they are worked on. Nothing reads it while the
// game runs; tools and tests check that every level it names exists.
//
// Asset form: a JSON file (assets/design/LevelDesigner.json) with the record's fields:
//   { "baseLevel": "levels/Level1", "levels": ["levels/Level1", "levels/Level2"] }
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Reflect.h"

namespace skewers {

struct LevelDesignerSO {
  /// The level template new levels are copied from (a resource path).
  std::string baseLevel;
  /// Level templates (resource paths).
  std::vector<std::string> levels;

  void Reflect(Reflector& r) {
    r.Asset("baseLevel", baseLevel, "Template");
    r.Asset("levels", levels, "Template");
  }
};

}  // namespace skewers

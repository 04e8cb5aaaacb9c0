// SortingLayer: the named drawing layers, back to front.
//
// Renderers draw by sorting layer first, then by order in layer, then by z (farther first),
// then in hierarchy order. The list of layer names is one of the game's tunables; it starts as
// {"Default"} with every engine and the game sets its own once at start-up.
//
// Supports: any number of layers, lookup by name. Does not support: layer ids that survive a
// renaming (a renderer holds the layer's name).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skewers {

class SortingLayer {
 public:
  /// The layer every renderer is on unless it names another.
  static constexpr std::string_view kDefault = "Default";

  /// The layers back to front. "Default" is added at the front when the list lacks it.
  static void SetLayers(std::vector<std::string> names);
  static const std::vector<std::string>& layers();
  /// Position of `name` in the list (0 drawn first). An unknown name sorts as "Default".
  static int GetLayerValueFromName(std::string_view name);
  /// A number that changes whenever the list may have (SetLayers, a new engine's fresh list)
  /// and never comes back, so a position found by name stays right while it holds; never 0.
  static std::uint64_t stamp();
};

}  // namespace skewers

// Renderer: the base of every component that draws (sprites, lines, particles).
//
// Each frame the graphics pass collects the enabled renderers on active objects, sorts them by
// sorting layer, then order in layer, then z (larger z is farther and draws first), then
// hierarchy order, and calls Draw on each in that order. Renderers that draw on the screen
// itself (a screen-space canvas) come after all of those, in their own pass: by order in layer,
// then hierarchy order, in screen pixels, with or without a camera.
//
// Supports: sorting layer by name, order in layer, the enabled flag, drawing in screen space.
// Does not support:
// materials, per-renderer culling (everything is drawn; SDL clips what is off screen).
#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/Component.h"

namespace skewers {

class RenderContext;

class Renderer : public Component {
  SKEWERS_TYPE(Renderer, Component, "Skewers.Renderer")

 public:
  /// The sorting layer's name ("Default" unless set); see SortingLayer.
  const std::string& sortingLayerName() const { return sortingLayerName_; }
  void SetSortingLayerName(std::string name) {
    sortingLayerName_ = std::move(name);
    layerStamp_ = 0;
  }
  /// The sorting layer's position in SortingLayer's list (as GetLayerValueFromName gives it
  /// for the name), looked up again only when the name or the list has changed since.
  int sortingLayerValue() const;
  /// Order within the sorting layer: higher draws later (on top).
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

  /// Draws this renderer's geometry into the frame. Called by the graphics pass only.
  virtual void Draw(RenderContext& context) = 0;
  /// True for a renderer that draws on the screen itself: its "world" positions are screen
  /// pixels (origin lower-left, y up), and it is drawn after everything the camera shows.
  virtual bool drawsInScreenSpace() const { return false; }

  void Reflect(Reflector& r) override;

 private:
  std::string sortingLayerName_ = "Default";
  std::int32_t sortingOrder_ = 0;
  mutable int layerValue_ = 0;
  mutable std::uint64_t layerStamp_ = 0;  // SortingLayer::stamp() when layerValue_ was found; 0: never
};

}  // namespace skewers

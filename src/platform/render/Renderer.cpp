/*
 * Passes a renderer's sorting fields through a Reflector and resolves its layer name to a
 * position, cached against the layer list's stamp.
 */
#include "platform/render/Renderer.h"

#include "platform/render/SortingLayer.h"
#include "platform/scene/Reflect.h"

namespace skewers {

void Renderer::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("sortingLayerName", sortingLayerName_);
  r.Field("sortingOrder", sortingOrder_);
  layerStamp_ = 0;  // the name may have been written
}

int Renderer::sortingLayerValue() const {
  const std::uint64_t stamp = SortingLayer::stamp();
  // A zeroed layerStamp_ forces a fresh lookup as long as the list's stamp is not 0.
  if (layerStamp_ != stamp) {
    layerValue_ = SortingLayer::GetLayerValueFromName(sortingLayerName_);
    layerStamp_ = stamp;
  }
  return layerValue_;
}

}  // namespace skewers

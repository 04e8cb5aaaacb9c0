#include "platform/render/Renderer.h"

#include "platform/scene/Reflect.h"

namespace skewers {

void Renderer::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.Field("sortingLayerName", sortingLayerName_);
  r.Field("sortingOrder", sortingOrder_);
}

}  // namespace skewers

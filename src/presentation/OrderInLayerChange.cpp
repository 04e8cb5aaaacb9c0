#include "presentation/OrderInLayerChange.h"

#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(OrderInLayerChange);

void OrderInLayerChange::Func() {
  for (SpriteRenderer* sr : gameObject().GetComponentsInChildren<SpriteRenderer>(false))
    if (sr->enabled()) sr->SetSortingOrder(sr->sortingOrder() - count);
}

// The customer figure's skinned sprite meshes do not exist in the game yet; when they do, this
// lowers their sorting order as Func does for sprite renderers.
void OrderInLayerChange::Func2() {}

void OrderInLayerChange::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("count", count);
  r.Op("Func", [this] { Func(); });
  r.Op("Func2", [this] { Func2(); });
}

}  // namespace skewers

/*
 * Lowers sorting orders below one object by two separate routes: Func takes loose sprite
 * renderers, Func2 takes whole sprite-mesh figures. Both work from the present order and keep no
 * starting value, so a call is undone only by an opposite shift.
 */
#include "presentation/OrderInLayerChange.h"

#include "platform/render/SpriteRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Reflect.h"
#include "presentation/SpriteMeshInstance.h"

namespace skewers {

SKEWERS_REGISTER_COMPONENT(OrderInLayerChange);

void OrderInLayerChange::Func() {
  // The parts of every sprite-mesh instance below, switched on or not: they are sorted with
  // their instance.
  const auto meshes = gameObject().GetComponentsInChildren<SpriteMeshInstance>(true);
  for (SpriteRenderer* sr : gameObject().GetComponentsInChildren<SpriteRenderer>(false)) {
    if (!sr->enabled()) continue;
    bool part = false;
    for (const SpriteMeshInstance* mesh : meshes) part |= mesh->Dresses(*sr);
    // With count 5, an order of 12 becomes 7, and 2 after a second call.
    if (!part) sr->SetSortingOrder(sr->sortingOrder() - count);
  }
}

void OrderInLayerChange::Func2() {
  for (SpriteMeshInstance* mesh : gameObject().GetComponentsInChildren<SpriteMeshInstance>(false))
    if (mesh->enabled()) mesh->ShiftSortingOrder(-count);
}

void OrderInLayerChange::Reflect(Reflector& r) {
  QuilMono::Reflect(r);
  r.Field("count", count);
  r.Op("Func", [this] { Func(); });
  r.Op("Func2", [this] { Func2(); });
}

}  // namespace skewers

// OrderInLayerChange: pushes the sprites of its object and the objects below it behind others.
//
// Operations (for animation events and designer-bound callbacks): "Func" lowers the sorting
// order of every active, enabled sprite renderer on its object and below by `count`; "Func2"
// does the same for every active, enabled sprite-mesh instance there (the customer figure): all
// the instance's parts move together. The parts of a sprite-mesh instance belong to the instance,
// so "Func" leaves them alone. Each call shifts again; the shifts add up.
//
// Template field: "count" (32-bit, designer-set).
#pragma once

#include <cstdint>

#include "core/QuilMono.h"

namespace skewers {

class OrderInLayerChange : public QuilMono {
  SKEWERS_TYPE(OrderInLayerChange, QuilMono, "Pellow.Common.OrderInLayerChange")

 public:
  /// How far each call lowers the sorting orders.
  std::int32_t count = 0;

  /// Lowers the sorting order of every active, enabled sprite renderer on the object and below
  /// that is not a part of a sprite-mesh instance there.
  void Func();
  /// Lowers the sorting order of every active, enabled sprite-mesh instance on the object and
  /// below (each of its parts by `count`).
  void Func2();
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

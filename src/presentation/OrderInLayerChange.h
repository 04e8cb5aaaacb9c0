// OrderInLayerChange: pushes the sprites of its object and the objects below it behind others.
//
// Operations (for animation events and designer-bound callbacks): "Func" lowers the sorting
// order of every active, enabled sprite renderer on its object and below by `count`; "Func2"
// does the same for the customer figure's sprite meshes, which the game does not have yet, so it
// changes nothing. Each call shifts again; the shifts add up.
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

  /// Lowers the sorting order of every active, enabled sprite renderer on the object and below.
  void Func();
  /// The same for the customer figure's sprite meshes; none exist yet, so nothing changes.
  void Func2();
  void Reflect(Reflector& r) override;
};

}  // namespace skewers

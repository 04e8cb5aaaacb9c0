// DiedArea: a removal area. Any food that enters its trigger leaves play at once (deactivated,
// without fading), whether it flies, hangs or sits on a skewer.
#pragma once

#include "core/QuilMono.h"

namespace skewers {

class DiedArea : public QuilMono {
  SKEWERS_TYPE(DiedArea, QuilMono, "Pellow.Gameplay.DiedArea")

 public:
  void OnTriggerEnter2D(Collider2D& other) override;
};

}  // namespace skewers

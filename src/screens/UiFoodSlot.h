// UiFoodSlot: one food in a preview: the food's picture over a backing image tinted in the
// food's colour.
#pragma once

#include "core/QuilMono.h"
#include "platform/ui/Image.h"

namespace skewers {

class UiFoodSlot : public QuilMono {
  SKEWERS_TYPE(UiFoodSlot, QuilMono, "Quil.UiFoodSlot")

 public:
  /// The food's picture.
  Ref<Image> foodImg;
  /// The coloured backing.
  Ref<Image> labelImg;

  void Reflect(Reflector& r) override;
};

}  // namespace skewers

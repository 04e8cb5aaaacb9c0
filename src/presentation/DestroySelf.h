// DestroySelf: a placeholder that removes its own object before its first frame. Level
// templates carry it so that a level opened on its own in the editor-less sandbox goes away;
// the level loader deletes the component from every level it instantiates, so loaded levels
// stay.
#pragma once

#include "core/QuilMono.h"

namespace skewers {

class DestroySelf : public QuilMono {
  SKEWERS_TYPE(DestroySelf, QuilMono, "Pellow.Common.DestroySelf")

 public:
  /// Destroys the own object (at the end of the frame).
  void Start() override;
};

}  // namespace skewers

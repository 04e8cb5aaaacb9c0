/*
 * Names a layer for text; a value matching no case leaves the switch and gets the fallback.
 */
#include "ui/EWindowLayer.h"

namespace skewers {

std::string_view ToString(EWindowLayer layer) {
  switch (layer) {
    case EWindowLayer::Hiden: return "Hiden";
    case EWindowLayer::Still: return "Still";
    case EWindowLayer::Dynamic: return "Dynamic";
    case EWindowLayer::Pop: return "Pop";
  }
  return "EWindowLayer(?)";
}

}  // namespace skewers

// EWindowLayer: the four layers a window hangs under.
//
// The value is also the index of the layer's root in UIMgr::layersList. The roots' draw order
// is set in the scene (their order under their canvas), not by the window manager.
#pragma once

#include <cstdint>
#include <string_view>

namespace skewers {

enum class EWindowLayer : std::int32_t {
  Hiden = 0,    ///< parking place of closed windows; its root is inactive, so they draw nothing
  Still = 1,    ///< a window's default layer
  Dynamic = 2,  ///< second layer
  Pop = 3,      ///< pop-up layer
};

/// The layer's name as the enumeration spells it ("Hiden", "Still", ...); "EWindowLayer(?)" for a
/// value outside the four.
std::string_view ToString(EWindowLayer layer);

}  // namespace skewers

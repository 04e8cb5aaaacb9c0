// LevelEleFeedback: what a player feels and hears when a level element acts on a food — a light
// haptic impact and, when given, an effect sound (restart on, pitch 1, volume 1, no loop).
// Either manager missing is logged by the registry and skipped.
#pragma once

#include <string_view>

namespace skewers {

/// Sound of a food passing a portal.
inline constexpr std::string_view kPortalSound = "7传送门音效";
/// Sound of a food meeting an electric bar.
inline constexpr std::string_view kSparkSound = "13电火花";

/// A light impact, then `sound` when it is not empty.
void LevelEleFeedback(std::string_view sound = {});

}  // namespace skewers

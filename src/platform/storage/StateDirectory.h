// The user's state directory: where the game keeps what is worth keeping between runs but is
// not the player's data, such as the log of the last runs.
//
// Chosen in this order: the environment variable SKEWERS_STATE_DIR, $XDG_STATE_HOME/skewers/
// (when XDG_STATE_HOME is an absolute path, as the XDG base-directory rules require),
// ~/.local/state/skewers/. The game's --state-dir flag comes before all of them.
//
// Supports: choosing the directory. Does not support: making it (whatever writes there does),
// moving files from an old location.
#pragma once

#include <filesystem>

namespace skewers {

class StateDirectory {
 public:
  /// The state directory as an absolute path; it may not exist yet.
  static std::filesystem::path Get();
};

}  // namespace skewers

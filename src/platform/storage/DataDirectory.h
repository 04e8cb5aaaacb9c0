// The user's data directory: where the key-value store, the settings file and the analytics
// outbox live.
//
// Chosen in this order: the path given to Set (the game's --data-dir flag), the environment
// variable SKEWERS_DATA_DIR, $XDG_DATA_HOME/skewers/ (when XDG_DATA_HOME is an absolute path,
// as the XDG base-directory rules require), ~/.local/share/skewers/.
//
// Supports: creating the directory (and its parents) on first use. Does not support: moving
// data from an old location, per-profile directories. Main thread only.
#pragma once

#include <filesystem>

namespace skewers {

class DataDirectory {
 public:
  /// The data directory, created if it is missing. A directory that cannot be created is
  /// logged at error level with its path and still returned; whatever then writes there
  /// reports its own failure.
  static std::filesystem::path Get();
  /// Uses `path` from now on (relative paths are taken from the current directory); an empty
  /// path returns to the environment and the defaults. Stores already open keep their files
  /// (see KeyValueStore::ResetDefault).
  static void Set(std::filesystem::path path);
};

}  // namespace skewers

// Settings: named text values with a built-in default that the player's machine may override,
// first through an environment variable, then through the settings file
// `<data dir>/settings.json` (one JSON object of string values). docs/settings.md lists them.
//
//   inline const Setting kAESKey{"AESKey", "SKEWERS_AES_KEY", "..."};
//   std::string key = Settings::Get(kAESKey);
//
// The file is read again whenever it changes. A file that is not a JSON object, or a value that
// is not a string, is reported with the file's path and the setting's name (never its value:
// some settings are keys) and the next source is used.
//
// Supports: text values. Does not support: writing the file, typed values (callers parse).
// Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace skewers {

/// One setting: the key in the settings file, the environment variable that overrides it and
/// the built-in value. The strings must outlive every Get (string literals).
struct Setting {
  std::string_view name;
  std::string_view environmentVariable;
  std::string_view defaultValue;
};

class Settings {
 public:
  /// The value of `setting`: the environment variable when it is set and not empty, else the
  /// settings file's string under `setting.name`, else the built-in default.
  static std::string Get(const Setting& setting);
  /// The settings file: `<data dir>/settings.json`.
  static std::filesystem::path FilePath();
};

}  // namespace skewers

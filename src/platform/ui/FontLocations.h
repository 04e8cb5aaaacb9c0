// FontLocations: where fontconfig found each font family, kept in a small text file of the state
// directory between runs. Loading fontconfig's configuration (some fifty XML files) and asking it
// for the two default families costs more than the rest of a start's text; a start after the
// first opens the same files directly.
//
// An entry is the family's name, the face's file and index in it, and the file's size and change
// time. It is used only while the file still has that size and time, and only while fontconfig's
// own configuration looks as it did when the entry was written (the change times of its system
// and user configuration files and folders, and its environment variables): a font removed,
// updated or re-configured is looked up through fontconfig again. A file that is damaged or of
// another version is ignored with one warning naming it, and written anew at the next lookup.
// Written to a temporary file beside it and renamed into place.
//
// Supports: exact family lookups. Does not support: negative answers (a family fontconfig does
// not have is asked again every run), character lookups (they always go through fontconfig).
// Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace skewers {

class FontLocations {
 public:
  struct Location {
    std::string file;    ///< absolute path of the font file
    int index = 0;       ///< the face's index in a collection
    std::string family;  ///< the family as the face names itself
  };

  /// Keeps nothing until Use() names a file.
  FontLocations() = default;

  /// Reads `file` (when it exists) and keeps writing there; an empty path keeps nothing.
  void Use(std::filesystem::path file);
  /// Where `family` (compared without case) was found, when that is still true; else nothing.
  std::optional<Location> Find(std::string_view family);
  /// Notes that fontconfig found `family` at `where`; the file is written at once.
  void Remember(std::string_view family, const Location& where);

  /// The name a family is known by: its ASCII letters in lower case (fontconfig's families are
  /// compared without case).
  static std::string Key(std::string_view family);
  /// The stamp of fontconfig's configuration as this process sees it (for tests).
  static std::string ConfigStamp();

 private:
  struct Entry {
    Location where;
    long long size = 0;
    long long changed = 0;  ///< the file's change time, in nanoseconds
  };

  void Read();
  void Write();

  std::filesystem::path file_;
  std::string stamp_;
  std::map<std::string, Entry> entries_;  // Key(family) → entry
  bool writeWarned_ = false;
};

}  // namespace skewers

/*
 * Works out the data directory afresh on each Get, so a Set or a changed environment variable
 * takes effect at the next call. Choose picks the first usable candidate, and Get makes it
 * absolute and creates it if needed.
 */
#include "platform/storage/DataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/base/Debug.h"

namespace skewers {

namespace {

// The one piece of shared state; an empty path means no override is set.
std::filesystem::path& Override() {
  static std::filesystem::path path;
  return path;
}

std::filesystem::path HomeDirectory() {
  // An empty HOME counts as unset and falls through to the password database.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
  return {};
}

std::filesystem::path Choose() {
  if (!Override().empty()) return Override();
  if (const char* dir = std::getenv("SKEWERS_DATA_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "skewers";
  const std::filesystem::path home = HomeDirectory();
  if (!home.empty()) return home / ".local" / "share" / "skewers";
  Debug::LogWarning("DataDirectory: no home directory is known; using ./skewers-data");
  return std::filesystem::current_path() / "skewers-data";
}

}  // namespace

std::filesystem::path DataDirectory::Get() {
  std::error_code ec;
  std::filesystem::path dir = Choose();
  // On failure the path stays as chosen, possibly relative.
  if (std::filesystem::path absolute = std::filesystem::absolute(dir, ec); !ec) dir = std::move(absolute);
  if (!std::filesystem::is_directory(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    if (ec) Debug::LogError("DataDirectory: cannot create " + dir.string() + ": " + ec.message());
  }
  return dir;
}

void DataDirectory::Set(std::filesystem::path path) { Override() = std::move(path); }

}  // namespace skewers

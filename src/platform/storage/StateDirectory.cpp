/*
 * Picks the state directory from the environment, then the home directory, and makes the choice
 * absolute. Nothing is cached, so a changed variable takes effect on the next call.
 */
#include "platform/storage/StateDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace skewers {

namespace {

std::filesystem::path HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
  return {};
}

std::filesystem::path Choose() {
  if (const char* dir = std::getenv("SKEWERS_STATE_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "skewers";
  const std::filesystem::path home = HomeDirectory();
  if (!home.empty()) return home / ".local" / "state" / "skewers";
  // With no home directory found either, the state goes under the working directory.
  return std::filesystem::current_path() / "skewers-state";
}

}  // namespace

std::filesystem::path StateDirectory::Get() {
  std::filesystem::path dir = Choose();
  std::error_code ec;
  // A relative SKEWERS_STATE_DIR is resolved here; if that fails, the path is returned as chosen.
  if (std::filesystem::path absolute = std::filesystem::absolute(dir, ec); !ec) dir = std::move(absolute);
  return dir;
}

}  // namespace skewers

/*
 * Answers font lookups from a map that is mirrored to a tab-separated text file, headed by a stamp
 * of fontconfig's settings. Use comes first: it sets the path, takes the stamp and has Read load
 * the entries if the file carries the same stamp. Find then checks an entry against the font
 * file's present size and change time, while Remember adds one and has Write replace the whole
 * file. Read and Write share one line layout, so changing it means changing both, and kMagic with
 * them.
 */
#include "platform/ui/FontLocations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/base/Debug.h"

namespace skewers {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMagic = "skewers font locations 1";

/// The size and change time (ns) of the regular file `path`; false when it is none.
bool Stat(const std::string& path, long long& size, long long& changed) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<long long>(st.st_size);
  // 2 s and 5 ns become 2000000005, so changes within the same second can still be told apart.
  changed = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

/// The change time of `path` (file or folder) in nanoseconds, "-" when there is none.
std::string ChangeTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "-";
  return std::to_string(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

/// Whether `s` can stand in a tab-separated line as it is.
bool Plain(std::string_view s) { return s.find_first_of("\t\n\r") == std::string_view::npos; }

}  // namespace

std::string FontLocations::Key(std::string_view family) {
  std::string key(family);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

std::string FontLocations::ConfigStamp() {
  // Where fontconfig reads its configuration: the system's file and folder, the user's (under
  // XDG_CONFIG_HOME, else ~/.config, and the old ~/.fonts.conf), and what its variables say.
  std::string stamp;
  // The separator follows empty parts too, so a value moved from one variable to the next changes
  // the stamp: "a||" against "|a|".
  const auto add = [&](const std::string& part) { stamp += part + "|"; };
  for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"}) add(Env(name));
  std::vector<std::string> places = {"/etc/fonts/fonts.conf", "/etc/fonts/conf.d", "/etc/fonts/local.conf"};
  const std::string home = Env("HOME");
  const std::string xdg = Env("XDG_CONFIG_HOME");
  // With HOME=/home/u and no XDG_CONFIG_HOME this is /home/u/.config; with neither set, no user
  // folder is stamped.
  const std::string user = !xdg.empty() ? xdg : (home.empty() ? "" : home + "/.config");
  if (!user.empty()) {
    places.push_back(user + "/fontconfig");
    places.push_back(user + "/fontconfig/fonts.conf");
    places.push_back(user + "/fontconfig/conf.d");
  }
  if (!home.empty()) places.push_back(home + "/.fonts.conf");
  if (const std::string file = Env("FONTCONFIG_FILE"); !file.empty()) places.push_back(file);
  for (const std::string& place : places) add(ChangeTime(place));
  return stamp;
}

void FontLocations::Use(fs::path file) {
  file_ = std::move(file);
  entries_.clear();
  writeWarned_ = false;
  // Must come before Read, which compares it with the file's stamp; Write stores this same value
  // until the next Use.
  stamp_ = ConfigStamp();
  if (!file_.empty()) Read();
}

void FontLocations::Read() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;  // none yet
  std::string line;
  const auto refuse = [&](const std::string& why) {
    entries_.clear();
    Debug::LogWarning("Text: the font locations file " + file_.string() + " " + why +
                      "; fontconfig finds the fonts again and the file is written anew");
  };
  if (!std::getline(in, line) || line != kMagic) return refuse("is not one this version writes");
  if (!std::getline(in, line) || line.rfind("config ", 0) != 0) return refuse("has no configuration stamp");
  if (line.substr(7) != stamp_) return;  // fontconfig's configuration changed: every answer is asked again
  // Counting starts at 3 because the magic and stamp lines are already read; blank lines count
  // too, so the warning names the right line.
  for (int number = 3; std::getline(in, line); ++number) {
    if (line.empty()) continue;
    // family \t index \t size \t change time \t face family \t file
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Five tabs give six fields: the loop takes the text before each tab, and the push after it
    // takes the last piece.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    Entry e;
    char* end = nullptr;
    bool ok = fields.size() == 6 && !fields[0].empty() && !fields[5].empty() && fields[5][0] == '/';
    if (ok) {
      // strtol and strtoll set errno on overflow but never clear it, so it is zeroed once here and
      // tested after the third number.
      errno = 0;
      e.where.index = static_cast<int>(std::strtol(fields[1].c_str(), &end, 10));
      ok = *end == 0 && e.where.index >= 0 && e.where.index < 65536;
      e.size = std::strtoll(fields[2].c_str(), &end, 10);
      ok = ok && *end == 0 && e.size > 0;
      e.changed = std::strtoll(fields[3].c_str(), &end, 10);
      ok = ok && *end == 0 && errno == 0;
    }
    if (!ok) return refuse("is damaged at line " + std::to_string(number));
    e.where.family = fields[4];
    e.where.file = fields[5];
    entries_[Key(fields[0])] = std::move(e);
  }
}

// A stale entry is dropped from the map only; its line stays in the file until the next Write.
std::optional<FontLocations::Location> FontLocations::Find(std::string_view family) {
  auto it = entries_.find(Key(family));
  if (it == entries_.end()) return std::nullopt;
  long long size = 0, changed = 0;
  if (!Stat(it->second.where.file, size, changed) || size != it->second.size || changed != it->second.changed) {
    entries_.erase(it);  // removed or updated since: fontconfig is asked, and the answer kept anew
    return std::nullopt;
  }
  return it->second.where;
}

void FontLocations::Remember(std::string_view family, const Location& where) {
  // Read refuses the whole file over one bad line, so a name or path that would break the layout
  // is not kept.
  if (file_.empty() || family.empty() || where.file.empty() || where.file[0] != '/' || !Plain(family) ||
      !Plain(where.file) || !Plain(where.family))
    return;
  Entry e{where, 0, 0};
  if (!Stat(where.file, e.size, e.changed)) return;
  entries_[Key(family)] = std::move(e);
  Write();
}

void FontLocations::Write() {
  std::ostringstream text;
  text << kMagic << "\nconfig " << stamp_ << "\n";
  for (const auto& [family, e] : entries_)
    text << family << '\t' << e.where.index << '\t' << e.size << '\t' << e.changed << '\t' << e.where.family << '\t'
         << e.where.file << '\n';
  const std::string bytes = text.str();
  // The process id keeps two running programs off each other's temporary file, and staying in the
  // same folder lets rename replace the old file in one step.
  const fs::path temp = file_.string() + ".tmp-" + std::to_string(::getpid());
  const auto fail = [&](const std::string& why) {
    ::unlink(temp.c_str());
    if (writeWarned_) return;
    writeWarned_ = true;
    Debug::LogWarning("Text: cannot write the font locations file " + file_.string() + " (" + why +
                      "); fontconfig finds the fonts at every start");
  };
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // Saved because close may change errno before the message is built.
  const int writeError = errno;
  ::close(fd);
  if (!written) return fail(std::strerror(writeError));
  if (::rename(temp.c_str(), file_.c_str()) != 0) return fail(std::strerror(errno));
}

}  // namespace skewers

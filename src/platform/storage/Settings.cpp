#include "platform/storage/Settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/base/Debug.h"
#include "platform/base/JsonText.h"
#include "platform/storage/DataDirectory.h"

namespace skewers {

namespace {

using json = nlohmann::json;

/// The settings file as last read, and what identified that version of it.
struct FileCache {
  std::filesystem::path path;
  std::filesystem::file_time_type modified{};
  std::uintmax_t size = 0;
  bool present = false;
  json values = json::object();
};

FileCache& Cache() {
  static FileCache cache;
  return cache;
}

/// The fault's cause without the piece of text the parser quotes: it may be part of a key.
std::string UnquotedCause(const JsonText::Fault& fault) {
  std::string cause = fault.cause;
  if (const auto lastRead = cause.find("; last read"); lastRead != std::string::npos) cause.resize(lastRead);
  if (const auto quote = cause.find('\''); quote != std::string::npos) {
    const auto clause = cause.rfind("; ", quote);  // "...; expected '[', '{', or a literal"
    cause.resize(clause != std::string::npos ? clause : quote);
  }
  while (!cause.empty() && (cause.back() == ' ' || cause.back() == ':')) cause.pop_back();
  return cause;
}

/// The file's values, read again when its path, time or size changed since the last read.
const json& FileValues() {
  FileCache& cache = Cache();
  const std::filesystem::path path = Settings::FilePath();
  std::error_code ec;
  const bool present = std::filesystem::is_regular_file(path, ec);
  const auto modified = present ? std::filesystem::last_write_time(path, ec) : std::filesystem::file_time_type{};
  const auto size = present ? std::filesystem::file_size(path, ec) : 0;
  if (path == cache.path && present == cache.present && modified == cache.modified && size == cache.size)
    return cache.values;

  cache.path = path;
  cache.present = present;
  cache.modified = modified;
  cache.size = size;
  cache.values = json::object();
  if (!present) return cache.values;

  // A file that cannot be used is left as it is: the player may mend it, and the next change
  // of it is read again.
  const std::string lead = "Settings: " + path.string();
  const std::string fallback = "; the built-in values are used and the file is left as it is";
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    Debug::LogWarning(lead + " cannot be read (" + std::strerror(errno) + ")" + fallback);
    return cache.values;
  }
  json parsed;
  JsonText::Fault fault;
  if (!JsonText::Parse(text, parsed, fault)) {
    const std::string where = fault.Position().empty() ? "" : " (" + fault.Position() + ")";
    Debug::LogWarning(lead + " is not valid JSON: " + UnquotedCause(fault) + where + fallback);
    return cache.values;
  }
  if (!parsed.is_object()) {
    Debug::LogWarning(lead + " must hold one JSON object of text values, not " + std::string(parsed.type_name()) +
                      fallback);
    return cache.values;
  }
  cache.values = std::move(parsed);
  return cache.values;
}

}  // namespace

std::filesystem::path Settings::FilePath() { return DataDirectory::Get() / "settings.json"; }

std::string Settings::Get(const Setting& setting) {
  if (!setting.environmentVariable.empty()) {
    const std::string variable(setting.environmentVariable);
    if (const char* value = std::getenv(variable.c_str()); value && *value) return value;
  }
  const json& values = FileValues();
  if (const auto it = values.find(setting.name); it != values.end()) {
    if (it->is_string()) return it->get<std::string>();
    Debug::LogWarning("Settings: " + Settings::FilePath().string() + ": the value of \"" + std::string(setting.name) +
                      "\" must be a string; the built-in value is used");
  }
  return std::string(setting.defaultValue);
}

}  // namespace skewers

#include "platform/storage/Settings.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/base/Debug.h"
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

  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    Debug::LogError("Settings: cannot read " + path.string() + "; built-in values are used");
    return cache.values;
  }
  try {
    json parsed = json::parse(text);
    if (!parsed.is_object()) {
      Debug::LogError("Settings: " + path.string() + " must hold one JSON object; built-in values are used");
      return cache.values;
    }
    cache.values = std::move(parsed);
  } catch (const json::parse_error& e) {
    // Only the position: the parser's own message quotes the text it read, which may be a key.
    Debug::LogError("Settings: " + path.string() + " is not valid JSON (error at byte " + std::to_string(e.byte) +
                    "); built-in values are used");
  }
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
    Debug::LogError("Settings: " + Settings::FilePath().string() + ": the value of \"" + std::string(setting.name) +
                    "\" must be a string; the built-in value is used");
  }
  return std::string(setting.defaultValue);
}

}  // namespace skewers

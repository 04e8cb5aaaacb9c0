// The settings file: whatever it holds, a setting is its string or the built-in value, with a
// warning for a file that cannot be used; it never crashes and never quotes the file's text.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/Debug.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/Settings.h"

namespace {
struct RunDir {
  RunDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skewers-settings-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
    skewers::DataDirectory::Set(path);
  }
  ~RunDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};
constexpr skewers::Setting kKey{"AESKey", "", "built-in"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (skewers::Debug::SetTerminalLevel(skewers::LogLevel::None), true);
  (void)quiet;
  static RunDir dir;
  // A new file each time: the reader keys its cache on the file's time and size.
  std::filesystem::remove(skewers::Settings::FilePath());
  (void)skewers::Settings::Get(kKey);
  { std::ofstream(skewers::Settings::FilePath(), std::ios::binary | std::ios::trunc).write(
        reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size)); }
  skewers::LogCapture log;
  const std::string value = skewers::Settings::Get(kKey);
  for (const auto& line : log.Lines())
    if (line.level == skewers::LogLevel::Error) std::abort();  // a bad file is a warning
  (void)value;
  return 0;
}

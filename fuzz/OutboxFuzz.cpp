// The analytics outbox: whatever bytes the file holds (a torn line, damage, another program's
// text), reading it never crashes, and an event appended after them is read back, on a line of
// its own. The file lives in a directory of this run's own, removed at the end.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/Debug.h"
#include "platform/storage/DataDirectory.h"
#include "platform/system/AppEvents.h"

namespace {
struct RunDir {
  RunDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skewers-outbox-fuzz-XXXXXX").string();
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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (skewers::Debug::SetTerminalLevel(skewers::LogLevel::None), true);
  (void)quiet;
  static RunDir dir;
  { std::ofstream(skewers::AppEvents::OutboxPath(), std::ios::binary | std::ios::trunc).write(
        reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size)); }
  std::vector<std::string> problems;
  const auto before = skewers::AppEvents::ReadOutbox(&problems);
  if (!skewers::AppEvents::LogAppEvent("fuzz_last", std::nullopt, {{"n", 1}})) std::abort();
  const auto after = skewers::AppEvents::ReadOutbox(&problems);
  if (after.empty() || after.back().name != "fuzz_last" || after.size() < before.size() + 1) std::abort();
  return 0;
}

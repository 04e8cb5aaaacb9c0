// The data directory of a benchmark run (the player's record, the analytics outbox): a fresh
// temporary directory, so a benchmark never reads or writes a player's own data; removed at the end.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "platform/storage/DataDirectory.h"
#include "platform/storage/KeyValueStore.h"

namespace skewers::bench {

struct BenchDataDir {
  /// `name` tells the benchmark's directory apart in the temporary directory.
  explicit BenchDataDir(const std::string& name) {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / ("skewers-bench-" + name + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path);
    DataDirectory::Set(path);
    KeyValueStore::ResetDefault();
  }
  ~BenchDataDir() {
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  BenchDataDir(const BenchDataDir&) = delete;
  BenchDataDir& operator=(const BenchDataDir&) = delete;

  std::filesystem::path path;
};

}  // namespace skewers::bench

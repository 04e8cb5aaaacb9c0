// A directory of a test's own under the system's temporary directory, removed with the object.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace skewers::testing {

class TempDir {
 public:
  /// `label` makes the directory's name readable ("skewers-store-1234-5678") when a test fails.
  explicit TempDir(const std::string& label = "test") {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("skewers-" + label + "-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace skewers::testing

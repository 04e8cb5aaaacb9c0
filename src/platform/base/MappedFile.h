// MappedFile: a file's bytes mapped read-only into memory, shared by whoever reads them.
//
// Reading a large file (a font, a cached raster) into the heap costs fresh pages that the system
// must clear and then fill; a mapping reads the system's cached pages of the file in place and
// only those that are touched. The mapping is private: a change made to the file by another
// program after it was mapped is not promised to show, and a file cut short while mapped may end
// the program, so only files that are replaced (written beside and renamed) should be mapped.
//
// Supports: regular files, from a path or an open descriptor. Does not support: writing, files
// that grow, empty files (there is nothing to map).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace skewers {

class MappedFile {
 public:
  /// The whole of `path`; null with `error` set when it cannot be opened or mapped.
  static std::shared_ptr<const MappedFile> Open(const std::string& path, std::string& error);
  /// The first `size` bytes of the open file `fd` (which the caller keeps and closes); null with
  /// `error` set when they cannot be mapped.
  static std::shared_ptr<const MappedFile> FromDescriptor(int fd, std::size_t size, std::string& error);

  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}
  void* data_;
  std::size_t size_;
};

}  // namespace skewers

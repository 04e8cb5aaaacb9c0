// TextAsset: the bytes of a text file below the asset root (.txt or .json), loaded through
// Resources. Immutable once loaded; Resources shares one instance per path.
//
// Supports: the whole text exactly as stored (UTF-8 expected, a byte order mark is kept), the
// resource path and the file name. Does not support: editing, encodings other than the bytes.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace skewers {

class TextAsset {
 public:
  /// `path` is the resource path without extension ("texts/Credits"); `text` the file's bytes.
  TextAsset(std::string path, std::string text) : path_(std::move(path)), text_(std::move(text)) {}

  /// The file's contents, byte for byte.
  const std::string& text() const { return text_; }
  /// The resource path it was loaded from, without extension.
  const std::string& path() const { return path_; }
  /// The last component of the path ("Credits").
  std::string_view name() const {
    const auto slash = path_.rfind('/');
    return slash == std::string::npos ? std::string_view(path_) : std::string_view(path_).substr(slash + 1);
  }

 private:
  std::string path_;
  std::string text_;
};

}  // namespace skewers

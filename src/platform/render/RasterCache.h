// RasterCache: the pixels of rasterised SVG art kept on disk between runs, so that a start after
// the first reads the art it drew before instead of drawing it again.
//
// One file per sprite and raster scale, in a folder of the state directory the game names. An
// entry is keyed by the SVG document's content hash and length, the sprite's natural size and the
// raster scale, and holds straight-alpha ARGB pixels (the renderer's own format) after a header
// with a format version and checksums of the header and of the pixels. A damaged, truncated,
// stale or foreign entry is refused with a log line (the caller rasterises again and the entry is
// written anew); nothing is ever read from or written to outside the folder. Entries are written
// to a temporary file and renamed into place, so a reader never sees half an entry. The folder is
// bounded in bytes: after a write the entries used least recently go first.
//
// A folder that cannot be made, or is a symbolic link, leaves the cache off (one log line); a
// folder that cannot be written keeps serving what it holds.
//
// Supports: one process at a time writing (two racing writers leave one whole entry). Does not
// support: bitmaps (they are read as they are), compression.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skewers {

class RasterCache {
 public:
  /// What an entry is the raster of.
  struct Key {
    std::uint64_t contentHash = 0;  ///< Hash() of the SVG document's bytes
    std::uint64_t contentSize = 0;  ///< the document's length in bytes
    int spriteWidth = 0, spriteHeight = 0;  ///< the sprite's natural size in pixels
    float scale = 1;                        ///< the raster scale
  };
  /// Raster pixels: `width` × `height`, rows from the top, straight-alpha ARGB (0xAARRGGBB);
  /// a heap copy, or the cache entry's file mapped in place (read, never copied).
  struct Image {
    std::shared_ptr<const std::uint32_t> argb;
    int width = 0, height = 0;
    std::size_t count() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
    /// An image owning `pixels` (`width` × `height` of them).
    static Image Of(std::vector<std::uint32_t> pixels, int width, int height);
  };

  /// Version of the entry format; an entry of any other version is refused. The version seeds
  /// the entries' file names, so the entries of an older one are not even found (the bound
  /// removes them in time). 2: a picture that fills its box is opaque to its last row and column.
  static constexpr std::uint32_t kFormatVersion = 2;
  /// The folder's bound when none is given: the art of a few screens at a large window size.
  static constexpr std::uint64_t kDefaultMaxBytes = 96ull << 20;
  /// The folder below the state directory that the game keeps its cache in.
  static constexpr const char* kFolderName = "raster-cache";

  /// A cache in `folder` (made when missing), at most `maxBytes` on disk.
  RasterCache(std::filesystem::path folder, std::uint64_t maxBytes = kDefaultMaxBytes);

  /// A 64-bit hash of `bytes` (fast, not cryptographic), for keys and checksums.
  static std::uint64_t Hash(const void* bytes, std::size_t size, std::uint64_t seed = 0);
  static std::uint64_t Hash(std::string_view bytes) { return Hash(bytes.data(), bytes.size()); }

  /// False when the folder could not be made or is not ours to use; every call is then a miss.
  bool usable() const { return usable_; }
  const std::filesystem::path& folder() const { return folder_; }
  std::uint64_t maxBytes() const { return maxBytes_; }

  /// The entry of `key` into `out`; false on a miss, and on an entry refused (after a warning
  /// naming its file and the fault).
  bool Load(const Key& key, Image& out);
  /// Writes the entry of `key`, replacing any; false (after a warning, once per cache) when it
  /// cannot be written. An entry larger than the bound is not written. The entries used least
  /// recently are removed first to make room for it.
  bool Store(const Key& key, const Image& image);
  /// True when an SVG document of this hash and length was read whole before (MarkRead): its
  /// reading need not be checked again.
  bool WasRead(std::uint64_t contentHash, std::uint64_t contentSize) const;
  /// Notes (as an empty file) that the SVG document of this hash and length reads whole.
  void MarkRead(std::uint64_t contentHash, std::uint64_t contentSize);
  /// The file the entry of `key` lives in.
  std::filesystem::path FileOf(const Key& key) const;
  /// Bytes of entries (and leftover temporary files) in the folder now.
  std::uint64_t BytesOnDisk() const;

  /// The cache the renderer uses; null (the default) draws every SVG afresh.
  static RasterCache* Shared() { return shared_.get(); }
  static void SetShared(std::unique_ptr<RasterCache> cache) { shared_ = std::move(cache); }

 private:
  /// Removes entries, least recently used first, until `room` more bytes fit in the bound.
  void Trim(std::uint64_t room);

  std::filesystem::path folder_;
  std::uint64_t maxBytes_;
  bool usable_ = false;
  bool writeWarned_ = false;
  static std::unique_ptr<RasterCache> shared_;
};

}  // namespace skewers

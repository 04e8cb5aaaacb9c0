/*
 * Keeps drawn rasters as files in one folder, so that a later run can map them instead of drawing
 * again. An entry is a fixed header followed by raw pixels, named by a hash of its key. Store
 * trims the folder, writes a temporary file and renames it into place; Load checks the header, the
 * size and the pixels before handing out an image that points into the mapping. Load also
 * refreshes the file's time, which is the order Trim deletes in. Failures are reported as false
 * and at most logged, leaving the caller to draw the art itself.
 */
#include "platform/render/RasterCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/base/Debug.h"
#include "platform/base/MappedFile.h"

namespace skewers {

std::unique_ptr<RasterCache> RasterCache::shared_;

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'S', 'K', 'R', 'A', 'S', 'T', 'E', 'R'};
constexpr const char* kEntrySuffix = ".argb";
constexpr const char* kTempMarker = ".tmp-";
constexpr const char* kReadSuffix = ".read";
/// The largest raster side an entry may state (the renderer never draws larger).
constexpr std::uint32_t kMaxSide = 8192;

/// The fixed head of an entry file; the pixels follow it.
struct Header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t headerSize;
  std::uint64_t contentHash;
  std::uint64_t contentSize;
  std::uint32_t spriteWidth, spriteHeight;
  std::uint32_t scaleBits;
  std::uint32_t width, height;
  std::uint32_t reserved;
  std::uint64_t pixelChecksum;
  std::uint64_t headerChecksum;  // of every byte above
};
// Padding bytes would have unspecified values and would still be covered by the header checksum,
// so equal headers could then disagree.
static_assert(sizeof(Header) == 72, "the entry header has no padding");

std::uint32_t BitsOf(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

// Stops at the checksum field itself, which therefore must stay last in Header for every other
// field to be covered.
std::uint64_t HeaderChecksum(const Header& h) {
  return RasterCache::Hash(&h, offsetof(Header, headerChecksum), 0x5EED);
}

/// Reads exactly `size` bytes; false on an error or an early end.
bool ReadAll(int fd, void* into, std::size_t size) {
  // A read may return fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // from where the last one stopped; zero means the file has ended.
  auto* p = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* from, std::size_t size) {
  const auto* p = static_cast<const char*>(from);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Limits counting and trimming to names this cache produces, so other files in the folder are left
// alone. The temporary marker is searched for inside the name because a process id and a counter
// follow it; a leftover from an interrupted write is thus trimmed too.
bool OurFile(const fs::path& file) {
  const std::string name = file.filename().string();
  return name.ends_with(kEntrySuffix) || name.ends_with(kReadSuffix) || name.find(kTempMarker) != std::string::npos;
}

}  // namespace

std::uint64_t RasterCache::Hash(const void* bytes, std::size_t size, std::uint64_t seed) {
  // Four lanes of 8 bytes each, multiplied and rotated, then folded: a few times faster than a
  // byte-at-a-time hash over several megabytes of pixels.
  constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull, kPrime2 = 0xC2B2AE3D27D4EB4Full;
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::uint64_t lane[4] = {seed + kPrime1 + kPrime2, seed + kPrime2, seed, seed - kPrime1};
  auto round = [](std::uint64_t acc, std::uint64_t v) {
    acc += v * kPrime2;
    acc = (acc << 31) | (acc >> 33);
    return acc * kPrime1;
  };
  std::size_t n = size;
  while (n >= 32) {
    for (std::uint64_t& l : lane) {
      std::uint64_t v;
      // Copying into a local avoids an unaligned read, since `bytes` may start at any address.
      std::memcpy(&v, p, 8);
      l = round(l, v);
      p += 8;
    }
    n -= 32;
  }
  std::uint64_t h = Mix(lane[0]) ^ Mix(lane[1] + 1) * 3 ^ Mix(lane[2] + 2) * 5 ^ Mix(lane[3] + 3) * 7;
  // The length goes in before the tail. An input of 45 bytes takes one 32-byte round, one 8-byte
  // word and then five single bytes.
  h ^= static_cast<std::uint64_t>(size) * kPrime1;
  while (n >= 8) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    h = Mix(h ^ round(0, v));
    p += 8;
    n -= 8;
  }
  while (n > 0) {
    h = Mix(h ^ (static_cast<std::uint64_t>(*p++) * kPrime2));
    --n;
  }
  return Mix(h);
}

RasterCache::RasterCache(std::filesystem::path folder, std::uint64_t maxBytes)
    : folder_(std::move(folder)), maxBytes_(maxBytes) {
  std::error_code ec;
  // symlink_status looks at the link itself rather than its target, so a linked folder is noticed
  // and refused. Every early return below leaves usable_ unset, which turns Load, Store, WasRead
  // and MarkRead into no-ops.
  const fs::file_status link = fs::symlink_status(folder_, ec);
  if (fs::is_symlink(link)) {
    Debug::LogWarning("RasterCache: " + folder_.string() + " is a symbolic link; the art is drawn afresh this run");
    return;
  }
  if (!fs::exists(link)) {
    fs::create_directories(folder_, ec);
    if (ec) {
      Debug::Log("RasterCache: cannot make " + folder_.string() + " (" + ec.message() +
                 "); the art is drawn afresh this run");
      return;
    }
  } else if (!fs::is_directory(link)) {
    Debug::LogWarning("RasterCache: " + folder_.string() + " is not a folder; the art is drawn afresh this run");
    return;
  }
  usable_ = true;
}

RasterCache::Image RasterCache::Image::Of(std::vector<std::uint32_t> pixels, int width, int height) {
  Image image;
  auto owned = std::make_shared<std::vector<std::uint32_t>>(std::move(pixels));
  // The pointer is taken before `owned` is moved from. The resulting shared_ptr points at the
  // pixels but shares ownership of the whole vector, so the buffer lives until the last copy of
  // the image is gone.
  const std::uint32_t* first = owned->data();
  image.argb = std::shared_ptr<const std::uint32_t>(std::move(owned), first);
  image.width = width;
  image.height = height;
  return image;
}

fs::path RasterCache::FileOf(const Key& key) const {
  // The scale enters by its bit pattern, so the slightest difference names another file. The
  // format version seeds the hash, so entries of another version normally have other names and
  // simply age out through Trim.
  std::uint64_t fields[5] = {key.contentHash, key.contentSize, static_cast<std::uint64_t>(key.spriteWidth),
                             static_cast<std::uint64_t>(key.spriteHeight), BitsOf(key.scale)};
  char name[40];
  std::snprintf(name, sizeof name, "%016llx%s",
                static_cast<unsigned long long>(Hash(fields, sizeof fields, kFormatVersion)), kEntrySuffix);
  return folder_ / name;
}

namespace {
fs::path ReadMarkOf(const fs::path& folder, std::uint64_t contentHash, std::uint64_t contentSize) {
  char name[64];
  std::snprintf(name, sizeof name, "%016llx-%llu%s", static_cast<unsigned long long>(contentHash),
                static_cast<unsigned long long>(contentSize), kReadSuffix);
  return folder / name;
}
}  // namespace

bool RasterCache::WasRead(std::uint64_t contentHash, std::uint64_t contentSize) const {
  if (!usable_) return false;
  struct stat st {};
  // lstat does not follow a link, so only a regular file of that name counts; its contents are
  // never looked at.
  return ::lstat(ReadMarkOf(folder_, contentHash, contentSize).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void RasterCache::MarkRead(std::uint64_t contentHash, std::uint64_t contentSize) {
  if (!usable_) return;
  // O_EXCL makes the call fail when the mark already exists, which is as good as success here. Any
  // other failure is ignored as well and merely leaves the content unmarked.
  const int fd = ::open(ReadMarkOf(folder_, contentHash, contentSize).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

bool RasterCache::Load(const Key& key, Image& out) {
  if (!usable_) return false;
  const fs::path file = FileOf(key);
  // O_NOFOLLOW makes a symbolic link in the entry's place fail to open, which then counts as a
  // miss.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;  // a miss (or nothing we may read)
  auto refuse = [&](const std::string& why) {
    ::close(fd);
    Debug::LogWarning("RasterCache: " + file.string() + " " + why + "; the sprite is drawn again");
    return false;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return refuse("is not a regular file");
  Header h{};
  if (static_cast<std::uint64_t>(st.st_size) < sizeof h || !ReadAll(fd, &h, sizeof h))
    return refuse("is cut short before the end of its header");
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return refuse("is not a raster cache entry");
  // The version is compared before the checksum because another version may lay its header out
  // differently, and the message can then name the real reason.
  if (h.version != kFormatVersion || h.headerSize != sizeof h)
    return refuse("is of format version " + std::to_string(h.version) + ", not " + std::to_string(kFormatVersion));
  if (h.headerChecksum != HeaderChecksum(h)) return refuse("has a damaged header");
  // File names are only a 64-bit hash of the key, so two keys could share one; comparing the full
  // key stops one sprite from getting another's pixels.
  if (h.contentHash != key.contentHash || h.contentSize != key.contentSize ||
      h.spriteWidth != static_cast<std::uint32_t>(key.spriteWidth) ||
      h.spriteHeight != static_cast<std::uint32_t>(key.spriteHeight) || h.scaleBits != BitsOf(key.scale))
    return refuse("holds the raster of another picture or scale");
  if (h.width == 0 || h.height == 0 || h.width > kMaxSide || h.height > kMaxSide)
    return refuse("states a raster of " + std::to_string(h.width) + "x" + std::to_string(h.height) + " pixels");
  // With both sides at most 8192 the product fits easily. A 100x50 raster must be exactly 72 +
  // 20000 = 20072 bytes, which is checked before the pixels are touched, so hashing stays within
  // the file.
  const std::uint64_t pixels = std::uint64_t{h.width} * h.height;
  if (static_cast<std::uint64_t>(st.st_size) != sizeof h + pixels * 4)
    return refuse("is " + std::to_string(st.st_size) + " bytes, not the " + std::to_string(sizeof h + pixels * 4) +
                  " its header states");
  // Mapped rather than read: the system's cached pages of the file are used in place, with no
  // fresh pages to clear and fill. Entries are only ever replaced by renaming, never rewritten
  // in place, so the mapping stays whole.
  std::string error;
  std::shared_ptr<const MappedFile> mapped = MappedFile::FromDescriptor(fd, static_cast<std::size_t>(st.st_size), error);
  if (!mapped) return refuse(error);
  const auto* first = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(mapped->data()) + sizeof h);
  if (Hash(first, pixels * 4, h.contentHash) != h.pixelChecksum) return refuse("has damaged pixels");
  ::futimens(fd, nullptr);  // used now: the last to be trimmed
  ::close(fd);
  // `out` is written only here, after every check, so a failed load leaves it as it was. The image
  // shares ownership of the mapping, which has to outlive the pixels.
  out.argb = std::shared_ptr<const std::uint32_t>(std::move(mapped), first);
  out.width = static_cast<int>(h.width);
  out.height = static_cast<int>(h.height);
  return true;
}

bool RasterCache::Store(const Key& key, const Image& image) {
  if (!usable_ || image.width <= 0 || image.height <= 0 || !image.argb) return false;
  const std::uint64_t pixels = image.count();
  if (image.width > static_cast<int>(kMaxSide) || image.height > static_cast<int>(kMaxSide)) return false;
  // An entry larger than the whole bound is turned down before Trim, which would otherwise empty
  // the folder for it.
  if (sizeof(Header) + pixels * 4 > maxBytes_) return false;
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kFormatVersion;
  h.headerSize = sizeof h;
  h.contentHash = key.contentHash;
  h.contentSize = key.contentSize;
  h.spriteWidth = static_cast<std::uint32_t>(key.spriteWidth);
  h.spriteHeight = static_cast<std::uint32_t>(key.spriteHeight);
  h.scaleBits = BitsOf(key.scale);
  h.width = static_cast<std::uint32_t>(image.width);
  h.height = static_cast<std::uint32_t>(image.height);
  h.pixelChecksum = Hash(image.argb.get(), pixels * 4, key.contentHash);
  h.headerChecksum = HeaderChecksum(h);

  static std::atomic<unsigned> counter{0};
  const fs::path file = FileOf(key);
  Trim(sizeof h + pixels * 4);  // room for it first, so the folder stays within its bound
  fs::path temp = file;
  // The process id and counter keep writers in different processes and threads off each other's
  // files. Staying in the same folder keeps the rename within one file system, where it replaces
  // the entry in one step and readers see the old file or the new one.
  temp += std::string(kTempMarker) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  auto fail = [&](const std::string& why) {
    if (!writeWarned_)
      Debug::LogWarning("RasterCache: cannot write " + file.string() + " (" + why + "); the art is drawn afresh on " +
                        "the next run");
    writeWarned_ = true;
    return false;
  };
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  const bool written = WriteAll(fd, &h, sizeof h) && WriteAll(fd, image.argb.get(), pixels * 4);
  // Saved at once, because close and unlink may overwrite errno before the message is built.
  const int writeError = errno;
  // Some write errors surface only on closing, so a failed close also discards the file.
  if (::close(fd) != 0 || !written) {
    ::unlink(temp.c_str());
    return fail(written ? "closing failed" : std::strerror(writeError));
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temp.c_str());
    return fail(std::strerror(renameError));
  }
  return true;
}

std::uint64_t RasterCache::BytesOnDisk() const {
  std::uint64_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (it->is_regular_file(e) && OurFile(it->path())) total += it->file_size(e);
  }
  return total;
}

void RasterCache::Trim(std::uint64_t room) {
  struct Found {
    fs::path path;
    std::uint64_t bytes;
    fs::file_time_type used;
  };
  std::vector<Found> found;
  std::uint64_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    // Errors on a single file go to their own code, so a file that vanishes during the scan is
    // skipped without ending the loop.
    std::error_code e;
    if (!it->is_regular_file(e) || !OurFile(it->path())) continue;
    const std::uint64_t bytes = it->file_size(e);
    if (e) continue;
    found.push_back({it->path(), bytes, it->last_write_time(e)});
    total += bytes;
  }
  // With a bound of 100 and room for 30, files are deleted until at most 70 remain. The min keeps
  // the unsigned subtraction from wrapping when `room` exceeds the bound.
  const std::uint64_t keep = maxBytes_ - std::min(room, maxBytes_);
  if (total <= keep) return;
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.used < b.used; });
  for (const Found& f : found) {
    if (total <= keep) break;
    std::error_code e;
    // Only a file really removed lowers the total; when one cannot be deleted, the loop moves on
    // to the next oldest.
    if (fs::remove(f.path, e)) total -= f.bytes;
  }
}

}  // namespace skewers

// Resources: path confinement, the kind table, the per-run cache and the worker-thread reads.
//
// Confinement is decided on the file actually found: the path is first checked as text (no
// absolute path, no '..'), then the file's canonical form (every link resolved) must lie
// below the canonical root. Checking text alone would let a link inside the root lead out;
// checking only the canonical form would let "a/../../x" probe for files outside.
//
// Asynchronous loads read the file on a worker thread and decode it on the main thread,
// because decoders build engine objects (textures, sounds) that live on the main thread. The
// worker touches nothing but its own copies of the root, the path and the extensions.
#include "platform/scene/Resources.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/base/Debug.h"
#include "platform/scene/Engine.h"
#include "platform/scene/RunStatic.h"
#include "platform/scene/Template.h"
#include "platform/scene/TextAsset.h"

namespace skewers {
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// [SECTION] State: root, kinds, cache
// ---------------------------------------------------------------------------------------

namespace {

/// The asset root a program starts with: the build's assets folder while it exists (running
/// from the build tree), else the installed one beside the program (<prefix>/share/skewers).
fs::path DefaultRoot() {
  const fs::path built(SKEWERS_ASSET_DIR);
  std::error_code ec;
  if (fs::is_directory(built, ec)) return built;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path installed = exe.parent_path().parent_path() / "share" / "skewers";
    if (fs::is_directory(installed, ec)) return installed;
  }
  return built;
}

struct RootState {
  fs::path root = DefaultRoot();
  /// Grows with every change of the root; a load that began under another root is not cached.
  std::uint64_t generation = 0;
};

RootState& Root() {
  static RootState state;
  return state;
}

std::map<std::type_index, AssetKind>& Kinds() {
  static std::map<std::type_index, AssetKind> kinds = [] {
    std::map<std::type_index, AssetKind> k;
    k.emplace(typeid(Template),
              AssetKind{"Template", {".json"}, [](const AssetFile& f, std::string& error) -> std::shared_ptr<void> {
                          return Template::Parse(f.bytes, f.fileName, f.path, &error);
                        }});
    k.emplace(typeid(TextAsset),
              AssetKind{"TextAsset", {".txt", ".json"}, [](const AssetFile& f, std::string&) -> std::shared_ptr<void> {
                          return std::make_shared<TextAsset>(f.path, f.bytes);
                        }});
    return k;
  }();
  return kinds;
}

const AssetKind* FindKind(std::type_index type) {
  auto it = Kinds().find(type);
  return it == Kinds().end() ? nullptr : &it->second;
}

std::string NoKindError(std::type_index type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : type.name();
  std::free(readable);  // allocated by the demangler with malloc
  return "Resources: no asset kind is registered for the type " + name;
}

struct Cache {
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> assets;
};
struct CacheTag {};

Cache& TheCache() { return RunStatic<Cache, CacheTag>(); }

std::shared_ptr<void> Cached(std::type_index type, const std::string& key) {
  auto& assets = TheCache().assets;
  auto it = assets.find({type, key});
  return it == assets.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------
// [SECTION] Finding and reading files (safe on any thread: touches only its arguments)
// ---------------------------------------------------------------------------------------

bool IsInside(const fs::path& canonicalRoot, const fs::path& canonicalFile) {
  auto f = canonicalFile.begin();
  for (auto r = canonicalRoot.begin(); r != canonicalRoot.end(); ++r, ++f)
    if (f == canonicalFile.end() || *r != *f) return false;
  return true;
}

struct FoundFile {
  fs::path file;
  std::string fileName;
  std::string error;
};

/// Checks that `candidate` (an existing file or folder) really lies below `root`.
std::string ConfinementError(const fs::path& root, const fs::path& candidate, std::string_view shownPath) {
  std::error_code ec;
  const fs::path canonicalRoot = fs::weakly_canonical(root, ec);
  const fs::path canonicalFile = fs::canonical(candidate, ec);
  if (ec) return "Resources: '" + std::string(shownPath) + "' cannot be resolved: " + ec.message();
  if (!IsInside(canonicalRoot, canonicalFile))
    return "Resources: '" + std::string(shownPath) + "' is refused: it leads through a link to " +
           canonicalFile.string() + ", outside the asset root " + canonicalRoot.string();
  return {};
}

FoundFile FindFile(const fs::path& root, const std::string& key, const std::vector<std::string>& extensions,
                   const std::string& kindName, std::string_view shownPath) {
  FoundFile out;
  std::string tried;
  for (const std::string& ext : extensions) {
    const fs::path candidate = root / fs::path(key + ext);
    std::error_code ec;
    const fs::file_status st = fs::status(candidate, ec);  // follows links
    if (!tried.empty()) tried += ", ";
    tried += key + ext;
    if (ec || !fs::exists(st) || fs::is_directory(st)) continue;
    out.error = ConfinementError(root, candidate, shownPath);
    if (!out.error.empty()) return out;
    out.file = candidate;
    out.fileName = key + ext;
    return out;
  }
  out.error = "Resources: no " + kindName + " at '" + std::string(shownPath) + "' (looked for " + tried + " in " +
              root.string() + ")";
  return out;
}

bool ReadFile(const fs::path& file, std::string& bytes, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "Resources: cannot open " + file.string();
    return false;
  }
  // Read in one piece into room for the size the file has (a stream copied into a growing
  // string buffer was a tenth of start-up); a file that turns out longer is read on to its end.
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  bytes.clear();
  if (!ec && size > 0 && size < (std::uintmax_t{1} << 31)) {
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
  }
  if (!in.bad() && !in.eof()) {
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) {
    error = "Resources: cannot read " + file.string();
    return false;
  }
  return true;
}

/// Decodes on the main thread and caches the result (unless the root changed meanwhile).
std::shared_ptr<void> Decode(std::type_index type, const AssetKind& kind, const std::string& key,
                             const FoundFile& found, std::string bytes, std::uint64_t generation,
                             std::string& error) {
  AssetFile file{key, found.fileName, found.file, std::move(bytes)};
  std::shared_ptr<void> asset = kind.decode(file, error);
  if (!asset) {
    if (error.empty()) error = "Resources: " + found.fileName + " is not a valid " + kind.name;
    return nullptr;
  }
  if (generation == Root().generation) TheCache().assets[{type, key}] = asset;
  return asset;
}

/// One file read on a worker thread. Owned by the loading routine; its destruction waits for
/// the worker, so an engine shutting down mid-read never leaves a thread behind.
class ReadJob {
 public:
  ReadJob(fs::path root, std::string key, std::vector<std::string> extensions, std::string kindName,
          std::string shownPath, bool readBytes)
      : root_(std::move(root)), key_(std::move(key)), extensions_(std::move(extensions)),
        kindName_(std::move(kindName)), shownPath_(std::move(shownPath)), readBytes_(readBytes) {}
  ReadJob(const ReadJob&) = delete;
  ReadJob& operator=(const ReadJob&) = delete;
  ~ReadJob() {
    if (thread_.joinable()) thread_.join();
  }

  /// Starts the read; `onDone` runs on the worker once the results are in place.
  void Start(std::function<void()> onDone) {
    onDone_ = std::move(onDone);
    thread_ = std::thread([this] { Run(); });
  }
  /// Blocks until the worker has finished; the results may be read afterwards.
  void Wait() {
    std::unique_lock lock(mutex_);
    doneChanged_.wait(lock, [this] { return done_; });
  }

  FoundFile found;
  std::string bytes;

 private:
  void Run() {
    found = FindFile(root_, key_, extensions_, kindName_, shownPath_);
    if (found.error.empty() && readBytes_) ReadFile(found.file, bytes, found.error);
    std::function<void()> notify;
    {
      std::lock_guard lock(mutex_);
      done_ = true;
      notify = std::move(onDone_);
    }
    doneChanged_.notify_all();
    if (notify) notify();
  }

  const fs::path root_;
  const std::string key_;
  const std::vector<std::string> extensions_;
  const std::string kindName_;
  const std::string shownPath_;
  const bool readBytes_;
  std::function<void()> onDone_;
  std::mutex mutex_;
  std::condition_variable doneChanged_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// [SECTION] Resources
// ---------------------------------------------------------------------------------------

void Resources::SetAssetRoot(const fs::path& root) {
  RootState& state = Root();
  std::error_code ec;
  state.root = root.empty() ? DefaultRoot() : fs::absolute(root, ec);
  if (ec) state.root = root;
  ++state.generation;
  TheCache().assets.clear();
}

const fs::path& Resources::AssetRoot() { return Root().root; }

void Resources::RegisterKindErased(std::type_index type, AssetKind kind) {
  Kinds().insert_or_assign(type, std::move(kind));
  std::erase_if(TheCache().assets, [type](const auto& entry) { return entry.first.first == type; });
}

void Resources::UnloadUnused() {
  std::erase_if(TheCache().assets, [](const auto& entry) { return entry.second.use_count() == 1; });
}

bool Resources::NormalizePath(std::string_view path, std::string& normalized, std::string& error) {
  normalized.clear();
  if (!path.empty() && path.front() == '/') {
    error = "Resources: '" + std::string(path) + "' is refused: an asset path is relative to the asset root";
    return false;
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, slash - start);
    if (part == "..") {
      error = "Resources: '" + std::string(path) + "' is refused: '..' may not appear in an asset path";
      return false;
    }
    if (!part.empty() && part != ".") {
      if (!normalized.empty()) normalized += '/';
      normalized += part;
    }
    start = slash + 1;
  }
  return true;
}

std::shared_ptr<void> Resources::LoadErased(std::type_index type, std::string_view path, std::string* errorOut) {
  std::string error;
  auto fail = [&]() -> std::shared_ptr<void> {
    if (errorOut) *errorOut = error;
    else Debug::LogError(error);
    return nullptr;
  };
  const AssetKind* kind = FindKind(type);
  if (!kind) {
    error = NoKindError(type);
    return fail();
  }
  std::string key;
  if (!NormalizePath(path, key, error)) return fail();
  if (key.empty()) {
    error = "Resources: an empty path names no " + kind->name;
    return fail();
  }
  if (auto cached = Cached(type, key)) return cached;

  FoundFile found = FindFile(Root().root, key, kind->extensions, kind->name, path);
  if (!found.error.empty()) {
    error = found.error;
    return fail();
  }
  std::string bytes;
  if (!kind->opensFile && !ReadFile(found.file, bytes, error)) return fail();
  auto asset = Decode(type, *kind, key, found, std::move(bytes), Root().generation, error);
  return asset ? asset : fail();
}

Task<std::shared_ptr<void>> Resources::LoadAsyncErased(std::type_index type, std::string path) {
  Engine* engine = Engine::Current();
  if (!engine) co_return LoadErased(type, path, nullptr);
  const bool deterministic = engine->clock().IsVirtual();

  std::string error;
  std::string key;
  const AssetKind* kind = FindKind(type);
  if (!kind) error = NoKindError(type);
  else if (NormalizePath(path, key, error) && key.empty()) error = "Resources: an empty path names no " + kind->name;
  if (!error.empty()) {
    Debug::LogError(error);
    co_await NextFrame();
    co_return nullptr;
  }
  if (auto cached = Cached(type, key)) {
    co_await NextFrame();
    co_return cached;
  }

  const std::uint64_t generation = Root().generation;
  auto job = std::make_unique<ReadJob>(Root().root, key, kind->extensions, kind->name, path, !kind->opensFile);
  if (deterministic) {
    job->Start(nullptr);
    co_await NextFrame();
    job->Wait();
  } else {
    CompletionSource<> read;
    Task<> readDone = read.GetTask();
    // The worker only copies the source's handle; the source's state is touched on the main
    // thread, inside the posted call.
    job->Start([read] { TaskScheduler::Post([read]() mutable { read.TrySetResult(); }); });
    co_await readDone;
  }

  if (auto cached = Cached(type, key)) co_return cached;  // a synchronous load came first
  if (!job->found.error.empty()) {
    Debug::LogError(job->found.error);
    co_return nullptr;
  }
  kind = FindKind(type);  // the table may have changed while the file was read
  if (!kind) {
    Debug::LogError(NoKindError(type));
    co_return nullptr;
  }
  auto asset = Decode(type, *kind, key, job->found, std::move(job->bytes), generation, error);
  if (!asset) Debug::LogError(error);
  co_return asset;
}

std::vector<std::string> Resources::ListErased(std::type_index type, std::string_view folder) {
  const AssetKind* kind = FindKind(type);
  if (!kind) {
    Debug::LogError(NoKindError(type));
    return {};
  }
  std::string key;
  std::string error;
  if (!NormalizePath(folder, key, error)) {
    Debug::LogError(error);
    return {};
  }
  const fs::path root = Root().root;
  const fs::path dir = key.empty() ? root : root / fs::path(key);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    Debug::LogError("Resources: no folder '" + std::string(folder) + "' in " + root.string());
    return {};
  }
  if (std::string refused = ConfinementError(root, dir, folder); !refused.empty()) {
    Debug::LogError(refused);
    return {};
  }

  // Resource path → rank of the extension found (lower is preferred, as Load would pick).
  std::map<std::string, std::size_t> found;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) continue;
    const std::string ext = it->path().extension().string();
    for (std::size_t rank = 0; rank < kind->extensions.size(); ++rank) {
      if (kind->extensions[rank] != ext) continue;
      fs::path relative = it->path().lexically_relative(root);
      relative.replace_extension();
      auto [slot, inserted] = found.try_emplace(relative.generic_string(), rank);
      if (!inserted && rank < slot->second) slot->second = rank;
      break;
    }
  }
  if (ec) Debug::LogError("Resources: cannot list '" + std::string(folder) + "': " + ec.message());
  std::vector<std::string> paths;
  paths.reserve(found.size());
  for (auto& [path, rank] : found) paths.push_back(path);
  return paths;  // std::map keeps them sorted by path
}

}  // namespace skewers

// Resources: assets loaded by resource path — a path below the asset root, '/'-separated,
// without extension ("levels/Level1", "foods/3-番茄").
//
// Supports:
//   - kinds of asset, each a C++ type with its file extensions and a decoder: Template (.json)
//     and TextAsset (.txt, then .json) are built in; later subsystems add theirs (sprites,
//     audio clips, tables) with RegisterKind, without touching this file;
//   - Load<T> (synchronous), LoadAsync<T> (the file is read on a worker thread, the task
//     completes on the main thread in the continuation phase), LoadAll<T> and List<T> of a
//     folder and its sub-folders, sorted by path;
//   - one shared instance per kind and path for the run of an engine (the cache starts afresh
//     with each engine and when the root changes); UnloadUnused drops what nobody holds;
//   - paths confined to the asset root: absolute paths, '..' components and links that lead
//     outside the root are refused with an error naming the path.
// Does not support: writing assets, watching files for changes, use from threads other than
// the main thread (the worker threads are internal).
//
// Failures never throw: a refused path, a missing asset or one that does not decode logs an
// error naming the path (the Try forms hand the text back instead) and yields null.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/tasks/Task.h"

namespace skewers {

/// What a kind's decoder receives for one asset.
struct AssetFile {
  std::string path;            ///< resource path without extension ("levels/Level1")
  std::string fileName;        ///< the file found, relative to the root ("levels/Level1.json"); for messages
  std::filesystem::path file;  ///< the file's absolute path (for decoders that open it themselves)
  std::string bytes;           ///< the whole file; empty for a kind that opens the file itself
};

/// An asset kind: its name in messages, its extensions, its decoder.
struct AssetKind {
  std::string name;
  /// With the dot, tried in this order (".txt" before ".json" for text).
  std::vector<std::string> extensions;
  /// Builds the asset, on the main thread; null with `error` set when the bytes are not one.
  std::function<std::shared_ptr<void>(const AssetFile& file, std::string& error)> decode;
  /// The decoder opens `file` itself and reads only what it needs (a sound's header): the
  /// file is not read whole first.
  bool opensFile = false;
};

class Resources {
 public:
  /// The directory resource paths start from. By default the SKEWERS_ASSET_DIR the program
  /// was built with while it exists, else <prefix>/share/skewers beside an installed program;
  /// `--assets DIR` sets another. An empty path restores the default. A
  /// relative path is taken from the current directory now. Empties the cache.
  static void SetAssetRoot(const std::filesystem::path& root);
  static const std::filesystem::path& AssetRoot();

  /// Makes T loadable: files with one of `extensions` decode into a T through `decode`. A
  /// second registration for T replaces the first (and drops T's cached assets). With
  /// `opensFile` the decoder is handed the file's path without its bytes and opens it itself.
  template <class T>
  static void RegisterKind(std::string name, std::vector<std::string> extensions,
                           std::function<std::shared_ptr<T>(const AssetFile&, std::string& error)> decode,
                           bool opensFile = false) {
    RegisterKindErased(typeid(T), AssetKind{std::move(name), std::move(extensions),
                                            [decode = std::move(decode)](const AssetFile& f, std::string& e)
                                                -> std::shared_ptr<void> { return decode(f, e); },
                                            opensFile});
  }

  /// The T at `path`, shared with every other holder; null (and an error log naming the path)
  /// when it is refused, missing or does not decode.
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return std::static_pointer_cast<T>(LoadErased(typeid(T), path, nullptr));
  }
  /// As Load, but a failure is handed back in `error` and not logged.
  template <class T>
  static std::shared_ptr<T> TryLoad(std::string_view path, std::string& error) {
    return std::static_pointer_cast<T>(LoadErased(typeid(T), path, &error));
  }

  /// Loads the T at `path` with the file read on a worker thread. The task completes on the
  /// main thread in the continuation phase: on a virtual clock always in the next frame
  /// (waiting there for the worker, so runs repeat whatever the disk's speed), on the real
  /// clock in the first continuation phase after the read. It completes with null after an
  /// error log when Load would fail. With no engine running it completes at once.
  template <class T>
  static Task<std::shared_ptr<T>> LoadAsync(std::string path) {
    co_return std::static_pointer_cast<T>(co_await LoadAsyncErased(typeid(T), std::move(path)));
  }

  /// The resource paths of every T in `folder` (empty: the whole root) and its sub-folders,
  /// sorted by path. A path with two files of the kind counts once.
  template <class T>
  static std::vector<std::string> List(std::string_view folder) {
    return ListErased(typeid(T), folder);
  }
  /// Every T in `folder` and its sub-folders, in the order of List; assets that fail to load
  /// are logged and left out.
  template <class T>
  static std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
    std::vector<std::shared_ptr<T>> out;
    for (const std::string& path : ListErased(typeid(T), folder))
      if (auto asset = LoadErased(typeid(T), path, nullptr)) out.push_back(std::static_pointer_cast<T>(asset));
    return out;
  }

  /// Drops cached assets that nobody else holds.
  static void UnloadUnused();

  /// Normalises a resource path: empty and "." components are dropped; an absolute path or a
  /// ".." component is refused (false, with `error` naming the path).
  static bool NormalizePath(std::string_view path, std::string& normalized, std::string& error);

 private:
  static void RegisterKindErased(std::type_index type, AssetKind kind);
  static std::shared_ptr<void> LoadErased(std::type_index type, std::string_view path, std::string* error);
  static Task<std::shared_ptr<void>> LoadAsyncErased(std::type_index type, std::string path);
  static std::vector<std::string> ListErased(std::type_index type, std::string_view folder);
};

}  // namespace skewers

// The persistent key-value store: strings and 32-bit integers under text keys, in one SQLite
// database, the game's equivalent of a platform's player preferences.
//
//   KeyValueStore& store = KeyValueStore::Default();   // <data dir>/store.db
//   store.SetString("Pellow.Common.PlayerData", text);
//   store.Flush();                                      // one durable transaction
//
// Sets and deletes are held in memory until the next Flush (reads see them at once); a flush
// writes them all in one transaction, in WAL mode with synchronous=FULL, so a crash or power
// loss at any moment leaves either everything before the flush or everything after it. Keys
// and values only ever reach SQLite as bound parameters, never as SQL text.
//
// A file that is not a database, or fails SQLite's quick check, is reported with its path and
// moved aside (renamed with a ".corrupt-<time>" suffix, with its -wal and -shm files; nothing
// is deleted), and the store starts empty. A database that cannot be opened at all (no
// permission, a read-only disk) is read without writing when it is there and sound: its values
// are loaded, one warning says that progress will not be kept, and the store runs read-only —
// reads and sets work in memory, Flush returns false without a word more, and the file is
// never changed. A database that cannot even be read is reported and the store runs in memory
// only: reads and sets work, Flush reports the fault and returns false.
//
// Supports: strings (any bytes), 32-bit integers, has-key, delete, flush, closing (which
// flushes what is pending). A key holds one kind of value: setting an integer replaces a
// string of the same key and vice versa; getting the other kind gives the default.
// Does not support: other value kinds, several processes writing one file at once, use from
// more than one thread — the store belongs to the main thread (checked in debug builds).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

struct sqlite3;

namespace skewers {

class KeyValueStore {
 public:
  /// Opens the database at `file` (creating it and its directory when missing) and reads
  /// every entry. Faults are reported as described above; the store is always usable.
  explicit KeyValueStore(std::filesystem::path file);
  /// Flushes what is pending, then closes the database.
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// The game's store, `<data dir>/store.db`, opened on first use.
  static KeyValueStore& Default();
  /// Closes the game's store (flushing it); the next Default() opens it again, from the data
  /// directory as it is then.
  static void ResetDefault();

  /// True when the key holds a string or an integer (pending sets and deletes included).
  bool HasKey(std::string_view key) const;
  /// The string under `key`, or `defaultValue` when the key is absent or holds an integer.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  /// The integer under `key`, or `defaultValue` when the key is absent or holds a string.
  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  /// Sets a string; kept in memory until the next Flush.
  void SetString(std::string_view key, std::string_view value);
  /// Sets an integer; kept in memory until the next Flush.
  void SetInt(std::string_view key, std::int32_t value);
  /// Removes the key; the removal reaches the file with the next Flush.
  void DeleteKey(std::string_view key);
  /// Writes every pending set and delete in one durable transaction. True when they are on
  /// disk (or nothing was pending); false, with the fault logged and the changes still
  /// pending, when the write failed.
  bool Flush();

  /// The database file.
  const std::filesystem::path& path() const { return path_; }
  /// True when the database is open; false when the store runs in memory only.
  bool isPersistent() const { return db_ != nullptr; }
  /// True when the saved values were read from a file that cannot be written: nothing is saved.
  bool isReadOnly() const { return readOnly_; }

 private:
  using Value = std::variant<std::string, std::int32_t>;

  void Open();
  bool TryOpen(std::string& fault, bool& corrupt);
  bool LoadEntries(std::string& fault);
  /// Loads the entries of a sound file without writing anything (then closes it).
  bool ReadOnly(std::string& fault);
  void Close();
  /// Renames the file and its journal files; the new name, or empty when it could not.
  std::filesystem::path MoveAside();
  void CheckThread() const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  bool readOnly_ = false;
  std::map<std::string, Value, std::less<>> entries_;
  /// Keys changed since the last flush: the new value, or none for a delete.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  std::thread::id owner_;
};

}  // namespace skewers

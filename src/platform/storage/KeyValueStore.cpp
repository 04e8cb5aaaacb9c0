// One table, `entries(key TEXT PRIMARY KEY, value)`, with no declared type on `value`, so
// SQLite keeps each value's own storage class: TEXT for strings, INTEGER for integers. The
// whole table is read into memory at open (a preferences store is small), so reads never touch
// the disk; a flush writes only the keys changed since the last one.
//
// Durability rests on SQLite: in WAL mode with synchronous=FULL a committed transaction is on
// disk (the WAL is synced) before COMMIT returns, and a transaction cut short by a crash is
// ignored when the database is next opened.
#include "platform/storage/KeyValueStore.h"

#include <sqlite3.h>

#include <cassert>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <system_error>

#include "platform/base/Debug.h"
#include "platform/storage/DataDirectory.h"

namespace skewers {

namespace {

/// A prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
  int rc() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

  void BindText(int index, std::string_view text) {
    sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  void BindInt(int index, std::int32_t value) { sqlite3_bind_int(stmt_, index, value); }
  /// Runs the statement to its end; the last step's result code.
  int Run() {
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return rc;
  }
  std::string ColumnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

bool IsCorruption(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Fault(sqlite3* db, int rc) {
  const char* message = db ? sqlite3_errmsg(db) : nullptr;
  return message && *message ? std::string(message) : std::string(sqlite3_errstr(rc));
}

std::unique_ptr<KeyValueStore>& DefaultSlot() {
  static std::unique_ptr<KeyValueStore> store;
  return store;
}

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file) : path_(std::move(file)), owner_(std::this_thread::get_id()) {
  Open();
}

KeyValueStore::~KeyValueStore() {
  Flush();
  Close();
}

KeyValueStore& KeyValueStore::Default() {
  std::unique_ptr<KeyValueStore>& slot = DefaultSlot();
  if (!slot) slot = std::make_unique<KeyValueStore>(DataDirectory::Get() / "store.db");
  return *slot;
}

void KeyValueStore::ResetDefault() { DefaultSlot().reset(); }

// ---------------------------------------------------------------------------------------
// [SECTION] Opening
// ---------------------------------------------------------------------------------------

void KeyValueStore::Open() {
  std::error_code ec;
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);

  std::string fault;
  bool corrupt = false;
  if (TryOpen(fault, corrupt)) {
    if (sqlite3_db_readonly(db_, "main") != 1) return;
    fault = "the file is write-protected";  // SQLite opened it for reading only
  }
  Close();
  entries_.clear();
  if (corrupt) {
    const std::filesystem::path aside = MoveAside();
    if (aside.empty()) {
      fault += "; it could not be moved aside";
    } else {
      Debug::LogError("KeyValueStore: " + path_.string() + " is corrupt or not a database (" + fault +
                      "); moved aside to " + aside.string() + "; starting with an empty store");
      if (TryOpen(fault, corrupt)) return;
      Close();
      entries_.clear();
    }
  }
  // A sound file that cannot be written (a read-only data directory or file, a read-only
  // disk): its values are read and the store runs read-only, the file never touched.
  if (!corrupt && std::filesystem::is_regular_file(path_, ec)) {
    std::string readFault;
    if (ReadOnly(readFault)) {
      readOnly_ = true;
      Debug::LogWarning("KeyValueStore: " + path_.string() + " cannot be written (" + fault +
                        "); the saved values are read, but progress will not be kept");
      return;
    }
    fault += "; reading it without writing: " + readFault;
  }
  Debug::LogError("KeyValueStore: cannot open " + path_.string() + ": " + fault +
                  "; values are kept in memory only and will not be saved");
}

bool KeyValueStore::ReadOnly(std::string& fault) {
  // Read-only, as a URI so that nothing is created beside the file. A store in WAL mode needs
  // its shared-memory file, which a read-only directory cannot take; when no WAL file is left
  // beside it (the store was closed cleanly) the file alone holds every value, and it is read
  // as immutable, without that file. A WAL left by a crash must be read through: then only
  // the first way works.
  std::string uri = "file:";
  for (const char c : path_.string()) {  // the path as a URI: '?', '#' and '%' escaped
    if (c == '?' || c == '#' || c == '%') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  std::error_code ec;
  const bool walLeft = std::filesystem::exists(path_.string() + "-wal", ec);
  for (const char* mode : {"?mode=ro", "?immutable=1"}) {
    if (walLeft && std::string_view(mode) == "?immutable=1") break;
    int rc = sqlite3_open_v2((uri + mode).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
      Statement check(db_, "PRAGMA quick_check");
      if (check.ok() && (rc = sqlite3_step(check.get())) == SQLITE_ROW && check.ColumnText(0) == "ok") {
        entries_.clear();
        bool hasTable = false;
        {
          Statement find(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'entries'");
          hasTable = find.ok() && sqlite3_step(find.get()) == SQLITE_ROW && sqlite3_column_int(find.get(), 0) > 0;
        }
        if (!hasTable || LoadEntries(fault)) {
          Close();  // every value is in memory; the file is not needed again
          return true;
        }
      } else {
        fault = check.ok() ? (rc == SQLITE_ROW ? "quick check: " + check.ColumnText(0) : Fault(db_, rc))
                           : Fault(db_, check.rc());
      }
    } else {
      fault = Fault(db_, rc);
    }
    Close();
    entries_.clear();
  }
  return false;
}

bool KeyValueStore::TryOpen(std::string& fault, bool& corrupt) {
  corrupt = false;
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    fault = Fault(db_, rc);
    corrupt = IsCorruption(rc);
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);  // ms; another process briefly holding the file is not a fault
  // Until the file is known to be sound nothing may be written to it: a damaged file is kept
  // as it was found.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  const auto exec = [&](const char* sql) {
    rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    fault = Fault(db_, rc);
    corrupt = IsCorruption(rc);
    return false;
  };

  {
    Statement check(db_, "PRAGMA quick_check");
    if (!check.ok()) {
      fault = Fault(db_, check.rc());
      corrupt = IsCorruption(check.rc());
      return false;
    }
    rc = sqlite3_step(check.get());
    std::string result = rc == SQLITE_ROW ? check.ColumnText(0) : Fault(db_, rc);
    if (result != "ok") {
      fault = "quick check: " + result;
      corrupt = rc == SQLITE_ROW || IsCorruption(rc);
      return false;
    }
  }

  bool hasTable = false;
  {
    Statement find(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'entries'");
    if (!find.ok() || (rc = sqlite3_step(find.get())) != SQLITE_ROW) {
      fault = Fault(db_, find.ok() ? rc : find.rc());
      corrupt = IsCorruption(find.ok() ? rc : find.rc());
      return false;
    }
    hasTable = sqlite3_column_int(find.get(), 0) > 0;
  }
  if (hasTable && !LoadEntries(fault)) {
    corrupt = true;  // a table of that name that is not ours: not our database
    return false;
  }

  if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL")) return false;
  if (!hasTable && !exec("CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID"))
    return false;
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return true;
}

bool KeyValueStore::LoadEntries(std::string& fault) {
  Statement select(db_, "SELECT key, value FROM entries");
  if (!select.ok()) {
    fault = "no usable entries table: " + Fault(db_, select.rc());
    return false;
  }
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    std::string key = select.ColumnText(0);
    const int type = sqlite3_column_type(select.get(), 1);
    if (type == SQLITE_TEXT) {
      entries_.insert_or_assign(std::move(key), Value(select.ColumnText(1)));
      continue;
    }
    const sqlite3_int64 n = sqlite3_column_int64(select.get(), 1);
    if (type == SQLITE_INTEGER && n >= std::numeric_limits<std::int32_t>::min() &&
        n <= std::numeric_limits<std::int32_t>::max()) {
      entries_.insert_or_assign(std::move(key), Value(static_cast<std::int32_t>(n)));
      continue;
    }
    Debug::LogWarning("KeyValueStore: " + path_.string() + ": the value of key '" + key +
                      "' is neither a string nor a 32-bit integer; it is ignored");
  }
  if (rc != SQLITE_DONE) {
    fault = "reading the entries: " + Fault(db_, rc);
    return false;
  }
  return true;
}

void KeyValueStore::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

std::filesystem::path KeyValueStore::MoveAside() {
  std::error_code ec;
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path aside = path_.string() + ".corrupt-" + stamp;
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) aside = path_.string() + ".corrupt-" + stamp + "-" + std::to_string(n);

  std::filesystem::rename(path_, aside, ec);
  if (ec) {
    Debug::LogError("KeyValueStore: cannot move " + path_.string() + " aside: " + ec.message());
    return {};
  }
  // The journal files belong to the old file: a new database must never replay them.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::filesystem::path side = path_.string() + suffix;
    if (std::filesystem::exists(side, ec)) std::filesystem::rename(side, aside.string() + suffix, ec);
  }
  return aside;
}

// ---------------------------------------------------------------------------------------
// [SECTION] Reading and writing
// ---------------------------------------------------------------------------------------

void KeyValueStore::CheckThread() const {
  assert(std::this_thread::get_id() == owner_ && "KeyValueStore belongs to the thread that opened it");
}

bool KeyValueStore::HasKey(std::string_view key) const {
  CheckThread();
  return entries_.find(key) != entries_.end();
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  CheckThread();
  const auto it = entries_.find(key);
  if (it != entries_.end())
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(defaultValue);
}

std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  CheckThread();
  const auto it = entries_.find(key);
  if (it != entries_.end())
    if (const auto* n = std::get_if<std::int32_t>(&it->second)) return *n;
  return defaultValue;
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  CheckThread();
  entries_.insert_or_assign(std::string(key), Value(std::string(value)));
  pending_.insert_or_assign(std::string(key), Value(std::string(value)));
}

void KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
  CheckThread();
  entries_.insert_or_assign(std::string(key), Value(value));
  pending_.insert_or_assign(std::string(key), Value(value));
}

void KeyValueStore::DeleteKey(std::string_view key) {
  CheckThread();
  if (const auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
  pending_.insert_or_assign(std::string(key), std::nullopt);
}

bool KeyValueStore::Flush() {
  CheckThread();
  if (pending_.empty()) return true;
  if (readOnly_) return false;  // said once, when the store was opened
  if (!db_) {
    Debug::LogError("KeyValueStore: cannot save to " + path_.string() + ": the database is not open; " +
                    std::to_string(pending_.size()) + " changes are kept in memory only");
    return false;
  }

  std::string fault;
  const auto fail = [&](int rc) {
    fault = Fault(db_, rc);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    Debug::LogError("KeyValueStore: cannot save to " + path_.string() + ": " + fault + "; " +
                    std::to_string(pending_.size()) + " changes are kept for the next flush");
    return false;
  };

  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  {
    Statement upsert(db_, "INSERT INTO entries(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    Statement remove(db_, "DELETE FROM entries WHERE key = ?1");
    if (!upsert.ok()) return fail(upsert.rc());
    if (!remove.ok()) return fail(remove.rc());
    for (const auto& [key, value] : pending_) {
      Statement& statement = value ? upsert : remove;
      statement.BindText(1, key);
      if (value) {
        if (const auto* s = std::get_if<std::string>(&*value)) statement.BindText(2, *s);
        else statement.BindInt(2, std::get<std::int32_t>(*value));
      }
      rc = statement.Run();
      if (rc != SQLITE_DONE) return fail(rc);
    }
  }
  rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  pending_.clear();
  return true;
}

}  // namespace skewers

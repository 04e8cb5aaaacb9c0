// The key-value store: values survive reopening byte for byte, sets wait for the flush, damaged
// files are moved aside (never deleted) and the store starts empty, and a process killed at
// any moment leaves a sound database holding the last or the next-to-last flushed value.
#include "platform/storage/KeyValueStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/base/Debug.h"
#include "platform/storage/DataDirectory.h"
#include "support/ReadOnlyDir.h"

namespace skewers {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A fresh directory per test, removed afterwards.
class KeyValueStoreTest : public ::testing::Test {
 protected:
  KeyValueStoreTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(::testing::TempDir()) / ("skewers-kv-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "store.db";
  }
  ~KeyValueStoreTest() override {
    KeyValueStore::ResetDefault();
    DataDirectory::Set({});
    fs::remove_all(dir);
  }

  /// Files in the directory whose name starts with `prefix`.
  std::vector<fs::path> FilesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
    return found;
  }

  /// Runs one SQL query with a plain SQLite connection and gives its first column's first row.
  std::string Query(const char* sql) const {
    sqlite3* db = nullptr;
    std::string result = "(cannot open)";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      result = "(no row)";
      if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
  }

  LogCapture log;
  fs::path dir;
  fs::path file;
};

TEST_F(KeyValueStoreTest, StringsAndIntegersSurviveReopeningByteForByte) {
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"Pellow.Common.PlayerData", R"({"_id":0,"currentLevel":3})"},
      {"empty", ""},
      {"'); DROP TABLE entries; --", "'; DELETE FROM entries; --"},  // keys and values never become SQL
      {std::string("with\0nul", 8), std::string("a\0b\0", 4)},
      {"中文键", "番茄 洋葱"},
      {"big", std::string(1 << 20, 'x')},
  };
  const std::vector<std::pair<std::string, std::int32_t>> ints = {
      {"Fps", 60}, {"zero", 0}, {"min", INT32_MIN}, {"max", INT32_MAX}, {"minus one", -1}};
  {
    KeyValueStore store(file);
    for (const auto& [k, v] : strings) store.SetString(k, v);
    for (const auto& [k, v] : ints) store.SetInt(k, v);
    ASSERT_TRUE(store.Flush());
  }
  KeyValueStore store(file);
  EXPECT_TRUE(store.isPersistent());
  for (const auto& [k, v] : strings) {
    EXPECT_TRUE(store.HasKey(k)) << k;
    EXPECT_EQ(store.GetString(k, "default"), v) << k;
  }
  for (const auto& [k, v] : ints) EXPECT_EQ(store.GetInt(k, 12345), v) << k;
  EXPECT_FALSE(store.HasKey("absent"));
  EXPECT_EQ(store.GetString("absent", "fallback"), "fallback");
  EXPECT_EQ(store.GetInt("absent", 7), 7);
  EXPECT_EQ(Query("SELECT count(*) FROM entries"), std::to_string(strings.size() + ints.size()));
  EXPECT_FALSE(log.Contains("KeyValueStore", LogLevel::Error));
}

TEST_F(KeyValueStoreTest, AKeyHoldsOneKindAndGettingTheOtherKindGivesTheDefault) {
  {
    KeyValueStore store(file);
    store.SetString("k", "text");
    store.SetInt("k", 5);
    store.SetInt("j", 9);
    store.SetString("j", "nine");
    EXPECT_EQ(store.GetString("k", "d"), "d");
    EXPECT_EQ(store.GetInt("k", 0), 5);
    EXPECT_EQ(store.GetInt("j", -1), -1);
    ASSERT_TRUE(store.Flush());
  }
  KeyValueStore store(file);
  EXPECT_EQ(store.GetInt("k", 0), 5);
  EXPECT_EQ(store.GetString("k", "d"), "d");
  EXPECT_EQ(store.GetString("j"), "nine");
}

TEST_F(KeyValueStoreTest, SetsAndDeletesReachTheFileOnlyWithTheFlush) {
  KeyValueStore store(file);
  store.SetString("a", "1");
  store.SetString("gone", "x");
  ASSERT_TRUE(store.Flush());

  store.SetString("a", "2");
  store.SetInt("b", 3);
  store.DeleteKey("gone");
  EXPECT_EQ(store.GetString("a"), "2");  // reads see pending sets at once
  EXPECT_FALSE(store.HasKey("gone"));
  {
    KeyValueStore other(file);  // a second connection sees what is on disk
    EXPECT_EQ(other.GetString("a"), "1");
    EXPECT_FALSE(other.HasKey("b"));
    EXPECT_TRUE(other.HasKey("gone"));
  }
  ASSERT_TRUE(store.Flush());
  KeyValueStore after(file);
  EXPECT_EQ(after.GetString("a"), "2");
  EXPECT_EQ(after.GetInt("b"), 3);
  EXPECT_FALSE(after.HasKey("gone"));
}

TEST_F(KeyValueStoreTest, ClosingFlushesWhatIsPending) {
  {
    KeyValueStore store(file);
    store.SetInt("Fps", 58);
  }
  EXPECT_EQ(KeyValueStore(file).GetInt("Fps"), 58);
}

TEST_F(KeyValueStoreTest, DamagedFilesAreMovedAsideKeptAndTheStoreStartsEmpty) {
  struct Case {
    const char* fixture;  // below tests/fixtures/platform/store/, or empty for a foreign database
    const char* why;
  };
  const Case cases[] = {
      {"not-a-database.db", "a text file"},
      {"corrupt-page.db", "a page header overwritten"},
      {"", "a database with another entries table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    log.Clear();
    if (*c.fixture) {
      fs::copy_file(fs::path(SKEWERS_TEST_FIXTURES) / "platform/store" / c.fixture, file);
    } else {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      sqlite3_exec(db, "CREATE TABLE entries(a, b, c); INSERT INTO entries VALUES(1, 2, 3);", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    {
      std::ofstream wal(file.string() + "-wal", std::ios::binary);  // an old journal must go with its file
      wal << "stale journal";
    }
    const std::string original = ReadFile(file);

    {
      KeyValueStore store(file);
      EXPECT_TRUE(store.isPersistent());
      EXPECT_FALSE(store.HasKey("key000"));
      EXPECT_TRUE(log.Contains("KeyValueStore: " + file.string() + " is corrupt or not a database", LogLevel::Error));
      EXPECT_TRUE(log.Contains("moved aside to " + file.string() + ".corrupt-", LogLevel::Error));
      store.SetString("fresh", "start");
      EXPECT_TRUE(store.Flush());
    }
    std::vector<fs::path> aside;
    for (const fs::path& p : FilesStartingWith("store.db.corrupt-"))
      if (!p.string().ends_with("-wal") && !p.string().ends_with("-shm")) aside.push_back(p);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), original);  // kept as it was
    EXPECT_TRUE(fs::exists(aside[0].string() + "-wal"));  // the old journal went with its file

    log.Clear();
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.GetString("fresh"), "start");
    EXPECT_FALSE(log.Contains("KeyValueStore", LogLevel::Error));
    EXPECT_EQ(Query("PRAGMA integrity_check"), "ok");
  }
}

TEST_F(KeyValueStoreTest, ADatabaseThatCannotBeOpenedIsReportedAndTheStoreRunsInMemory) {
  { std::ofstream blocker(dir / "not-a-dir"); }
  const fs::path unreachable = dir / "not-a-dir" / "store.db";
  KeyValueStore store(unreachable);
  EXPECT_FALSE(store.isPersistent());
  EXPECT_TRUE(log.Contains("KeyValueStore: cannot open " + unreachable.string(), LogLevel::Error));
  store.SetInt("Fps", 30);
  EXPECT_EQ(store.GetInt("Fps"), 30);
  EXPECT_FALSE(store.Flush());
  EXPECT_TRUE(log.Contains("KeyValueStore: cannot save to " + unreachable.string(), LogLevel::Error));
  EXPECT_TRUE(fs::is_regular_file(dir / "not-a-dir"));  // nothing was moved or deleted
}

TEST_F(KeyValueStoreTest, DefaultStoreLivesInTheDataDirectoryAndReopensAfterReset) {
  DataDirectory::Set(dir / "first");
  KeyValueStore::ResetDefault();
  EXPECT_EQ(KeyValueStore::Default().path(), dir / "first" / "store.db");
  KeyValueStore::Default().SetString("where", "first");
  ASSERT_TRUE(KeyValueStore::Default().Flush());

  DataDirectory::Set(dir / "second");
  EXPECT_EQ(KeyValueStore::Default().path(), dir / "first" / "store.db");  // open until reset
  KeyValueStore::ResetDefault();
  EXPECT_EQ(KeyValueStore::Default().path(), dir / "second" / "store.db");
  EXPECT_FALSE(KeyValueStore::Default().HasKey("where"));

  DataDirectory::Set(dir / "first");
  KeyValueStore::ResetDefault();
  EXPECT_EQ(KeyValueStore::Default().GetString("where"), "first");
}

// ---------------------------------------------------------------------------------------
// Durability: a writer killed at a random moment
// ---------------------------------------------------------------------------------------

/// The record written in round `n`: a few pages long, so a torn write would show.
std::string Payload(std::int32_t n) {
  std::string text = "record " + std::to_string(n) + ":";
  while (text.size() < 9000) text += std::to_string(n * 7919 + static_cast<std::int32_t>(text.size())) + ",";
  return text;
}

/// In a child process: sets and flushes a record and its number, one round after another,
/// writing each flushed number to `reportFd`. Never returns.
[[noreturn]] void WriteUntilKilled(const fs::path& file, std::int32_t first, int reportFd) {
  KeyValueStore store(file);
  for (std::int32_t n = first;; ++n) {
    store.SetString("record", Payload(n));
    store.SetInt("number", n);
    if (!store.Flush()) _exit(3);
    if (write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
  }
}

TEST_F(KeyValueStoreTest, AWriterKilledAtAnyMomentLeavesTheLastOrNextToLastFlushedValue) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::int32_t stored = 0;  // what the database holds before the next writer starts
  {
    KeyValueStore store(file);
    store.SetString("record", Payload(0));
    store.SetInt("number", 0);
    ASSERT_TRUE(store.Flush());
  }

  for (int round = 0; round < 8; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int reportsBeforeKill = std::uniform_int_distribution<int>(0, 30)(random);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      WriteUntilKilled(file, stored + 1, fds[1]);
    }
    close(fds[1]);
    std::int32_t lastReported = stored;
    for (int i = 0; i < reportsBeforeKill; ++i) {
      std::int32_t n = 0;
      ASSERT_EQ(read(fds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n)) << "the writer stopped by itself";
      lastReported = n;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
    // The writer may have flushed and reported more rounds before the kill than were read so far:
    // those reports wait in the pipe, and each of them is a flush that must have lasted.
    for (std::int32_t n = 0; read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) lastReported = n;
    close(fds[0]);

    EXPECT_EQ(Query("PRAGMA integrity_check"), "ok") << "round " << round;
    KeyValueStore store(file);
    const std::int32_t number = store.GetInt("number", -1);
    // The flush after the last reported one may have committed before the kill.
    EXPECT_TRUE(number == lastReported || number == lastReported + 1)
        << "round " << round << ": stored " << number << ", last reported " << lastReported;
    EXPECT_EQ(store.GetString("record"), Payload(number)) << "round " << round;
    EXPECT_FALSE(log.Contains("KeyValueStore", LogLevel::Error));
    stored = number;
  }
}

int LinesContaining(const LogCapture& log, std::string_view part) {
  int n = 0;
  for (const auto& line : log.Lines()) n += line.text.find(part) != std::string::npos;
  return n;
}

TEST_F(KeyValueStoreTest, AStoreThatCannotBeWrittenIsReadSaysSoOnceAndIsNeverChanged) {
  {
    KeyValueStore store(file);
    store.SetString("Pellow.Common.PlayerData", R"({"currentLevel":5})");
    store.SetInt("Fps", 60);
    ASSERT_TRUE(store.Flush());
  }
  const std::string before = ReadFile(file);
  const auto listing = FilesStartingWith("");
  {
    testing::ReadOnlyDir readOnly(dir);
    ASSERT_TRUE(readOnly.Holds()) << "the directory must refuse writes for this test to mean anything";
    LogCapture log;
    {
      KeyValueStore store(file);
      EXPECT_TRUE(store.isReadOnly());
      EXPECT_EQ(store.GetString("Pellow.Common.PlayerData"), R"({"currentLevel":5})");
      EXPECT_EQ(store.GetInt("Fps"), 60);
      store.SetInt("Fps", 30);
      EXPECT_EQ(store.GetInt("Fps"), 30) << "sets still work in memory";
      EXPECT_FALSE(store.Flush()) << "a flush that saves nothing says so to its caller";
      EXPECT_FALSE(store.Flush());
    }  // closing flushes what is pending: it must not write either
    EXPECT_EQ(LinesContaining(log, "progress will not be kept"), 1) << "said once";
    EXPECT_TRUE(log.Contains("KeyValueStore: " + file.string() + " cannot be written (", LogLevel::Warning));
    EXPECT_FALSE(log.Contains("KeyValueStore", LogLevel::Error));
  }
  EXPECT_EQ(ReadFile(file), before) << "the file is byte-identical";
  EXPECT_EQ(FilesStartingWith(""), listing) << "nothing was made beside it";
}

}  // namespace
}  // namespace skewers

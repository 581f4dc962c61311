// The log-writing file layer: whatever it holds back, another connection sees every commit the
// moment it returns, a transaction too big for the cache (its pages spill into the log before
// the commit) reads its own pages back, and a process killed between commits keeps all of them.
#include "SqliteLogVfs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillet::server {
namespace {

namespace fs = std::filesystem;

class LogVfsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quillet-logvfs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "log.db").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  static sqlite3* open(const std::string& file, const char* vfs) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs), SQLITE_OK);
    return db;
  }
  static void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << " in " << sql;
  }
  static int64_t number(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    int64_t v = -1;
    const int rc = st ? sqlite3_step(st) : SQLITE_ERROR;
    if (rc == SQLITE_ROW)
      v = sqlite3_column_int64(st, 0);
    else
      ADD_FAILURE() << sqlite3_errmsg(db) << " " << sqlite3_extended_errcode(db) << " in " << sql;
    sqlite3_finalize(st);
    return v;
  }
  static std::string text(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string v;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return v;
  }
  // A writer as the server opens it: small pages, write-ahead log, no sync per commit; its cache
  // is kept tiny here so that big transactions spill into the log before they commit.
  sqlite3* openWriter() {
    sqlite3* db = open(path, sqliteLogVfsName());
    exec(db, "PRAGMA page_size=1024; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=8;");
    exec(db, "CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, body TEXT NOT NULL)");
    return db;
  }

  fs::path dir;
  std::string path;
};

TEST_F(LogVfsTest, AnotherConnectionSeesEachCommitAtOnceAndBigTransactionsReadTheirOwnPages) {
  ASSERT_NE(sqliteLogVfsName(), nullptr);
  sqlite3* w = openWriter();
  sqlite3* r = open(path, nullptr);  // the default layer, as any other program would open it
  int64_t rows = 0;
  for (int round = 0; round < 60; ++round) {
    // Rows of one, a few and a few hundred pages' worth; every fifth one rolled back after its
    // pages went to the log, and every big one reads its own rows back before the commit.
    const int count = round % 3 == 0 ? 1 : round % 3 == 1 ? 7 : 300;
    exec(w, "BEGIN IMMEDIATE");
    for (int i = 0; i < count; ++i)
      exec(w, "INSERT INTO t (body) VALUES (printf('%.*c', " + std::to_string(200 + (i * 37) % 700) + ", 'x'))");
    if (count == 300) {
      EXPECT_EQ(number(w, "SELECT COUNT(*) FROM t"), rows + count);
    }
    if (round % 5 == 4) {
      exec(w, "ROLLBACK");
    } else {
      exec(w, "COMMIT");
      rows += count;
    }
    ASSERT_EQ(number(r, "SELECT COUNT(*) FROM t"), rows) << "after round " << round;
    if (round % 3 == 2) {
      // The files as a crash would leave them now: reopening them recovers the log from its
      // frames alone, checking each frame's checksum, so every commit must be whole in them.
      const std::string copy = (dir / "crash.db").string();
      fs::remove(copy + "-shm");
      fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
      fs::copy_file(path + "-wal", copy + "-wal", fs::copy_options::overwrite_existing);
      sqlite3* crashed = open(copy, nullptr);
      EXPECT_EQ(number(crashed, "SELECT COUNT(*) FROM t"), rows) << "after round " << round;
      sqlite3_close(crashed);
    }
  }
  // Updates in place of rows written long ago, committed, then a checkpoint from the reader.
  exec(w, "UPDATE t SET body = 'changed' WHERE id % 10 = 0");
  EXPECT_EQ(number(r, "SELECT COUNT(*) FROM t WHERE body = 'changed'"),
            number(w, "SELECT COUNT(*) FROM t WHERE id % 10 = 0"));
  exec(r, "PRAGMA wal_checkpoint(TRUNCATE)");
  exec(w, "INSERT INTO t (body) VALUES ('after the checkpoint')");
  EXPECT_EQ(number(r, "SELECT COUNT(*) FROM t"), rows + 1);
  EXPECT_EQ(text(r, "PRAGMA integrity_check"), "ok");
  sqlite3_close(w);
  sqlite3_close(r);
  sqlite3* again = open(path, nullptr);
  EXPECT_EQ(number(again, "SELECT COUNT(*) FROM t"), rows + 1);
  EXPECT_EQ(text(again, "PRAGMA integrity_check"), "ok");
  sqlite3_close(again);
}

TEST_F(LogVfsTest, AProcessKilledAnywhereKeepsEveryCommitItReported) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  sqlite3* setup = openWriter();
  sqlite3_close(setup);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(pipeFds[0]);
    sqlite3* w = openWriter();
    for (int64_t n = 1;; ++n) {
      // Small and spilling transactions alternate, so the kill finds frames held back too.
      const int count = n % 4 == 0 ? 120 : 2;
      bool ok = sqlite3_exec(w, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
      for (int i = 0; ok && i < count; ++i)
        ok = sqlite3_exec(
                 w,
                 ("INSERT INTO t (id, body) VALUES (" + std::to_string(n * 1000 + i) + ", printf('%.*c', 300, 'y'))")
                     .c_str(),
                 nullptr, nullptr, nullptr) == SQLITE_OK;
      if (!ok || sqlite3_exec(w, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(3);
      if (::write(pipeFds[1], &n, sizeof n) != sizeof n) ::_exit(4);
    }
  }
  ::close(pipeFds[1]);
  int64_t reported = 0, n = 0;
  while (reported < 400 && ::read(pipeFds[0], &n, sizeof n) == sizeof n) reported = n;
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  while (::read(pipeFds[0], &n, sizeof n) == sizeof n) reported = n;  // reported before it died
  ::close(pipeFds[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);
  ASSERT_GE(reported, 400);

  sqlite3* db = open(path, nullptr);
  EXPECT_EQ(text(db, "PRAGMA integrity_check"), "ok");
  int64_t expected = 0;
  for (int64_t k = 1; k <= reported; ++k) expected += k % 4 == 0 ? 120 : 2;
  // Every reported commit is there whole; at most the one under way when it died is too.
  const int64_t whole = number(db, "SELECT COUNT(*) FROM t WHERE id / 1000 <= " + std::to_string(reported));
  EXPECT_EQ(whole, expected);
  const int64_t later =
      number(db, "SELECT COUNT(DISTINCT id / 1000) FROM t WHERE id / 1000 > " + std::to_string(reported));
  EXPECT_LE(later, 1);
  if (later == 1) {
    const int64_t k = reported + 1;
    EXPECT_EQ(number(db, "SELECT COUNT(*) FROM t WHERE id / 1000 = " + std::to_string(k)), k % 4 == 0 ? 120 : 2);
  }
  sqlite3_close(db);
}

}  // namespace
}  // namespace quillet::server

// The storage under a steady stream of writes from several threads: the log is copied into the
// database as it goes and starts over, so its file stays bounded however long the stream runs.
// And the storage keeps its database to its own process while it has it open.
#include "SqliteConnection.h"
#include "SqliteStorage.h"
#include "Storage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quillet::server {
namespace {

namespace fs = std::filesystem;

// A fresh folder of the test's own, removed when the test ends, however it ends.
struct Scratch {
  fs::path dir;
  explicit Scratch(const std::string& name)
      : dir(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
};

TEST(SqliteStorageTest, TheLogStaysBoundedUnderASteadyStreamOfWrites) {
  const Scratch scratch("quillet-storage");
  const fs::path& dir = scratch.dir;
  const std::string path = (dir / "stream.db").string();
  {
    std::string error;
    auto storage = openSqliteStorage(path, 4, &error);
    ASSERT_TRUE(storage) << error;
    // Rows of 600 bytes, one to a page: every write changes a page of its own, so the stream
    // writes about 135 MiB of log in all, twice what the log may grow to before it starts over
    // (65536 pages, about 69 MB).
    constexpr int kThreads = 4, kWrites = 33000;
    auto value = [](int i) { return std::string(590, static_cast<char>('a' + i % 26)) + std::to_string(i); };
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
      writers.emplace_back([&, t] {
        for (int i = 0; i < kWrites; ++i)
          storage->write([&](StorageTx& tx) { tx.setMeta("stream" + std::to_string(t * 2 + i % 2), value(i)); });
      });
    for (auto& w : writers) w.join();
    // Measured while the storage is open: closing it copies the log in and removes it.
    const auto logBytes = fs::file_size(path + "-wal");
    EXPECT_LT(logBytes, uintmax_t{100} << 20) << "the log grew to " << logBytes << " bytes";
    auto tx = storage->begin(false);
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(tx->meta("stream" + std::to_string(t * 2)), value(kWrites - 2));
      EXPECT_EQ(tx->meta("stream" + std::to_string(t * 2 + 1)), value(kWrites - 1));
    }
  }
}

// Another process (a second server started on the same files) is turned away at once with a
// clear message while the first one has the database, and gets in once it has closed it.
TEST(SqliteStorageTest, AnotherProcessIsRefusedWhileTheDatabaseIsOpen) {
  const Scratch scratch("quillet-excl");
  const fs::path& dir = scratch.dir;
  const std::string path = (dir / "owned.db").string();
  int go[2], answer[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(answer), 0);
  // The other process starts before this one has any storage thread, so it forks cleanly.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(go[1]);
    ::close(answer[0]);
    char cue = 0;
    while (::read(go[0], &cue, 1) == 1) {
      const auto t0 = std::chrono::steady_clock::now();
      std::string error;
      auto storage = openSqliteStorage(path, 1, &error);
      const long ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
      std::string report = storage ? "open " + storage->begin(false)->meta("owner").value_or("?")
                                   : error + " after " + std::to_string(ms) + " ms";
      storage.reset();
      report.resize(255);
      if (::write(answer[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) ::_exit(3);
    }
    ::_exit(0);
  }
  ::close(go[0]);
  ::close(answer[1]);
  auto ask = [&] {
    EXPECT_EQ(::write(go[1], "?", 1), 1);
    char buf[256] = {};
    EXPECT_EQ(::read(answer[0], buf, 255), 255);
    return std::string(buf, ::strnlen(buf, 255));
  };
  {
    std::string error;
    auto storage = openSqliteStorage(path, 2, &error);
    ASSERT_TRUE(storage) << error;
    storage->write([](StorageTx& tx) { tx.setMeta("owner", "first"); });
    const std::string refused = ask();
    EXPECT_NE(refused.find("in use by another process"), std::string::npos) << refused;
    const long ms = std::atol(refused.c_str() + refused.rfind("after ") + 6);
    EXPECT_LT(ms, 5000) << refused;
    // Still the first one's, and still working.
    storage->write([](StorageTx& tx) { tx.setMeta("owner", "first, still"); });
  }
  EXPECT_EQ(ask(), "open first, still");
  ::close(go[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(answer[0]);
}

// Many threads change the same few players at once, each by reading the row and writing it back
// with a ledger row: most of that work is done ahead of the writer and only checked there, some
// of it must run on the writer (it adds a mail), some is refused, and a transaction of its own
// changes the same rows in between. Not one change is lost or made twice, none of the refused
// ones shows, and a read right after a change sees it.
TEST(SqliteStorageTest, ChangesOfTheSamePlayersFromManyThreadsAreNeitherLostNorDoubled) {
  const Scratch scratch("quillet-race");
  const fs::path& dir = scratch.dir;
  {
    std::string error;
    auto storage = openSqliteStorage((dir / "race.db").string(), 8, &error);
    ASSERT_TRUE(storage) << error;
    constexpr int kPlayers = 3, kThreads = 8, kRounds = 300;
    std::vector<int64_t> uids;
    {
      auto tx = storage->begin(true);
      for (int i = 0; i < kPlayers; ++i) {
        PlayerRecord p;
        p.channel = "race";
        p.username = "p" + std::to_string(i);
        uids.push_back(tx->insertPlayer(p));
      }
      tx->commit();
    }
    auto addMint = [](StorageTx& tx, int64_t uid, int64_t amount, const char* request) {
      const PlayerRecord before = *tx.player(uid);
      PlayerRecord p = before;
      p.mint += amount;
      tx.addLedger({uid, "mint", amount, p.mint, request, 0});
      tx.updatePlayer(p, before);
    };
    std::vector<int64_t> expected(kPlayers, 0);
    std::mutex expectedMutex;
    std::atomic<int> stale{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        std::vector<int64_t> mine(kPlayers, 0);
        for (int i = 0; i < kRounds; ++i) {
          const int who = (t + i) % kPlayers;
          const int64_t uid = uids[who];
          if (i % 25 == 7) {
            // Refused after it changed the row: nothing of it may stay.
            EXPECT_THROW(storage->write([&](StorageTx& tx) {
              addMint(tx, uid, 1000, "refused");
              throw std::runtime_error("refused");
            }),
                         std::runtime_error);
          } else if (i % 10 == 3) {
            storage->write([&](StorageTx& tx) {
              addMint(tx, uid, 1, "with a mail");
              tx.insertMail({0, uid, 0, "race", 1, "x", 0});
            });
            ++mine[who];
          } else if (t == 0 && i % 20 == 0) {
            int64_t now = 0;
            {
              auto tx = storage->begin(true);
              addMint(*tx, uid, 100, "own transaction");
              now = tx->player(uid)->mint;
              tx->commit();
            }
            mine[who] += 100;
            // A work that only reads comes right after: it must see the change.
            int64_t seen = 0;
            storage->write([&](StorageTx& tx) { seen = tx.player(uid)->mint; });
            if (seen < now) ++stale;
          } else {
            storage->write([&](StorageTx& tx) { addMint(tx, uid, 1, "plain"); });
            ++mine[who];
          }
        }
        std::lock_guard<std::mutex> lock(expectedMutex);
        for (int k = 0; k < kPlayers; ++k) expected[k] += mine[k];
      });
    for (auto& th : threads) th.join();
    EXPECT_EQ(stale.load(), 0) << "a read right after a change did not see it";
    auto tx = storage->begin(false);
    for (int k = 0; k < kPlayers; ++k) EXPECT_EQ(tx->player(uids[k])->mint, expected[k]) << "player " << k;
  }
  // The ledger of each player sums to the balance, and every balance it records follows the last.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir / "race.db").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db,
                         "SELECT p.uid, p.mint, (SELECT COALESCE(SUM(delta), 0) FROM ledger l WHERE l.uid = p.uid), "
                         "(SELECT COUNT(*) FROM ledger l WHERE l.uid = p.uid AND l.balance <> "
                         "(SELECT SUM(delta) FROM ledger m WHERE m.uid = l.uid AND m.id <= l.id)) "
                         "FROM players p",
                         -1, &st, nullptr),
      SQLITE_OK)
      << sqlite3_errmsg(db);
  int rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    EXPECT_EQ(sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)) << "uid " << sqlite3_column_int64(st, 0);
    EXPECT_EQ(sqlite3_column_int64(st, 3), 0) << "uid " << sqlite3_column_int64(st, 0) << ": balances out of step";
  }
  EXPECT_EQ(rows, 3);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// A caller that sleeps through its commit is roused by the waker while the writer has no time
// to spare (many callers, slow work), and by the writer itself once the load is light again.
// Each phase has callers asleep at their commit (work longer than a caller watches for), and
// none may be left asleep: a lost wake-up hangs the test.
TEST(SqliteStorageTest, SleepingCallersComeBackUnderAHeavyLoadAndThenALightOne) {
  const Scratch scratch("quillet-rouse");
  const fs::path& dir = scratch.dir;
  {
    std::string error;
    auto storage = openSqliteStorage((dir / "rouse.db").string(), 4, &error);
    ASSERT_TRUE(storage) << error;
    auto slowWrite = [&](const std::string& key, int i, std::chrono::microseconds work) {
      storage->write([&](StorageTx& tx) {
        tx.setMeta(key, std::to_string(i));
        std::this_thread::sleep_for(work);
      });
    };
    // Heavy: every batch leaves most of the callers queued behind it.
    constexpr int kThreads = 24, kHeavyWrites = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kHeavyWrites; ++i) slowWrite("heavy" + std::to_string(t), i, std::chrono::microseconds(200));
      });
    for (auto& th : threads) th.join();
    // Light: one caller that pauses between its writes, so that the writer is idle most of the
    // time, for long past the heavy phase's average.
    constexpr int kLightWrites = 300;
    for (int i = 0; i < kLightWrites; ++i) {
      slowWrite("light", i, std::chrono::microseconds(300));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto tx = storage->begin(false);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(tx->meta("heavy" + std::to_string(t)), std::to_string(kHeavyWrites - 1));
    EXPECT_EQ(tx->meta("light"), std::to_string(kLightWrites - 1));
  }
}

// Batches of a steady load, each a cycle of so many microseconds of which busy went on the
// batch and rousing on its sleepers when the writer roused them itself.
struct Load {
  double cycle, busy, rousing;
  size_t sleepers;
};
// The batches of the load's last stretch whose sleepers went to the waker, of 500.
int handedOverOf500(sqlite::RousingChoice& choice, const Load& load, int before = 2000) {
  int handed = 0;
  for (int i = 0; i < before + 500; ++i) {
    const bool over = choice.handOver();
    if (i >= before) handed += over;
    if (over) {
      // Handed over, the rousing is the waker's; the requests come as they came, so the
      // writer's cycles stay as long and it watches for longer.
      choice.batchDone(load.busy * 1000, load.cycle * 1000, load.sleepers);
    } else {
      choice.rousedItself(load.sleepers, load.rousing * 1000);
      choice.batchDone((load.busy + load.rousing) * 1000, load.cycle * 1000, 0);
    }
  }
  return handed;
}

TEST(RousingChoiceTest, TheWakerRousesOnlyForAWriterWithNoTimeToSpare) {
  struct Case {
    const char* what;
    Load load;
    int handed;
  };
  const Case cases[] = {
      // Many sleepers a batch, yet a third of the writer's time to spare: waking the waker
      // would only add its wake-up to every sleeper's wait.
      {"a writer with time to spare", {100, 40, 24, 3}, 0},
      {"a writer busy all the time", {100, 80, 18, 2}, 500},
      {"a light load", {1000, 20, 8, 1}, 0},
  };
  for (const Case& c : cases) {
    sqlite::RousingChoice choice;
    EXPECT_EQ(handedOverOf500(choice, c.load), c.handed) << c.what;
  }
}

TEST(RousingChoiceTest, AWriterKeepsHandingOverWhileItsLoadLastsAndStopsWhenItFalls) {
  sqlite::RousingChoice choice;
  const Load heavy{100, 70, 25, 5};  // 95 % busy when it rouses itself, 70 % when it does not
  // What handing over saves must not count as time to spare: it would flip back and forth.
  EXPECT_EQ(handedOverOf500(choice, heavy), 500);
  EXPECT_EQ(handedOverOf500(choice, {100, 50, 20, 4}), 0);
  EXPECT_EQ(handedOverOf500(choice, heavy), 500);
}

// A named text is read where it stands and a temporary is copied; a kept statement lets go of
// what it was lent, so its next use, binding nothing, finds no text of the last one.
TEST(SqliteStatementTest, AKeptStatementReadsLentTextsInPlaceAndForgetsThemWhenReset) {
  const Scratch scratch("quillet-stmt");
  sqlite::Connection c((scratch.dir / "stmt.db").string());
  {
    const std::string lent(40, 'l');
    sqlite::Stmt s(c, "SELECT ?, ? IS NULL");
    s.bind(lent).bind(std::string(40, 't'));  // the temporary is gone before the step
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0), lent);
    EXPECT_EQ(s.i64(1), 0);
  }
  sqlite::Stmt again(c, "SELECT ?, ? IS NULL");
  ASSERT_TRUE(again.step());
  EXPECT_EQ(again.text(0), "");
  EXPECT_EQ(again.i64(1), 1);
}

}  // namespace
}  // namespace quillet::server

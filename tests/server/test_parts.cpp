// A database in four files: each player lives in one of them, and what goes from one player to
// another (a gift, a name, an order id) counts once, across a stop of the server as well.
#include "Cores.h"
#include "Drafts.h"
#include "ServerTestSupport.h"

#include <sched.h>

#include <atomic>
#include <barrier>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

namespace quillet::server::test {
namespace {

class PartsTest : public ServerTest {
 protected:
  static constexpr int kParts = 4;
  void SetUp() override {
    ServerTest::SetUp();
    parts = kParts;
  }
  std::string file(int part) const { return part ? dbPath() + ".part" + std::to_string(part) : dbPath(); }
  // A query's first row in one file, handed to read; false when there is none.
  template <class Read>
  bool firstRow(int part, const std::string& query, Read read) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file(part).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    const bool found = st && sqlite3_step(st) == SQLITE_ROW;
    if (found) read(st);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return found;
  }
  // A statement's single number in one file.
  long long count(int part, const std::string& query) {
    long long n = -1;
    firstRow(part, query, [&](sqlite3_stmt* st) { n = sqlite3_column_int64(st, 0); });
    return n;
  }
  void sqlIn(int part, const std::string& statement) { ServerTest::sqlIn(file(part), statement); }
  // Two named players whose uids lie in different parts.
  void twoPlayersApart(int& a, int& b) {
    newPlayer(a, "alice", "Alice");
    for (int i = 0; b == 0 || b % kParts == a % kParts; ++i) {
      ASSERT_LT(i, 64) << "every account landed in one part";
      newPlayer(b, "bob" + std::to_string(i));
    }
    ASSERT_EQ(call("editName", "uid=" + std::to_string(b) + "&uname=Bob&img=1").result, 1);
  }
  long long heartMails(int uid) {
    return count(uid % kParts,
                 "SELECT COUNT(*) FROM mails WHERE type = 3 AND sender_id <> 0 AND uid = " + std::to_string(uid));
  }
  void restart() {
    http.reset();
    server.reset();
    startServer();
  }
};

TEST_F(PartsTest, EachPlayerLivesInThePartHisUidNamesAndAllPartsAreUsed) {
  startServer();
  std::set<int> used;
  for (int i = 0; i < 24; ++i) {
    int uid = 0;
    newPlayer(uid, "p" + std::to_string(i));
    used.insert(uid % kParts);
    for (int p = 0; p < kParts; ++p)
      EXPECT_EQ(count(p, "SELECT COUNT(*) FROM players WHERE uid = " + std::to_string(uid)), p == uid % kParts ? 1 : 0)
          << "uid " << uid << " in part " << p;
    // The same account logs in again to the same player.
    EXPECT_EQ(call("login", "channelId=desktop&username=p" + std::to_string(i)).userInt(0), uid);
  }
  EXPECT_EQ(used.size(), static_cast<size_t>(kParts));
}

TEST_F(PartsTest, AGiftToAFriendInAnotherPartArrivesOnce) {
  startServer();
  int alice = 0, bob = 0;
  twoPlayersApart(alice, bob);
  sqlIn(alice % kParts,
        "INSERT INTO friends (uid, friend) VALUES (" + std::to_string(alice) + ", " + std::to_string(bob) + ")");
  ASSERT_EQ(call("sendGift", "uid=" + std::to_string(alice) + "&friendId=" + std::to_string(bob)).result, 1);
  EXPECT_EQ(call("sendGift", "uid=" + std::to_string(alice) + "&friendId=" + std::to_string(bob)).result, 0);
  EXPECT_EQ(heartMails(bob), 1);
  // The gift made Alice Bob's friend, in Bob's part.
  EXPECT_EQ(count(bob % kParts, "SELECT COUNT(*) FROM friends WHERE uid = " + std::to_string(bob) +
                                    " AND friend = " + std::to_string(alice)),
            1);
  for (int p = 0; p < kParts; ++p) EXPECT_EQ(count(p, "SELECT COUNT(*) FROM outbox"), 0) << p;
  // And Bob can thank her, from his part to hers.
  ASSERT_EQ(call("sendGift", "uid=" + std::to_string(bob) + "&friendId=" + std::to_string(alice)).result, 1);
  EXPECT_EQ(heartMails(alice), 1);
}

TEST_F(PartsTest, ADeliveryCutShortIsMadeWholeWhenTheDatabaseOpensAgain) {
  startServer();
  int alice = 0, bob = 0;
  twoPlayersApart(alice, bob);
  http.reset();
  server.reset();
  // What a stop can leave: a delivery not yet made (100), and one made but not yet crossed off
  // Alice's outbox (101), which must not be made again.
  const int from = alice % kParts, to = bob % kParts;
  auto outgoing = [&](int id) {
    return "INSERT INTO outbox (id, part, kind, uid, other, sender_text, type, content, created) VALUES (" +
           std::to_string(id) + ", " + std::to_string(to) + ", 'mail', " + std::to_string(bob) + ", " +
           std::to_string(alice) + ", 'Alice', 3, '1', 1)";
  };
  sqlIn(from, outgoing(100) + "; " + outgoing(101));
  sqlIn(to, "INSERT INTO inbox (source, id) VALUES (" + std::to_string(from) + ", 101)");
  startServer();
  EXPECT_EQ(heartMails(bob), 1);
  EXPECT_EQ(count(from, "SELECT COUNT(*) FROM outbox"), 0);
  restart();
  EXPECT_EQ(heartMails(bob), 1);
}

TEST_F(PartsTest, ANameIsHeldByOnePlayerAcrossPartsEvenWhenManyAskAtOnce) {
  startServer();
  int alice = 0, bob = 0;
  twoPlayersApart(alice, bob);
  const std::string a = "uid=" + std::to_string(alice), b = "uid=" + std::to_string(bob);
  ASSERT_EQ(call("editName", a + "&uname=Mia&img=1").result, 1);
  EXPECT_EQ(call("editName", b + "&uname=Mia&img=1").error(), "这个昵称已经有人用了，换一个吧");
  EXPECT_EQ(call("editName", b + "&uname=Alice&img=1").result, 1);  // the name she gave up
  ASSERT_EQ(call("editName", a + "&uname=Lia&img=1").result, 1);
  ASSERT_EQ(call("editName", b + "&uname=Mia&img=1").result, 1);
  EXPECT_EQ(call("editName", a + "&uname=Alice&img=1").result, 1);  // and Bob gave it up in turn
  EXPECT_EQ(call("login", "channelId=desktop&username=alice").user(1), "Alice");

  // Players in every part ask for one name at the same moment: one gets it.
  constexpr int kAsking = 12;
  std::vector<int> uids(kAsking);
  for (int i = 0; i < kAsking; ++i) newPlayer(uids[i], "crowd" + std::to_string(i));
  std::atomic<int> granted{0}, refused{0};
  std::barrier start(kAsking);
  std::vector<std::thread> threads;
  for (int i = 0; i < kAsking; ++i)
    threads.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", server->port());
      start.arrive_and_wait();
      auto r = c.Get(("/logic/editName.php?uid=" + std::to_string(uids[i]) + "&uname=Star&img=1").c_str());
      if (!r) return;
      Reply reply(r->body);
      if (reply.result == 1)
        ++granted;
      else if (reply.error() == "这个昵称已经有人用了，换一个吧")
        ++refused;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(granted.load(), 1);
  EXPECT_EQ(refused.load(), kAsking - 1);
  long long holders = 0;
  for (int p = 0; p < kParts; ++p) holders += count(p, "SELECT COUNT(*) FROM players WHERE nickname = 'Star'");
  EXPECT_EQ(holders, 1);
}

TEST_F(PartsTest, ANameReservedByARequestThatNeverEndedIsFreeAfterARestart) {
  startServer();
  int alice = 0, bob = 0;
  twoPlayersApart(alice, bob);
  http.reset();
  server.reset();
  // A stop between the reservation and the request: the name is held but Alice never took it.
  for (int p = 0; p < kParts; ++p)
    sqlIn(p, "INSERT INTO names (nickname, uid, settled) VALUES ('Zed', " + std::to_string(alice) + ", 0)");
  startServer();
  EXPECT_EQ(call("editName", "uid=" + std::to_string(bob) + "&uname=Zed&img=1").result, 1);
  EXPECT_EQ(call("editName", "uid=" + std::to_string(alice) + "&uname=Alice&img=1").result, 1);  // still hers
}

TEST_F(PartsTest, ARivalsNameStaysHisWhenTheSeedingWasCutShort) {
  startServer();
  long long rivals = 0;
  for (int p = 0; p < kParts; ++p) rivals += count(p, "SELECT COUNT(*) FROM players WHERE is_bot = 1");
  ASSERT_GT(rivals, 0);
  http.reset();
  server.reset();
  // The first file, which holds the seeding's mark, never committed, and nor did the names; the
  // rivals in the other files did.
  sqlIn(0, "DELETE FROM meta WHERE key = 'rivals'; DELETE FROM players WHERE is_bot = 1");
  for (int p = 0; p < kParts; ++p) sqlIn(p, "DELETE FROM names");
  std::string survivor;
  for (int p = 1; p < kParts && survivor.empty(); ++p)
    firstRow(p, "SELECT nickname FROM players WHERE is_bot = 1 LIMIT 1",
             [&](sqlite3_stmt* st) { survivor = reinterpret_cast<const char*>(sqlite3_column_text(st, 0)); });
  ASSERT_FALSE(survivor.empty()) << "every rival lives in the first file";

  startServer();
  long long seeded = 0, names = 0;
  for (int p = 0; p < kParts; ++p) {
    seeded += count(p, "SELECT COUNT(*) FROM players WHERE is_bot = 1");
    names += count(p, "SELECT COUNT(*) FROM names WHERE settled = 1");
  }
  EXPECT_EQ(seeded, rivals);
  EXPECT_EQ(names, rivals);
  int alice = 0;
  newPlayer(alice);
  EXPECT_EQ(call("editName", "uid=" + std::to_string(alice) + "&uname=" + survivor + "&img=1").error(),
            "这个昵称已经有人用了，换一个吧");
}

TEST_F(PartsTest, AnOrderIdPaysOneAccountOnceWhicheverPartsAsk) {
  startServer();
  int alice = 0, bob = 0;
  twoPlayersApart(alice, bob);
  const std::string order = "&orderid=sandbox-7&prop=1&type=set";
  Reply first = call("rechargeInfo", "openid=" + std::to_string(alice) + order);
  ASSERT_EQ(first.result, 1) << first.body;
  EXPECT_EQ(call("rechargeInfo", "openid=" + std::to_string(alice) + order).userInt(8), first.userInt(8));
  EXPECT_EQ(call("rechargeInfo", "openid=" + std::to_string(bob) + order).error(), "订单号已被使用");
  EXPECT_EQ(call("rechargeInfo", "openid=alice&orderid=sandbox-7&prop=2&type=set").error(), "订单号已被使用");
  long long paidOrders = 0;
  for (int p = 0; p < kParts; ++p) paidOrders += count(p, "SELECT COUNT(*) FROM orders");
  EXPECT_EQ(paidOrders, 1);
}

TEST_F(PartsTest, TheDatabaseOpensOnlyAsTheNumberOfPartsItWasMadeWith) {
  startServer();
  int alice = 0;
  newPlayer(alice);
  http.reset();
  server.reset();
  for (int other : {1, 2}) {
    ServerOptions o;
    o.databasePath = dbPath();
    o.parts = other;
    GameServer s(o);
    std::string error;
    EXPECT_FALSE(s.start(&error));
    EXPECT_NE(error.find("made of 4 parts"), std::string::npos) << error;
  }
  {
    ServerOptions o;
    o.databasePath = dbPath();
    GameServer s(o);  // no number: the database's own
    std::string error;
    ASSERT_TRUE(s.start(&error)) << error;
  }
  std::filesystem::rename(file(3), file(3) + ".away");
  ServerOptions o;
  o.databasePath = dbPath();
  GameServer s(o);
  std::string error;
  EXPECT_FALSE(s.start(&error));
  EXPECT_NE(error.find("missing its part"), std::string::npos) << error;
  std::filesystem::rename(file(3) + ".away", file(3));
  startServer();  // whole again, for the checks every test ends with
}

std::set<int> coresIn(const cpu_set_t& set) {
  std::set<int> cores;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cores.insert(c);
  return cores;
}

// The writers take the lowest allowed cores, one each, and only when three a writer are there;
// the others get what is left of the allowed ones, never a core the process may not use.
TEST(CoreShareTest, EachWriterGetsOneOfTheLowestAllowedCoresWhenThreeAWriterAreThere) {
  struct Case {
    std::vector<int> allowed;
    int writers;
    std::vector<int> writerCores;  // empty: no share
    std::vector<int> others;
  };
  const std::vector<int> fifteen{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  const std::vector<int> twelve(fifteen.begin(), fifteen.begin() + 12);
  const std::vector<int> eleven(fifteen.begin(), fifteen.begin() + 11);
  const Case cases[] = {
      {fifteen, 4, {0, 1, 2, 3}, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
      {twelve, 4, {0, 1, 2, 3}, {4, 5, 6, 7, 8, 9, 10, 11}},
      {eleven, 4, {}, {}},
      {{3, 5, 7, 9, 40, 41}, 2, {3, 5}, {7, 9, 40, 41}},
      {{4, 6, 8}, 1, {4}, {6, 8}},
      {{0, 1}, 1, {}, {}},
      {fifteen, 0, {}, {}},
  };
  for (const Case& c : cases) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    for (int core : c.allowed) CPU_SET(core, &allowed);
    const auto share = shareCores(allowed, c.writers);
    SCOPED_TRACE(testing::Message() << c.allowed.size() << " cores, " << c.writers << " writers");
    if (c.writerCores.empty()) {
      EXPECT_FALSE(share);
      continue;
    }
    ASSERT_TRUE(share);
    EXPECT_EQ(share->writerCores, c.writerCores);
    EXPECT_EQ(coresIn(share->others), std::set<int>(c.others.begin(), c.others.end()));
  }
}

// The standalone server's threads where they were put: each writer alone on its core, every other
// thread of the server off the writers' cores, and the program around the server left as it was.
// A machine with too few cores for it leaves every thread on all of them.
TEST_F(PartsTest, EachWriterRunsOnACoreOfItsOwnAndTheServersOtherThreadsOffThem) {
  http.reset();
  server.reset();
  writerCores = true;
  startServer();
  int uid = 0;
  newPlayer(uid, "carol");
  ASSERT_EQ(call("startGame", "uid=" + std::to_string(uid) + "&prop=").result, 1);

  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const auto share = shareCores(allowed, kParts);
  std::map<std::string, std::set<int>> threads;  // by name
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    cpu_set_t cores;
    ASSERT_EQ(sched_getaffinity(std::stoi(task.path().filename().string()), sizeof cores, &cores), 0);
    if (name.rfind("writer ", 0) == 0 || name.rfind("loop ", 0) == 0 || name.rfind("checkpoint ", 0) == 0 ||
        name.rfind("waker ", 0) == 0 || name == "accept")
      threads[name] = coresIn(cores);
  }
  cpu_set_t mine;
  ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
  EXPECT_EQ(coresIn(mine), coresIn(allowed));
  for (int k = 0; k < kParts; ++k) {
    const std::string writer = "writer " + std::to_string(k);
    ASSERT_TRUE(threads.count(writer)) << writer;
    EXPECT_EQ(threads[writer], share ? std::set<int>{share->writerCores[k]} : coresIn(allowed)) << writer;
  }
  int others = 0;
  for (const auto& [name, cores] : threads) {
    if (name.rfind("writer ", 0) == 0) continue;
    ++others;
    EXPECT_EQ(cores, share ? coresIn(share->others) : coresIn(allowed)) << name;
  }
  EXPECT_EQ(others, 4 + 2 * kParts + 1);  // the loops, a checkpointer and a waker a file, the acceptor
}

// The drafts' cache of players' rows, as one file's writer keeps it up: every player of the file
// plays a round in turn, each writing his row, and when his turn comes again his row must still
// be there and still count as current. Too few slots for the change marks, or slots that the
// players of one file share (their uids all have one remainder), or a cache that empties before
// it holds them all, and the next round reads them from the file again.
TEST(DraftCacheTest, EachPlayerOfAFileFindsHisRowKeptWhenHisTurnComesAgain) {
  struct Case {
    int files;
    int64_t players;
  };
  for (const Case c : {Case{1, 60000}, Case{4, 60000}, Case{4, 150000}}) {
    auto versions = std::make_unique<sqlite::Versions>();
    auto cache = std::make_unique<sqlite::DraftCache>();
    const int64_t file = c.files - 1;  // the last file's players: uids file, file + files, ...
    auto uid = [&](int64_t i) { return file + c.files * (i + 1); };
    for (int64_t i = 0; i < c.players; ++i) {
      PlayerRecord row;
      row.uid = uid(i);
      row.totalRounds = i;
      versions->underWay = versions->next++;
      versions->mark(row.uid, sqlite::Part::Row);
      cache->put(row.uid, &sqlite::DraftCache::Entry::row, std::optional<PlayerRecord>(row), versions->underWay);
      versions->committed.store(versions->underWay);
    }
    int64_t kept = 0;
    for (int64_t i = 0; i < c.players; ++i) {
      std::optional<PlayerRecord> row;
      uint64_t seq = 0;
      if (cache->get(uid(i), &sqlite::DraftCache::Entry::row, versions->lastChange(uid(i), sqlite::Part::Row), row,
                     seq) &&
          row && row->totalRounds == i)
        ++kept;
    }
    // A player whose slot a later player shares is read again; with the slots scattered that
    // is under a tenth of them.
    EXPECT_GT(kept, c.players * 85 / 100) << c.files << " files, " << c.players << " players";
  }
}

}  // namespace
}  // namespace quillet::server::test

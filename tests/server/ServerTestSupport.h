#pragma once
// A real server on a loopback port with a database in a fresh folder, a client that speaks the
// reply envelope, and the ledger check every test ends with.
#include "quillet/server/GameServer.h"
#include "quillet/server/Records.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillet::server::test {

// A reply split the way the client splits it.
struct Reply {
  std::string body;
  int head = -99, result = -99;
  std::string content, extra;

  explicit Reply(std::string text) : body(std::move(text)) {
    auto pieces = split(body, '?');
    for (const auto& pair : split(pieces[0], ';'))
      if (pair.rfind("head=", 0) == 0) head = std::stoi(pair.substr(5));
    for (const auto& piece : pieces)
      if (piece.rfind("result=", 0) == 0) result = std::stoi(piece.substr(7));
    if (pieces.size() > 2) content = pieces[2];
    if (pieces.size() > 3) extra = pieces[3];
  }
  // A value of the '&' list by key, "0" when missing, exactly like the client.
  std::string value(const std::string& key) const {
    for (const auto& pair : split(content, '&'))
      if (pair.rfind(key, 0) == 0 && pair.size() > key.size()) return pair.substr(key.size() + 1);
    return "0";
  }
  std::string error() const { return content.rfind("error=", 0) == 0 ? content.substr(6) : ""; }
  // A position of the userInfo record.
  std::string user(size_t pos) const {
    auto f = split(value("userInfo"), '%');
    return pos < f.size() ? f[pos] : "";
  }
  long long userInt(size_t pos) const { return std::atoll(user(pos).c_str()); }
  // Owned and used count of a prop from userInfo position 23.
  std::pair<int, int> prop(int type) const {
    for (const auto& e : split(user(23), '$')) {
      auto f = split(e, '*');
      if (f.size() == 3 && std::stoi(f[0]) == type) return {std::stoi(f[1]), std::stoi(f[2])};
    }
    return {-1, -1};
  }
};

// The whole suite runs a second time on a database in several files (QUILLET_TEST_PARTS).
inline int testParts() {
  const char* v = std::getenv("QUILLET_TEST_PARTS");
  return v ? std::atoi(v) : 0;
}

class ServerTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  std::unique_ptr<GameServer> server;
  std::unique_ptr<httplib::Client> http;
  std::string configOverrides;  // JSON members merged over the defaults, without braces
  std::string scoreKey;         // the server's round key; empty for the built-in default
  int parts = testParts();      // the files a new database is split into
  bool writerCores = false;     // writers on cores of their own, as the standalone server runs

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("quillet-server-test-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    if (server) {
      checkLedger();
      checkWorldRanking();
    }
    http.reset();
    server.reset();
    std::filesystem::remove_all(dir);
  }

  std::string dbPath() const { return (dir / "game.db").string(); }
  // The database's files: the first, and its parts after it.
  static std::vector<std::string> filesOf(const std::string& path) {
    std::vector<std::string> files{path};
    for (int i = 1; std::filesystem::exists(path + ".part" + std::to_string(i)); ++i)
      files.push_back(path + ".part" + std::to_string(i));
    return files;
  }

  void startServer(const std::string& overrides = "") {
    ServerOptions o;
    o.databasePath = dbPath();
    o.threads = 4;
    o.scoreKey = scoreKey;
    o.parts = parts;
    o.writerCores = writerCores;
    // Tests decide the wheel: every round offers it unless a test says otherwise.
    std::string members =
        R"("wheel": {"content": [500, 1, 5, 1, 1000, 1], "props": [22, 23, 25], "weights": [1, 1, 1, 1, 1, 1], "chance": 1.0})";
    if (!overrides.empty()) members += ", " + overrides;
    std::ofstream(dir / "economy.json") << "{" << members << "}";
    o.configPath = (dir / "economy.json").string();
    server = std::make_unique<GameServer>(o);
    std::string error;
    ASSERT_TRUE(server->start(&error)) << error;
    http = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    http->set_keep_alive(true);
    http->set_tcp_nodelay(true);
  }

  Reply get(const std::string& path, const std::string& query) {
    auto res = http->Get((path + (query.empty() ? "" : "?" + query)).c_str());
    if (!res) {
      ADD_FAILURE() << "no reply for " << path;
      return Reply("");
    }
    EXPECT_EQ(res->status, 200) << path;
    return Reply(res->body);
  }
  Reply call(const std::string& name, const std::string& query) { return get("/logic/" + name + ".php", query); }

  // A new player with a nickname; returns the login reply and sets uid.
  Reply newPlayer(int& uid, const std::string& user = "alice", const std::string& nick = "") {
    Reply r =
        call("login", "channelId=desktop&coordinate=116.40;39.90;%E5%8C%97%E4%BA%AC&img=1&sex=0&username=" + user);
    EXPECT_EQ(r.result, 1) << r.body;
    uid = static_cast<int>(r.userInt(0));
    if (!nick.empty()) {
      Reply n = call("editName", "uid=" + std::to_string(uid) + "&uname=" + nick + "&img=2");
      EXPECT_EQ(n.result, 1) << n.body;
    }
    return r;
  }

  // Runs SQL on the server's database beside the running server (WAL lets both in), in each of
  // its files: a statement about one player changes only the file that holds him.
  void sql(const std::string& statement) {
    for (const auto& file : filesOf(dbPath())) sqlIn(file, statement);
  }
  static void sqlIn(const std::string& file, const std::string& statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
  // A read-only connection on which players and ledger are the rows of all the database's files.
  static sqlite3* openWhole(const std::string& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const auto files = filesOf(path);
    if (files.size() == 1) return db;
    std::string players = "SELECT * FROM main.players", ledger = "SELECT * FROM main.ledger";
    for (size_t i = 1; i < files.size(); ++i) {
      const std::string name = "p" + std::to_string(i);
      char* quoted = sqlite3_mprintf("ATTACH %Q AS %s", files[i].c_str(), name.c_str());
      EXPECT_EQ(sqlite3_exec(db, quoted, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      sqlite3_free(quoted);
      players += " UNION ALL SELECT * FROM " + name + ".players";
      ledger += " UNION ALL SELECT * FROM " + name + ".ledger";
    }
    // Unqualified names find the temporary views first.
    const std::string views = "CREATE TEMP VIEW players AS " + players + "; CREATE TEMP VIEW ledger AS " + ledger + ";";
    EXPECT_EQ(sqlite3_exec(db, views.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    return db;
  }

  // The ledger invariant: for every player and currency, the ledger sums to the balance.
  static void checkLedgerOf(const std::string& path) {
    sqlite3* db = openWhole(path);
    ASSERT_TRUE(db);
    const char* q =
        "WITH bal AS ("
        " SELECT uid, 'mint' c, mint v FROM players UNION ALL SELECT uid, 'diamonds', diamonds FROM players"
        " UNION ALL SELECT uid, 'hearts', hearts FROM players"
        " UNION ALL SELECT uid, 'prop21', prop21 FROM players UNION ALL SELECT uid, 'prop22', prop22 FROM players"
        " UNION ALL SELECT uid, 'prop23', prop23 FROM players UNION ALL SELECT uid, 'prop24', prop24 FROM players"
        " UNION ALL SELECT uid, 'prop25', prop25 FROM players UNION ALL SELECT uid, 'prop26', prop26 FROM players"
        " UNION ALL SELECT uid, 'prop27', prop27 FROM players UNION ALL SELECT uid, 'prop28', prop28 FROM players)"
        " SELECT bal.uid, bal.c, bal.v, COALESCE((SELECT SUM(delta) FROM ledger l WHERE l.uid = bal.uid AND l.currency "
        "= bal.c), 0) s"
        " FROM bal WHERE bal.v <> s";
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, q, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(st) == SQLITE_ROW)
      ADD_FAILURE() << "ledger of uid " << sqlite3_column_int64(st, 0) << " " << sqlite3_column_text(st, 1)
                    << " sums to " << sqlite3_column_int64(st, 3) << " but the balance is "
                    << sqlite3_column_int64(st, 2);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  void checkLedger() { checkLedgerOf(dbPath()); }

  // The uids of a ranking reply, in its order.
  static std::vector<std::string> rankedUids(const Reply& r) {
    std::vector<std::string> uids;
    for (const auto& item : split(r.content, '%'))
      for (const auto& kv : split(item, ';'))
        if (kv.rfind("uid=", 0) == 0) uids.push_back(kv.substr(4));
    return uids;
  }
  // The uids a query gives, as text.
  std::vector<std::string> queryUids(const std::string& query) {
    std::vector<std::string> uids;
    sqlite3* db = openWhole(dbPath());
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (st && sqlite3_step(st) == SQLITE_ROW) uids.push_back(std::to_string(sqlite3_column_int64(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return uids;
  }
  // The world list is the table's fifty best, whatever the test did.
  void checkWorldRanking() {
    Reply world = call("getRank", "type=3");
    ASSERT_EQ(world.result, 1) << world.body;
    EXPECT_EQ(rankedUids(world),
              queryUids("SELECT uid FROM players WHERE nickname <> '' ORDER BY best_score DESC, uid LIMIT 50"));
  }

  // The check values a genuine client sends with a score.
  std::string scoreInfo(int uid, int roundsPlayed, int score, const std::string& key = kDefaultScoreKey) {
    std::string s = std::to_string(score);
    for (int i = 0; i < 4; ++i) s += "/" + scoreCheck(key, uid, roundsPlayed, score, i);
    return s;
  }
  std::string endQuery(int uid, int roundsPlayed, int score, int stage = 3, int mintCubes = 4) {
    return "uid=" + std::to_string(uid) + "&scoreInfo=" + scoreInfo(uid, roundsPlayed, score) +
           "&gameMessage=" + std::to_string(mintCubes) + "/" + std::to_string(stage) +
           "/12/0/1&taskMessage=" + std::to_string(score / 1000) + "/2/3/1";
  }
};

}  // namespace quillet::server::test

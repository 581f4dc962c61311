// The game server's rules on whatever a player's client (or anyone else on the network) can ask:
// each input is a short session of requests against a fresh database, one request per line,
//   [+SECONDS ]PATH[?KEY=VALUE&KEY=VALUE...]
// where PATH is one of the server's paths (or anything else) and SECONDS moves the server's clock
// on before the request. Two stand-ins let sessions reach accepted requests as well as refused
// ones: a scoreInfo of "ok/SCORE" gets the round's true check values for its uid, and a uid,
// friendId or openid of "me" is the uid of the last login's reply. Half of the inputs (by a hash
// of their bytes) play against a database in three files, where a player's rows live in the file
// his uid names and gifts and names cross between the files.
// No request may crash, hang or leak, every reply must be an envelope, and after the session the
// ledger of every player must still sum to his balances: a refused or failed request changes
// nothing, an accepted one writes its ledger rows with it. QUILLET_FUZZ_ECHO=1 prints each
// request and the start of its reply.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "Economy.h"
#include "Game.h"
#include "ScoreCheck.h"
#include "Storage.h"
#include "quillet/server/GameServer.h"

namespace {

constexpr size_t kMaxRequests = 12;
constexpr int64_t kStart = 1798761600;  // a fixed clock, so that an input replays the same way

std::string databasePath() {
  // In memory where the machine has it: each input makes and syncs a database of its own.
  static const std::string path = [] {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    return (base / ("quillet-fuzz-requests-" + std::to_string(::getpid()) + ".db")).string();
  }();
  return path;
}

constexpr int kMaxParts = 3;

// The file of part `part`: the first is the database's own path.
std::string partFile(const std::string& path, int part) {
  return part == 0 ? path : path + ".part" + std::to_string(part);
}

void removeDatabase(const std::string& path) {
  for (int part = 0; part < kMaxParts; ++part)
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((partFile(path, part) + suffix).c_str());
}

int partsFor(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h & 1 ? kMaxParts : 1;
}

// One query on a second connection, as an audit would run it; -1 when there is no row.
int64_t queryInt(sqlite3* db, const char* sql, int64_t arg) {
  sqlite3_stmt* st = nullptr;
  int64_t v = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_int64(st, 1, arg);
    if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
  }
  sqlite3_finalize(st);
  return v;
}

void checkLedger(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  std::string sql =
      "WITH bal(uid, c, v) AS (SELECT uid, 'mint', mint FROM players"
      " UNION ALL SELECT uid, 'diamonds', diamonds FROM players UNION ALL SELECT uid, 'hearts', hearts FROM players";
  for (int prop = 21; prop <= 28; ++prop)
    sql += " UNION ALL SELECT uid, 'prop" + std::to_string(prop) + "', prop" + std::to_string(prop) + " FROM players";
  sql +=
      ") SELECT bal.uid, bal.c, bal.v, COALESCE((SELECT SUM(delta) FROM ledger l WHERE l.uid = bal.uid AND l.currency "
      "= bal.c), 0)"
      " FROM bal";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) std::abort();
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (sqlite3_column_int64(st, 2) != sqlite3_column_int64(st, 3)) {
      std::fprintf(stderr, "ledger of uid %lld %s sums to %lld, balance %lld\n", (long long)sqlite3_column_int64(st, 0),
                   reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), (long long)sqlite3_column_int64(st, 3),
                   (long long)sqlite3_column_int64(st, 2));
      std::abort();
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}

quillet::server::Params parseQuery(const std::string& query) {
  quillet::server::Params params;
  size_t at = 0;
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(at, end - at);
    const size_t eq = pair.find('=');
    if (!pair.empty()) params.emplace(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
    at = end + 1;
  }
  return params;
}

// "ok/SCORE" becomes SCORE and the four check values the client would send for this uid now.
void signRound(quillet::server::Params& params, const std::string& path, int parts) {
  auto info = params.find("scoreInfo");
  auto uid = params.find("uid");
  if (info == params.end() || uid == params.end() || info->second.rfind("ok/", 0) != 0) return;
  // Read without atoi, whose overflow is undefined; the server refuses anything this wide anyway.
  auto asInt = [](const char* text) {
    const long long v = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  const int score = asInt(info->second.c_str() + 3);
  const int player = asInt(uid->second.c_str());
  sqlite3* db = nullptr;
  if (player < 0) return;  // it names nobody: left as it is, for the server to refuse
  if (sqlite3_open_v2(partFile(path, player % parts).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return;
  const int64_t rounds = queryInt(db, "SELECT total_rounds FROM players WHERE uid = ?", player);
  sqlite3_close(db);
  static const quillet::server::ScoreKey key(quillet::server::kDefaultScoreKey);
  std::array<uint32_t, 4> checks{};
  if (rounds < 0 || !key.checks(player, static_cast<int>(rounds), score, checks)) return;
  std::string signedInfo = std::to_string(score);
  for (uint32_t v : checks) signedInfo += "/" + std::to_string(v);
  info->second = signedInfo;
}

// The uid a login reply names: the first field of its userInfo.
std::string replyUid(const std::string& reply) {
  const size_t at = reply.find("userInfo=");
  if (at == std::string::npos) return "";
  const size_t end = reply.find_first_not_of("0123456789", at + 9);
  return reply.substr(at + 9, end == std::string::npos ? std::string::npos : end - at - 9);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return -1;
  const std::string path = databasePath();
  const int parts = partsFor(data, size);
  removeDatabase(path);
  {
    static const quillet::server::Economy defaults = [] {
      quillet::server::Economy e;
      std::string error;
      if (!quillet::server::Economy::load("", "", e, &error)) std::abort();
      return e;
    }();
    quillet::server::Economy economy = defaults;
    std::string error;
    auto storage = quillet::server::openSqliteStorage(path, 2, &error, parts);
    if (!storage) std::abort();
    quillet::server::Game game(std::move(economy), std::move(storage), quillet::server::kDefaultScoreKey);
    game.seed(kStart);

    const std::string input(reinterpret_cast<const char*>(data), size);
    int64_t now = kStart;
    std::string me = "0";
    size_t at = 0;
    static const bool echo = std::getenv("QUILLET_FUZZ_ECHO") != nullptr;  // to follow an input by hand
    if (echo) std::fprintf(stderr, "a database in %d file%s\n", parts, parts > 1 ? "s" : "");
    for (size_t n = 0; n < kMaxRequests && at < input.size(); ++n) {
      size_t end = input.find('\n', at);
      if (end == std::string::npos) end = input.size();
      std::string line = input.substr(at, end - at);
      at = end + 1;
      if (!line.empty() && line[0] == '+') {
        const size_t space = line.find(' ');
        now += std::strtoll(line.c_str() + 1, nullptr, 10) % (400LL * 86400);
        line = space == std::string::npos ? "" : line.substr(space + 1);
      }
      const size_t q = line.find('?');
      quillet::server::Params params = parseQuery(q == std::string::npos ? "" : line.substr(q + 1));
      for (auto& [k, v] : params)
        if ((k == "uid" || k == "friendId" || k == "openid") && v == "me") v = me;
      signRound(params, path, parts);
      quillet::server::Request request;
      request.path = line.substr(0, q);
      request.params = &params;
      request.host = "127.0.0.1:1";
      request.now = now;
      const std::string reply = game.handle(request);
      if (request.path == "/logic/login.php" && !replyUid(reply).empty()) me = replyUid(reply);
      if (echo) std::fprintf(stderr, "%s\n  -> %s\n", line.c_str(), reply.substr(0, 160).c_str());
      if (reply.rfind("head=", 0) != 0 || reply.find("?result=") == std::string::npos) {
        std::fprintf(stderr, "not an envelope: %s\n", reply.substr(0, 200).c_str());
        std::abort();
      }
    }
  }
  // A player's ledger and balances live in his own part.
  for (int part = 0; part < parts; ++part) checkLedger(partFile(path, part));
  removeDatabase(path);
  return 0;
}

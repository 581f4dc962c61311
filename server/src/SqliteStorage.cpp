#include "SqliteLogVfs.h"
#include "Storage.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <unordered_map>

namespace quillet::server {
namespace {

struct SqliteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every player column, once: the schema, the SELECT list and the UPDATE are made from this.
struct IntColumn {
  const char* name;
  int64_t PlayerRecord::*member = nullptr;  // or else one of the eight of props or used
  std::array<int64_t, 8> PlayerRecord::*array = nullptr;
  int index = 0;
  IntColumn(const char* n, int64_t PlayerRecord::*m) : name(n), member(m) {}
  IntColumn(const char* n, std::array<int64_t, 8> PlayerRecord::*a, int i) : name(n), array(a), index(i) {}
  int64_t& ref(PlayerRecord& p) const { return member ? p.*member : (p.*array)[index]; }
  int64_t ref(const PlayerRecord& p) const { return member ? p.*member : (p.*array)[index]; }
};
struct TextColumn {
  const char* name;
  std::string PlayerRecord::*member;
};

const std::vector<IntColumn>& intColumns() {
  static const std::vector<IntColumn> cols = [] {
    std::vector<IntColumn> c = {
        {"is_bot", &PlayerRecord::isBot},
        {"sex", &PlayerRecord::sex},
        {"experience", &PlayerRecord::experience},
        {"total_score", &PlayerRecord::totalScore},
        {"vitality", &PlayerRecord::vitality},
        {"mint", &PlayerRecord::mint},
        {"diamonds", &PlayerRecord::diamonds},
        {"hearts", &PlayerRecord::hearts},
        {"heart_since", &PlayerRecord::heartSince},
        {"rounds_period", &PlayerRecord::roundsPeriod},
        {"total_rounds", &PlayerRecord::totalRounds},
        {"week_best_score", &PlayerRecord::weekBestScore},
        {"week_best_level", &PlayerRecord::weekBestLevel},
        {"best_score", &PlayerRecord::bestScore},
        {"best_level", &PlayerRecord::bestLevel},
        {"best_combo", &PlayerRecord::bestCombo},
        {"login_times", &PlayerRecord::loginTimes},
        {"login_days", &PlayerRecord::loginDays},
        {"last_login_day", &PlayerRecord::lastLoginDay},
        {"day", &PlayerRecord::day},
        {"week", &PlayerRecord::week},
        {"week_vigour", &PlayerRecord::weekVigour},
        {"week_recharge", &PlayerRecord::weekRecharge},
        {"frenzy_total", &PlayerRecord::frenzyTotal},
        {"props_used_total", &PlayerRecord::propsUsedTotal},
        {"special_total", &PlayerRecord::specialTotal},
        {"pet_attacks_total", &PlayerRecord::petAttacksTotal},
        {"hearts_spent_total", &PlayerRecord::heartsSpentTotal},
        {"bullet_grade", &PlayerRecord::bulletGrade},
        {"open_sites", &PlayerRecord::openSites},
        {"shared", &PlayerRecord::shared},
        {"day_best_score", &PlayerRecord::dayBestScore},
        {"day_max_frenzy", &PlayerRecord::dayMaxFrenzy},
        {"day_max_props", &PlayerRecord::dayMaxProps},
        {"day_max_special", &PlayerRecord::dayMaxSpecial},
        {"day_max_combo", &PlayerRecord::dayMaxCombo},
        {"round_open", &PlayerRecord::roundOpen},
        {"round_props", &PlayerRecord::roundProps},
        {"last_score", &PlayerRecord::lastScore},
        {"multiplier_open", &PlayerRecord::multiplierOpen},
        {"wheel_available", &PlayerRecord::wheelAvailable},
        {"wheel_free", &PlayerRecord::wheelFree},
        {"wheel_paid", &PlayerRecord::wheelPaid},
        {"wheel_spins", &PlayerRecord::wheelSpins},
        {"bot_pet", &PlayerRecord::botPet},
        {"bot_friend", &PlayerRecord::botFriend},
        {"created", &PlayerRecord::created},
    };
    static const char* const propNames[8] = {"prop21", "prop22", "prop23", "prop24",
                                             "prop25", "prop26", "prop27", "prop28"};
    static const char* const usedNames[8] = {"used21", "used22", "used23", "used24",
                                             "used25", "used26", "used27", "used28"};
    for (int i = 0; i < 8; ++i) {
      c.push_back({propNames[i], &PlayerRecord::props, i});
      c.push_back({usedNames[i], &PlayerRecord::used, i});
    }
    return c;
  }();
  return cols;
}

const std::vector<TextColumn>& textColumns() {
  static const std::vector<TextColumn> cols = {
      {"channel", &PlayerRecord::channel}, {"username", &PlayerRecord::username}, {"nickname", &PlayerRecord::nickname},
      {"img", &PlayerRecord::img},         {"city", &PlayerRecord::city},
  };
  return cols;
}

// One bit per column an update can change (the location counts once).
using PlayerColumns = std::bitset<128>;

std::string playerSelectList() {
  std::string s = "uid, lng, lat";
  for (const auto& c : textColumns()) s += std::string(", ") + c.name;
  for (const auto& c : intColumns()) s += std::string(", ") + c.name;
  return s;
}

std::string schemaSql() {
  std::string players =
      "CREATE TABLE IF NOT EXISTS players (uid INTEGER PRIMARY KEY AUTOINCREMENT, lng REAL NOT NULL DEFAULT 0, "
      "lat REAL NOT NULL DEFAULT 0";
  for (const auto& c : textColumns()) players += std::string(", ") + c.name + " TEXT NOT NULL DEFAULT ''";
  for (const auto& c : intColumns()) players += std::string(", ") + c.name + " INTEGER NOT NULL DEFAULT 0";
  players += ");";
  return players + R"SQL(
CREATE UNIQUE INDEX IF NOT EXISTS players_account ON players(channel, username);
CREATE UNIQUE INDEX IF NOT EXISTS players_nickname ON players(nickname) WHERE nickname <> '';
-- The rankings are ordered in memory (RankBoard): an index by score would cost every better
-- round more pages in the log.
DROP INDEX IF EXISTS players_week;
DROP INDEX IF EXISTS players_best;
DROP INDEX IF EXISTS players_city;
CREATE TABLE IF NOT EXISTS ledger (id INTEGER PRIMARY KEY, uid INTEGER NOT NULL, at INTEGER NOT NULL,
  request TEXT NOT NULL, currency TEXT NOT NULL, delta INTEGER NOT NULL, balance INTEGER NOT NULL);
-- The ledger is appended in time order and read only by audits; an index by player would cost
-- every change a page more in the log. An audit builds the index it needs.
DROP INDEX IF EXISTS ledger_uid;
CREATE TABLE IF NOT EXISTS pets (uid INTEGER NOT NULL, pet_id INTEGER NOT NULL, level INTEGER NOT NULL,
  site INTEGER NOT NULL, PRIMARY KEY(uid, pet_id));
CREATE TABLE IF NOT EXISTS mails (id INTEGER PRIMARY KEY AUTOINCREMENT, uid INTEGER NOT NULL, sender_id INTEGER NOT NULL,
  sender_text TEXT NOT NULL, type INTEGER NOT NULL, content TEXT NOT NULL, created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS mails_uid ON mails(uid);
CREATE TABLE IF NOT EXISTS claims (uid INTEGER NOT NULL, kind TEXT NOT NULL, key INTEGER NOT NULL, period INTEGER NOT NULL,
  PRIMARY KEY(uid, kind, key, period));
CREATE INDEX IF NOT EXISTS claims_period ON claims(uid, period);
CREATE TABLE IF NOT EXISTS orders (order_id TEXT PRIMARY KEY, uid INTEGER NOT NULL, product INTEGER NOT NULL,
  diamonds INTEGER NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS gifts (uid INTEGER NOT NULL, friend INTEGER NOT NULL, day INTEGER NOT NULL,
  PRIMARY KEY(uid, friend, day));
CREATE TABLE IF NOT EXISTS friends (uid INTEGER NOT NULL, friend INTEGER NOT NULL, PRIMARY KEY(uid, friend));
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
-- A database in several parts: which player holds each nickname and each order id (in the part
-- the name or id hashes to), and what a request left for another part (outbox) and what a part
-- took in already (inbox), so that a delivery counts once.
CREATE TABLE IF NOT EXISTS names (nickname TEXT PRIMARY KEY, uid INTEGER NOT NULL, settled INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS names_uid ON names(uid);
CREATE TABLE IF NOT EXISTS order_names (order_id TEXT PRIMARY KEY, uid INTEGER NOT NULL, product INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, part INTEGER NOT NULL, kind TEXT NOT NULL,
  uid INTEGER NOT NULL, other INTEGER NOT NULL, sender_text TEXT NOT NULL, type INTEGER NOT NULL, content TEXT NOT NULL,
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS inbox (source INTEGER NOT NULL, id INTEGER NOT NULL, PRIMARY KEY(source, id));
)SQL";
}

// What the rankings are ordered by, for every player, kept in memory. Indexes by score cost
// every round that beat a best two or three more pages in the log and their upkeep on the
// writer (a tenth and more of an endGame's time there), for lists that are read far less often
// than rounds end. The board holds what is committed: the writer puts a batch's rows in after
// its commit, a transaction of its own fills the board again from the table after its commit,
// and a list is read back from the caller's transaction and sorted by the scores it sees.
class RankBoard {
 public:
  struct Entry {
    bool named = false;  // only players with a nickname are ranked
    std::string city;
    int64_t best = 0, week = 0;
    bool operator==(const Entry&) const = default;
  };
  static Entry of(const PlayerRecord& p) { return {!p.nickname.empty(), p.city, p.bestScore, p.weekBestScore}; }

  void put(const std::vector<std::pair<int64_t, Entry>>& changes) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [uid, e] : changes) putLocked(uid, e);
  }
  void reset(const std::vector<std::pair<int64_t, Entry>>& all) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    best_.clear();
    week_.clear();
    cities_.clear();
    for (const auto& [uid, e] : all) putLocked(uid, e);
  }
  // The uids of the first limit players, best first and then by uid.
  std::vector<int64_t> top(RankOrder order, const std::string* city, int limit) const {
    std::vector<int64_t> out;
    if (limit <= 0) return out;
    std::lock_guard<std::mutex> lock(mutex_);
    const Ranked* ranked = nullptr;
    if (!city)
      ranked = order == RankOrder::BestScore ? &best_ : &week_;
    else if (order == RankOrder::WeekScore) {
      auto it = cities_.find(*city);
      if (it == cities_.end()) return out;
      ranked = &it->second;
    }
    if (ranked) {
      for (auto it = ranked->begin(); it != ranked->end() && out.size() < static_cast<size_t>(limit); ++it)
        out.push_back(it->second);
      return out;
    }
    // A city's all-time best: no list asks for it, so it is found by going through the best.
    for (auto it = best_.begin(); it != best_.end() && out.size() < static_cast<size_t>(limit); ++it)
      if (entries_.at(it->second).city == *city) out.push_back(it->second);
    return out;
  }

 private:
  using Ranked = std::set<std::pair<int64_t, int64_t>>;  // (-score, uid)
  void putLocked(int64_t uid, const Entry& e) {
    auto [it, fresh] = entries_.try_emplace(uid);
    Entry& old = it->second;
    if (!fresh && old == e) return;
    if (!fresh && old.named) {
      best_.erase({-old.best, uid});
      week_.erase({-old.week, uid});
      auto c = cities_.find(old.city);
      if (c != cities_.end() && c->second.erase({-old.week, uid}) && c->second.empty()) cities_.erase(c);
    }
    old = e;
    if (e.named) {
      best_.insert({-e.best, uid});
      week_.insert({-e.week, uid});
      cities_[e.city].insert({-e.week, uid});
    }
  }

  mutable std::mutex mutex_;
  std::unordered_map<int64_t, Entry> entries_;
  Ranked best_, week_;
  std::unordered_map<std::string, Ranked> cities_;
};

class Connection {
 public:
  explicit Connection(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        sqliteLogVfsName()) != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw SqliteError("cannot open database " + path + ": " + msg);
    }
    // A constructor that throws runs no destructor: the connection is closed here, or the file
    // would stay open (and, with the process's lock on it, held) for the rest of the process.
    try {
      setUp(path);
    } catch (...) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw;
    }
  }
  ~Connection() {
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    for (auto& [columns, stmt] : updates_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  RankBoard* rankBoard = nullptr;  // the storage's, shared by all its connections
  // In a database of several parts, the uids of this one's players are those that leave
  // partIndex when divided by partCount.
  int partIndex = 0, partCount = 1;

 private:
  void setUp(const std::string& path) {
    // Small pages for a new database: a request changes a few rows on different pages, and
    // every changed page goes to the log whole at each commit.
    exec("PRAGMA page_size=1024;");
    // The first statement that locks the file. Inside this process a lock is held for
    // microseconds, so a wait of a second that ends busy means another process has the database.
    sqlite3_busy_timeout(db_, 1000);
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL;", nullptr, nullptr, &err);
    std::string msg = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
      if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw SqliteError("database " + path + " is in use by another process (is another server running on it?)");
      throw SqliteError("cannot open database " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 10000);
    // In WAL mode NORMAL keeps every committed transaction across a crash of the process; only a
    // power cut can lose the last few, and the database stays consistent either way.
    exec("PRAGMA synchronous=NORMAL;");
    exec("PRAGMA foreign_keys=ON;");
    // A log file that grew in a burst is cut back to this size when it starts over; below it the
    // file is reused, which is much cheaper than growing it again. Twice the length at which the
    // log starts over (kRestartPages).
    exec("PRAGMA journal_size_limit=134217728;");
  }

 public:
  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : "unknown error";
      sqlite3_free(err);
      throw SqliteError(msg);
    }
  }
  // A statement without parameters or rows, from the cache (transaction control runs this way).
  void run(const std::string& sql) {
    bool cached = true;
    sqlite3_stmt* stmt = prepare(sql, &cached);
    const int rc = sqlite3_step(stmt);
    if (cached)
      sqlite3_reset(stmt);
    else
      sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw SqliteError(sqlite3_errmsg(db_));
  }

  // Statements live as long as the connection: each is compiled once and then only reset.
  // Updates name only the changed columns, so their texts vary; past a bound a new text is
  // compiled for one use (*cached = false, the caller finalizes it) rather than kept.
  sqlite3_stmt* prepare(const std::string& sql, bool* cached = nullptr) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) {
      sqlite3_reset(it->second);
      sqlite3_clear_bindings(it->second);
      if (cached) *cached = true;
      return it->second;
    }
    const bool keep = cache_.size() < kMaxCached;
    sqlite3_stmt* stmt = compile(sql, keep);
    if (keep) cache_.emplace(sql, stmt);
    if (cached) *cached = keep;
    return stmt;
  }
  // The same for the updates of a player's row, found by the set of columns they change
  // rather than by their text, which is written only for a set not seen before.
  template <class Text>
  sqlite3_stmt* prepareUpdate(const PlayerColumns& changed, Text text, bool* cached) {
    auto it = updates_.find(changed);
    if (it != updates_.end()) {
      *cached = true;
      return it->second;
    }
    if (updates_.size() >= kMaxCached) return prepare(text(), cached);
    sqlite3_stmt* stmt = compile(text(), true);
    updates_.emplace(changed, stmt);
    *cached = true;
    return stmt;
  }
  static constexpr size_t kMaxCached = 1024;
  sqlite3* db() { return db_; }

 private:
  // kept: compiled to live as long as the connection.
  sqlite3_stmt* compile(const std::string& sql, bool kept) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), kept ? SQLITE_PREPARE_PERSISTENT : 0, &stmt,
                           nullptr) != SQLITE_OK)
      throw SqliteError(sqlite3_errmsg(db_));
    return stmt;
  }
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
  std::unordered_map<PlayerColumns, sqlite3_stmt*> updates_;
};

// A bound statement: bind by position, step, read columns; always reset when done.
class Stmt {
 public:
  Stmt(Connection& c, const std::string& sql) : conn_(c), stmt_(c.prepare(sql, &cached_)) {}
  // A statement prepared elsewhere; one that is cached comes reset.
  Stmt(Connection& c, sqlite3_stmt* stmt, bool cached) : conn_(c), cached_(cached), stmt_(stmt) {}
  ~Stmt() {
    if (cached_)
      sqlite3_reset(stmt_);
    else
      sqlite3_finalize(stmt_);
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt& bind(int64_t v) {
    check(sqlite3_bind_int64(stmt_, ++index_, v));
    return *this;
  }
  Stmt& bind(int v) { return bind(static_cast<int64_t>(v)); }
  Stmt& bind(double v) {
    check(sqlite3_bind_double(stmt_, ++index_, v));
    return *this;
  }
  Stmt& bind(const std::string& v) {
    check(sqlite3_bind_text(stmt_, ++index_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqliteError(sqlite3_errmsg(conn_.db()));
  }
  void run() {
    while (step()) {
    }
  }
  int64_t i64(int col) { return sqlite3_column_int64(stmt_, col); }
  double dbl(int col) { return sqlite3_column_double(stmt_, col); }
  std::string text(int col) {
    const unsigned char* t = sqlite3_column_text(stmt_, col);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt_, col)) : std::string();
  }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) throw SqliteError(sqlite3_errmsg(conn_.db()));
  }
  Connection& conn_;
  bool cached_ = true;
  sqlite3_stmt* stmt_;
  int index_ = 0;
};

PlayerRecord readPlayer(Stmt& s) {
  PlayerRecord p;
  int col = 0;
  p.uid = s.i64(col++);
  p.lng = s.dbl(col++);
  p.lat = s.dbl(col++);
  for (const auto& c : textColumns()) p.*(c.member) = s.text(col++);
  for (const auto& c : intColumns()) c.ref(p) = s.i64(col++);
  return p;
}

// A ranking's order: best first, then by uid.
void sortRanked(std::vector<PlayerRecord>& list, RankOrder order) {
  auto score = [order](const PlayerRecord& p) { return order == RankOrder::WeekScore ? p.weekBestScore : p.bestScore; };
  std::sort(list.begin(), list.end(), [&](const PlayerRecord& a, const PlayerRecord& b) {
    return score(a) != score(b) ? score(a) > score(b) : a.uid < b.uid;
  });
}
void sortByUid(std::vector<PlayerRecord>& list) {
  std::sort(list.begin(), list.end(), [](const PlayerRecord& a, const PlayerRecord& b) { return a.uid < b.uid; });
}

std::string jsonList(const std::vector<int64_t>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
  return out + "]";
}

// The queries, on one connection, inside whatever transaction the caller holds.
class SqliteOps : public StorageTx {
 public:
  explicit SqliteOps(Connection* conn) : conn_(conn) {}
  // The shared write transaction is committed by the writer, never by the work it runs.
  void commit() override { throw std::logic_error("commit() inside Storage::write"); }

  std::optional<PlayerRecord> player(int64_t uid) override {
    static const std::string sql = "SELECT " + playerSelectList() + " FROM players WHERE uid = ?";
    Stmt s(*conn_, sql);
    s.bind(uid);
    if (!s.step()) return std::nullopt;
    return readPlayer(s);
  }
  std::optional<int64_t> findAccount(const std::string& channel, const std::string& username) override {
    Stmt s(*conn_, "SELECT uid FROM players WHERE channel = ? AND username = ?");
    s.bind(channel).bind(username);
    if (!s.step()) return std::nullopt;
    return s.i64(0);
  }
  std::vector<int64_t> findByUsername(const std::string& username) override {
    Stmt s(*conn_, "SELECT uid FROM players WHERE username = ? AND is_bot = 0");
    s.bind(username);
    std::vector<int64_t> out;
    while (s.step()) out.push_back(s.i64(0));
    return out;
  }
  int64_t insertPlayer(const PlayerRecord& p) override {
    if (conn_->partCount > 1) {
      // The next uid of this part: the part's uids are the largest one's steps of partCount on.
      const int64_t first = conn_->partIndex == 0 ? conn_->partCount : conn_->partIndex;
      Stmt s(*conn_,
             "INSERT INTO players (uid, channel, username) VALUES ((SELECT COALESCE(MAX(uid), ?) + ? FROM players), ?, "
             "?)");
      s.bind(first - conn_->partCount)
          .bind(static_cast<int64_t>(conn_->partCount))
          .bind(p.channel)
          .bind(p.username)
          .run();
    } else {
      Stmt s(*conn_, "INSERT INTO players (channel, username) VALUES (?, ?)");
      s.bind(p.channel).bind(p.username).run();
    }
    PlayerRecord copy = p;
    copy.uid = sqlite3_last_insert_rowid(conn_->db());
    updatePlayer(copy);
    return copy.uid;
  }
  void updatePlayer(const PlayerRecord& p) override {
    static const std::string sql = [] {
      std::string q = "UPDATE players SET lng = ?, lat = ?";
      for (const auto& c : textColumns()) q += std::string(", ") + c.name + " = ?";
      for (const auto& c : intColumns()) q += std::string(", ") + c.name + " = ?";
      return q + " WHERE uid = ?";
    }();
    Stmt s(*conn_, sql);
    s.bind(p.lng).bind(p.lat);
    for (const auto& c : textColumns()) s.bind(p.*(c.member));
    for (const auto& c : intColumns()) s.bind(c.ref(p));
    s.bind(p.uid).run();
  }
  void updatePlayer(const PlayerRecord& p, const PlayerRecord& before) override {
    // The changed columns: the location (lng and lat together), then the texts, then the
    // integers. Each set of them has its statement, compiled the first time it is seen.
    const auto& texts = textColumns();
    const auto& ints = intColumns();
    PlayerColumns changed;
    if (1 + texts.size() + ints.size() > changed.size())
      throw std::logic_error("more player columns than PlayerColumns holds");
    size_t bit = 0;
    changed[bit++] = p.lng != before.lng || p.lat != before.lat;
    for (const auto& c : texts) changed[bit++] = p.*(c.member) != before.*(c.member);
    for (const auto& c : ints) changed[bit++] = c.ref(p) != c.ref(before);
    if (changed.none()) return;
    bool cached = true;
    sqlite3_stmt* stmt = conn_->prepareUpdate(
        changed,
        [&] {
          std::string sql = "UPDATE players SET ";
          const char* sep = "";
          size_t b = 0;
          auto column = [&](const char* name) {
            sql += sep;
            sql += name;
            sql += " = ?";
            sep = ", ";
          };
          if (changed[b++]) column("lng"), column("lat");
          for (const auto& c : texts)
            if (changed[b++]) column(c.name);
          for (const auto& c : ints)
            if (changed[b++]) column(c.name);
          return sql + " WHERE uid = ?";
        },
        &cached);
    Stmt s(*conn_, stmt, cached);
    bit = 0;
    if (changed[bit++]) s.bind(p.lng).bind(p.lat);
    for (const auto& c : texts)
      if (changed[bit++]) s.bind(p.*(c.member));
    for (const auto& c : ints)
      if (changed[bit++]) s.bind(c.ref(p));
    s.bind(p.uid).run();
  }
  bool nicknameTaken(const std::string& nickname, int64_t exceptUid) override {
    Stmt s(*conn_, "SELECT 1 FROM players WHERE nickname = ? AND uid <> ?");
    s.bind(nickname).bind(exceptUid);
    return s.step();
  }
  std::vector<PlayerRecord> ranking(RankOrder order, const std::string* city, int limit) override {
    std::vector<PlayerRecord> list = players(conn_->rankBoard->top(order, city, limit));
    // The rows as this transaction sees them: one may have changed since the board was read.
    std::erase_if(list, [&](const PlayerRecord& p) { return p.nickname.empty() || (city && p.city != *city); });
    sortRanked(list, order);
    return list;
  }
  // Every player's ranking entry as this connection sees the table.
  std::vector<std::pair<int64_t, RankBoard::Entry>> rankEntries() {
    Stmt s(*conn_, "SELECT uid, nickname <> '', city, best_score, week_best_score FROM players");
    std::vector<std::pair<int64_t, RankBoard::Entry>> all;
    while (s.step()) all.push_back({s.i64(0), {s.i64(1) != 0, s.text(2), s.i64(3), s.i64(4)}});
    return all;
  }
  std::vector<PlayerRecord> players(const std::vector<int64_t>& uids) override {
    // The list travels as one bound JSON array, so a list of any length is a single statement.
    static const std::string sql =
        "SELECT " + playerSelectList() + " FROM players WHERE uid IN (SELECT value FROM json_each(?)) ORDER BY uid";
    Stmt s(*conn_, sql);
    s.bind(jsonList(uids));
    std::vector<PlayerRecord> out;
    while (s.step()) out.push_back(readPlayer(s));
    return out;
  }
  std::vector<PlayerRecord> bots() override {
    static const std::string sql = "SELECT " + playerSelectList() + " FROM players WHERE is_bot = 1 ORDER BY uid";
    Stmt s(*conn_, sql);
    std::vector<PlayerRecord> out;
    while (s.step()) out.push_back(readPlayer(s));
    return out;
  }
  void addLedger(const LedgerRow& r) override {
    Stmt s(*conn_, "INSERT INTO ledger (uid, at, request, currency, delta, balance) VALUES (?, ?, ?, ?, ?, ?)");
    s.bind(r.uid).bind(r.at).bind(r.request).bind(r.currency).bind(r.delta).bind(r.balance).run();
  }
  std::vector<PetRecord> pets(int64_t uid) override {
    Stmt s(*conn_, "SELECT pet_id, level, site FROM pets WHERE uid = ? ORDER BY pet_id");
    s.bind(uid);
    std::vector<PetRecord> out;
    while (s.step())
      out.push_back({static_cast<int>(s.i64(0)), static_cast<int>(s.i64(1)), static_cast<int>(s.i64(2))});
    return out;
  }
  std::map<int64_t, std::vector<PetRecord>> petsOf(const std::vector<int64_t>& uids) override {
    Stmt s(
        *conn_,
        "SELECT uid, pet_id, level, site FROM pets WHERE uid IN (SELECT value FROM json_each(?)) ORDER BY uid, pet_id");
    s.bind(jsonList(uids));
    std::map<int64_t, std::vector<PetRecord>> out;
    while (s.step())
      out[s.i64(0)].push_back({static_cast<int>(s.i64(1)), static_cast<int>(s.i64(2)), static_cast<int>(s.i64(3))});
    return out;
  }
  void savePet(int64_t uid, const PetRecord& pet) override {
    Stmt s(*conn_,
           "INSERT INTO pets (uid, pet_id, level, site) VALUES (?, ?, ?, ?) "
           "ON CONFLICT(uid, pet_id) DO UPDATE SET level = excluded.level, site = excluded.site");
    s.bind(uid).bind(pet.petId).bind(pet.level).bind(pet.site).run();
  }
  std::vector<MailRecord> mails(int64_t uid) override {
    Stmt s(*conn_,
           "SELECT id, uid, sender_id, sender_text, type, content, created FROM mails WHERE uid = ? ORDER BY id");
    s.bind(uid);
    std::vector<MailRecord> out;
    while (s.step())
      out.push_back({s.i64(0), s.i64(1), s.i64(2), s.text(3), static_cast<int>(s.i64(4)), s.text(5), s.i64(6)});
    return out;
  }
  int64_t unreadMails(int64_t uid) override {
    Stmt s(*conn_, "SELECT COUNT(*) FROM mails WHERE uid = ? AND NOT (type IN (-2, -3) AND content = '0')");
    s.bind(uid);
    return s.step() ? s.i64(0) : 0;
  }
  int64_t insertMail(const MailRecord& m) override {
    Stmt s(*conn_, "INSERT INTO mails (uid, sender_id, sender_text, type, content, created) VALUES (?, ?, ?, ?, ?, ?)");
    s.bind(m.uid).bind(m.senderId).bind(m.senderText).bind(m.type).bind(m.content).bind(m.created).run();
    return sqlite3_last_insert_rowid(conn_->db());
  }
  void updateMail(const MailRecord& m) override {
    Stmt s(*conn_, "UPDATE mails SET sender_text = ?, type = ?, content = ? WHERE id = ?");
    s.bind(m.senderText).bind(m.type).bind(m.content).bind(m.id).run();
  }
  void deleteMail(int64_t id) override {
    Stmt s(*conn_, "DELETE FROM mails WHERE id = ?");
    s.bind(id).run();
  }
  bool claimed(int64_t uid, const std::string& kind, int64_t key, int64_t period) override {
    Stmt s(*conn_, "SELECT 1 FROM claims WHERE uid = ? AND kind = ? AND key = ? AND period = ?");
    s.bind(uid).bind(kind).bind(key).bind(period);
    return s.step();
  }
  void addClaim(int64_t uid, const std::string& kind, int64_t key, int64_t period) override {
    Stmt s(*conn_, "INSERT INTO claims (uid, kind, key, period) VALUES (?, ?, ?, ?)");
    s.bind(uid).bind(kind).bind(key).bind(period).run();
  }
  std::vector<ClaimRecord> claims(int64_t uid, int64_t day, int64_t week) override {
    Stmt s(*conn_, "SELECT kind, key, period FROM claims WHERE uid = ? AND period IN (0, ?, ?)");
    s.bind(uid).bind(day).bind(week);
    std::vector<ClaimRecord> out;
    while (s.step()) out.push_back({s.text(0), s.i64(1), s.i64(2)});
    return out;
  }
  std::optional<OrderRecord> order(const std::string& orderId) override {
    Stmt s(*conn_, "SELECT order_id, uid, product, diamonds, at FROM orders WHERE order_id = ?");
    s.bind(orderId);
    if (!s.step()) return std::nullopt;
    return OrderRecord{s.text(0), s.i64(1), static_cast<int>(s.i64(2)), s.i64(3), s.i64(4)};
  }
  void insertOrder(const OrderRecord& o) override {
    Stmt s(*conn_, "INSERT INTO orders (order_id, uid, product, diamonds, at) VALUES (?, ?, ?, ?, ?)");
    s.bind(o.orderId).bind(o.uid).bind(o.product).bind(o.diamonds).bind(o.at).run();
  }
  bool giftSent(int64_t uid, int64_t friendUid, int64_t day) override {
    Stmt s(*conn_, "SELECT 1 FROM gifts WHERE uid = ? AND friend = ? AND day = ?");
    s.bind(uid).bind(friendUid).bind(day);
    return s.step();
  }
  void addGift(int64_t uid, int64_t friendUid, int64_t day) override {
    Stmt s(*conn_, "INSERT INTO gifts (uid, friend, day) VALUES (?, ?, ?)");
    s.bind(uid).bind(friendUid).bind(day).run();
  }
  std::vector<int64_t> giftsSentOn(int64_t uid, int64_t day) override {
    Stmt s(*conn_, "SELECT friend FROM gifts WHERE uid = ? AND day = ? ORDER BY friend");
    s.bind(uid).bind(day);
    std::vector<int64_t> out;
    while (s.step()) out.push_back(s.i64(0));
    return out;
  }
  std::vector<int64_t> friends(int64_t uid) override {
    Stmt s(*conn_, "SELECT friend FROM friends WHERE uid = ? ORDER BY friend");
    s.bind(uid);
    std::vector<int64_t> out;
    while (s.step()) out.push_back(s.i64(0));
    return out;
  }
  void addFriend(int64_t uid, int64_t friendUid) override {
    Stmt s(*conn_, "INSERT OR IGNORE INTO friends (uid, friend) VALUES (?, ?)");
    s.bind(uid).bind(friendUid).run();
  }
  std::optional<std::string> meta(const std::string& key) override {
    Stmt s(*conn_, "SELECT value FROM meta WHERE key = ?");
    s.bind(key);
    if (!s.step()) return std::nullopt;
    return s.text(0);
  }
  void setMeta(const std::string& key, const std::string& value) override {
    Stmt s(*conn_, "INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    s.bind(key).bind(value).run();
  }

  Connection& connection() { return *conn_; }

 protected:
  Connection* conn_;
};

// What a player's data is made of, for telling which part of it changed.
enum class Part : unsigned { Row, Pets, Claims, Mails };
constexpr size_t kParts = 4;

// When players' data last changed, for the drafts (see DraftTx). The writer numbers every job
// it runs, from 1, in the order it runs them; a mark is the number of the job that last changed
// a part of a player's data, by slots of players (two players may share a slot, which at worst
// sends a draft back to the writer). Only the writer sets them and only the writer's check
// relies on them; drafts read them only to skip cached pieces that are already out of date.
struct Versions {
  static constexpr size_t kSlots = size_t{1} << 16;
  static size_t slot(int64_t uid) { return static_cast<uint64_t>(uid) & (kSlots - 1); }

  Versions() {
    for (auto& part : changedAt) {
      part.reset(new std::atomic<uint64_t>[kSlots]);
      for (size_t i = 0; i < kSlots; ++i) part[i].store(0, std::memory_order_relaxed);
    }
  }
  // On the writer: the job under way changed this part of uid's data.
  void mark(int64_t uid, Part part) {
    changedAt[static_cast<size_t>(part)][slot(uid)].store(underWay, std::memory_order_relaxed);
  }
  // The last job that may have changed this part of uid's data.
  uint64_t lastChange(int64_t uid, Part part) const {
    uint64_t last = std::max(changedAt[static_cast<size_t>(part)][slot(uid)].load(std::memory_order_relaxed),
                             everythingChangedAt.load(std::memory_order_relaxed));
    if (part == Part::Mails) last = std::max(last, mailsChangedAt.load(std::memory_order_relaxed));
    return last;
  }

  std::array<std::unique_ptr<std::atomic<uint64_t>[]>, kParts> changedAt;
  std::atomic<uint64_t> mailsChangedAt{0};       // a mail changed whose player is not known
  std::atomic<uint64_t> everythingChangedAt{0};  // another connection committed
  // The last job of the last committed transaction: every job up to it is committed or undone.
  std::atomic<uint64_t> committed{0};
  uint64_t underWay = 0;  // the writer's own: the job it runs now
  uint64_t next = 1;      // the writer's own: the number the next job gets
};

// What drafts read without opening a snapshot: players' rows, pets, claims and unread counts,
// and the uids of accounts. Each piece is kept with the number of a committed job and holds
// every change up to it; the writer's check on applying a draft decides whether it still holds,
// so a piece here may be old but is never wrong for its number.
class DraftCache {
 public:
  template <class T>
  struct Piece {
    bool has = false;
    uint64_t seq = 0;
    T value{};
  };
  struct Claims {
    int64_t day = 0, week = 0;
    std::vector<ClaimRecord> list;
  };
  struct Entry {
    Piece<std::optional<PlayerRecord>> row;
    Piece<std::vector<PetRecord>> pets;
    Piece<Claims> claims;
    Piece<int64_t> unread;
  };

  // The piece when it is there and no older than notBefore.
  template <class T>
  bool get(int64_t uid, Piece<T> Entry::*which, uint64_t notBefore, T& out, uint64_t& seq) {
    Shard& shard = shardOf(uid);
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto it = shard.entries.find(uid);
    if (it == shard.entries.end()) return false;
    const Piece<T>& piece = it->second.*which;
    if (!piece.has || piece.seq < notBefore) return false;
    out = piece.value;
    seq = piece.seq;
    return true;
  }
  // Keeps the piece unless a newer one is there.
  template <class T>
  void put(int64_t uid, Piece<T> Entry::*which, const T& value, uint64_t seq) {
    Shard& shard = shardOf(uid);
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto it = shard.entries.find(uid);
    if (it == shard.entries.end()) {
      if (shard.entries.size() >= kMaxPerShard) shard.entries.clear();  // bounded, and refilled by use
      it = shard.entries.emplace(uid, Entry{}).first;
    }
    Piece<T>& piece = it->second.*which;
    if (piece.has && piece.seq >= seq) return;
    piece.has = true;
    piece.seq = seq;
    piece.value = value;
  }
  template <class T>
  void drop(int64_t uid, Piece<T> Entry::*which) {
    Shard& shard = shardOf(uid);
    std::lock_guard<std::mutex> lock(shard.mutex);
    if (auto it = shard.entries.find(uid); it != shard.entries.end()) (it->second.*which).has = false;
  }
  // An account's uid never changes once it is made.
  std::optional<int64_t> account(const std::string& channel, const std::string& username) {
    const std::string key = accountKey(channel, username);
    Shard& shard = shardOf(static_cast<int64_t>(std::hash<std::string>{}(key)));
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto it = shard.accounts.find(key);
    if (it == shard.accounts.end()) return std::nullopt;
    return it->second;
  }
  void putAccount(const std::string& channel, const std::string& username, int64_t uid) {
    std::string key = accountKey(channel, username);
    Shard& shard = shardOf(static_cast<int64_t>(std::hash<std::string>{}(key)));
    std::lock_guard<std::mutex> lock(shard.mutex);
    if (shard.accounts.size() >= kMaxPerShard) shard.accounts.clear();
    shard.accounts.emplace(std::move(key), uid);
  }

 private:
  static constexpr size_t kShards = 64, kMaxPerShard = 100000 / kShards;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<int64_t, Entry> entries;
    std::unordered_map<std::string, int64_t> accounts;
  };
  Shard& shardOf(int64_t key) { return shards_[static_cast<uint64_t>(key) % kShards]; }
  static std::string accountKey(const std::string& channel, const std::string& username) {
    return std::to_string(channel.size()) + ":" + channel + username;
  }
  std::array<Shard, kShards> shards_;
};

// What the writer has read lately: the rows a request reads first and the pieces its reply
// shows. Only the writer's connection writes them, so they stay true until another connection
// commits (PRAGMA data_version tells, checked at each batch) or a request's writes are rolled
// back (its players are forgotten).
struct WriterCache {
  struct Claims {
    int64_t day = 0, week = 0;
    std::vector<ClaimRecord> list;
  };
  std::unordered_map<int64_t, PlayerRecord> players;
  std::unordered_map<int64_t, std::vector<PetRecord>> pets;
  std::unordered_map<int64_t, Claims> claims;
  std::unordered_map<int64_t, int64_t> unread;
  std::vector<int64_t> touched;  // players written by the request under way
  bool mailsTouched = false;     // a mail changed whose player is not known here
  // The ranking entries of the rows the batch wrote, for the board once it is committed; those
  // from rankStart on are the request's under way. Not emptied by clear(), which a request may
  // call midway: only the batch's end takes them, its commit or undoBatch().
  std::vector<std::pair<int64_t, RankBoard::Entry>> ranks;
  size_t rankStart = 0;
  int64_t dataVersion = -1;
  static constexpr size_t kMaxPlayers = 100000;

  Versions versions;

  void forget(int64_t uid) {
    players.erase(uid);
    pets.erase(uid);
    claims.erase(uid);
    unread.erase(uid);
  }
  void clear() {
    players.clear();
    pets.clear();
    claims.clear();
    unread.clear();
  }
  void beginRequest() {
    touched.clear();
    rankStart = ranks.size();
    mailsTouched = false;
    if (players.size() > kMaxPlayers) clear();
  }
  // Nothing of the batch was committed.
  void undoBatch() {
    clear();
    ranks.clear();
  }
  void requestFailed() {
    ranks.resize(rankStart);
    for (int64_t uid : touched) forget(uid);
    if (mailsTouched) unread.clear();
  }
};

class CachedOps : public SqliteOps {
 public:
  CachedOps(Connection* conn, WriterCache& cache) : SqliteOps(conn), cache_(cache) {}

  std::optional<PlayerRecord> player(int64_t uid) override {
    if (auto it = cache_.players.find(uid); it != cache_.players.end()) return it->second;
    auto p = SqliteOps::player(uid);
    if (p) cache_.players[uid] = *p;
    return p;
  }
  int64_t insertPlayer(const PlayerRecord& p) override {
    const int64_t uid = SqliteOps::insertPlayer(p);
    touch(uid, Part::Row);
    cache_.forget(uid);
    cache_.ranks.push_back({uid, RankBoard::of(p)});
    return uid;
  }
  void updatePlayer(const PlayerRecord& p) override {
    touch(p.uid, Part::Row);
    cache_.players.erase(p.uid);
    SqliteOps::updatePlayer(p);
    cache_.ranks.push_back({p.uid, RankBoard::of(p)});
  }
  void updatePlayer(const PlayerRecord& p, const PlayerRecord& before) override {
    touch(p.uid, Part::Row);
    SqliteOps::updatePlayer(p, before);
    cache_.players[p.uid] = p;  // the row as it now is: the unchanged columns equal before's
    if (auto entry = RankBoard::of(p); entry != RankBoard::of(before))
      cache_.ranks.push_back({p.uid, std::move(entry)});
  }
  std::vector<PetRecord> pets(int64_t uid) override {
    if (auto it = cache_.pets.find(uid); it != cache_.pets.end()) return it->second;
    return cache_.pets[uid] = SqliteOps::pets(uid);
  }
  void savePet(int64_t uid, const PetRecord& pet) override {
    touch(uid, Part::Pets);
    cache_.pets.erase(uid);
    SqliteOps::savePet(uid, pet);
  }
  std::vector<ClaimRecord> claims(int64_t uid, int64_t day, int64_t week) override {
    if (auto it = cache_.claims.find(uid);
        it != cache_.claims.end() && it->second.day == day && it->second.week == week)
      return it->second.list;
    auto list = SqliteOps::claims(uid, day, week);
    cache_.claims[uid] = {day, week, list};
    return list;
  }
  void addClaim(int64_t uid, const std::string& kind, int64_t key, int64_t period) override {
    touch(uid, Part::Claims);
    cache_.claims.erase(uid);
    SqliteOps::addClaim(uid, kind, key, period);
  }
  int64_t unreadMails(int64_t uid) override {
    if (auto it = cache_.unread.find(uid); it != cache_.unread.end()) return it->second;
    return cache_.unread[uid] = SqliteOps::unreadMails(uid);
  }
  int64_t insertMail(const MailRecord& m) override {
    touch(m.uid, Part::Mails);
    cache_.unread.erase(m.uid);
    return SqliteOps::insertMail(m);
  }
  void updateMail(const MailRecord& m) override {
    mailChanged();
    SqliteOps::updateMail(m);
  }
  void deleteMail(int64_t id) override {
    mailChanged();
    SqliteOps::deleteMail(id);
  }

 private:
  // Remembered so that a rolled-back request takes everything of its players with it, and so
  // that a draft that read them before this change is not applied.
  void touch(int64_t uid, Part part) {
    cache_.touched.push_back(uid);
    cache_.versions.mark(uid, part);
  }
  void mailChanged() {
    cache_.mailsTouched = true;
    cache_.unread.clear();
    cache_.versions.mailsChangedAt.store(cache_.versions.underWay, std::memory_order_relaxed);
  }
  WriterCache& cache_;
};

// Thrown inside a draft by anything it cannot defer or vouch for: the work then runs on the writer.
struct NeedsWriter {};

// A request's work run first in the caller's own thread, with its writes kept instead of made.
// It reads what DraftCache holds and opens a snapshot only for the rest. The one writer then only
// checks that nothing the draft read has changed since and makes the kept writes: the rules, the
// parsing and the reads are done by then, in parallel on the callers' threads. Anything else goes
// back to the writer, which runs the work again as if there had been no draft: a read of what
// the draft cannot vouch for, a write it cannot keep (one whose result the work uses, such as a
// new row's id), a read of what the draft itself wrote, a failure of the snapshot, or a change
// since it was read.
class DraftTx : public StorageTx {
 public:
  using OpenSnapshot = std::function<std::unique_ptr<StorageTx>()>;
  DraftTx(DraftCache& cache, const Versions& versions, OpenSnapshot open)
      : cache_(cache), versions_(versions), open_(std::move(open)) {
    // Pairs with the writer's commit: every mark of a job committed by now is seen below, so a
    // draft that only reads never takes a cached piece that a committed change made old.
    seen_ = versions_.committed.load(std::memory_order_acquire);
  }
  void commit() override { throw std::logic_error("commit() inside Storage::write"); }

  // Ends the snapshot, so that its connection is free while the writer applies.
  void endRead() { snapshot_.reset(); }
  bool empty() const { return writes_.empty(); }
  bool usedCache() const { return usedCache_; }
  // On the writer, in its transaction: true when nothing the draft read has changed since.
  bool current() const {
    for (const Read& r : reads_)
      if (versions_.lastChange(r.uid, r.part) > r.seq) return false;
    return true;
  }
  void apply(StorageTx& tx) const {
    for (const auto& w : writes_) w(tx);
  }
  // Once the writes are committed as job number seq: what they wrote is true as of it.
  void publish(uint64_t seq) {
    for (const auto& [uid, row] : rows_)
      cache_.put(uid, &DraftCache::Entry::row, std::optional<PlayerRecord>(row), seq);
    for (const auto& [uid, parts] : written_) {
      if (parts & bit(Part::Pets)) cache_.drop(uid, &DraftCache::Entry::pets);
      if (parts & bit(Part::Claims)) cache_.drop(uid, &DraftCache::Entry::claims);
    }
  }

  std::optional<PlayerRecord> player(int64_t uid) override {
    return cachedRead(uid, Part::Row, &DraftCache::Entry::row, [&](StorageTx& tx) { return tx.player(uid); });
  }
  // An account not found leads to a new one, which only the writer makes: a found uid is all
  // there is to know, and it needs no check.
  std::optional<int64_t> findAccount(const std::string& channel, const std::string& username) override {
    if (auto uid = cache_.account(channel, username)) return uid;
    auto uid = snapshot().findAccount(channel, username);
    if (uid) cache_.putAccount(channel, username, *uid);
    return uid;
  }
  std::vector<PetRecord> pets(int64_t uid) override {
    return cachedRead(uid, Part::Pets, &DraftCache::Entry::pets, [&](StorageTx& tx) { return tx.pets(uid); });
  }
  std::vector<ClaimRecord> claims(int64_t uid, int64_t day, int64_t week) override {
    return cachedRead(
               uid, Part::Claims, &DraftCache::Entry::claims,
               [&](StorageTx& tx) {
                 return DraftCache::Claims{day, week, tx.claims(uid, day, week)};
               },
               [&](const DraftCache::Claims& c) { return c.day == day && c.week == week; })
        .list;
  }
  bool claimed(int64_t uid, const std::string& kind, int64_t key, int64_t period) override {
    guard(uid, Part::Claims);
    return fromSnapshot(uid, Part::Claims, [&](StorageTx& tx) { return tx.claimed(uid, kind, key, period); });
  }
  std::vector<MailRecord> mails(int64_t uid) override {
    guard(uid, Part::Mails);
    return fromSnapshot(uid, Part::Mails, [&](StorageTx& tx) { return tx.mails(uid); });
  }
  int64_t unreadMails(int64_t uid) override {
    return cachedRead(uid, Part::Mails, &DraftCache::Entry::unread, [&](StorageTx& tx) { return tx.unreadMails(uid); });
  }

  void updatePlayer(const PlayerRecord& p) override {
    keepRow(p);
    writes_.push_back([p](StorageTx& tx) { tx.updatePlayer(p); });
  }
  void updatePlayer(const PlayerRecord& p, const PlayerRecord& before) override {
    keepRow(p);
    writes_.push_back([p, before](StorageTx& tx) { tx.updatePlayer(p, before); });
  }
  void addLedger(const LedgerRow& row) override {
    writes_.push_back([row](StorageTx& tx) { tx.addLedger(row); });
  }
  void savePet(int64_t uid, const PetRecord& pet) override {
    wrote(uid, Part::Pets);
    writes_.push_back([uid, pet](StorageTx& tx) { tx.savePet(uid, pet); });
  }
  void addClaim(int64_t uid, const std::string& kind, int64_t key, int64_t period) override {
    wrote(uid, Part::Claims);
    writes_.push_back([uid, kind, key, period](StorageTx& tx) { tx.addClaim(uid, kind, key, period); });
  }

  // The rest reads what players share (names, rankings, orders, gifts) or writes what the work
  // reads back: the writer's.
  std::vector<int64_t> findByUsername(const std::string&) override { throw NeedsWriter{}; }
  int64_t insertPlayer(const PlayerRecord&) override { throw NeedsWriter{}; }
  bool nicknameTaken(const std::string&, int64_t) override { throw NeedsWriter{}; }
  std::vector<PlayerRecord> ranking(RankOrder, const std::string*, int) override { throw NeedsWriter{}; }
  std::vector<PlayerRecord> players(const std::vector<int64_t>&) override { throw NeedsWriter{}; }
  std::vector<PlayerRecord> bots() override { throw NeedsWriter{}; }
  std::map<int64_t, std::vector<PetRecord>> petsOf(const std::vector<int64_t>&) override { throw NeedsWriter{}; }
  int64_t insertMail(const MailRecord&) override { throw NeedsWriter{}; }
  void updateMail(const MailRecord&) override { throw NeedsWriter{}; }
  void deleteMail(int64_t) override { throw NeedsWriter{}; }
  std::optional<OrderRecord> order(const std::string&) override { throw NeedsWriter{}; }
  void insertOrder(const OrderRecord&) override { throw NeedsWriter{}; }
  bool giftSent(int64_t, int64_t, int64_t) override { throw NeedsWriter{}; }
  void addGift(int64_t, int64_t, int64_t) override { throw NeedsWriter{}; }
  std::vector<int64_t> giftsSentOn(int64_t, int64_t) override { throw NeedsWriter{}; }
  std::vector<int64_t> friends(int64_t) override { throw NeedsWriter{}; }
  void addFriend(int64_t, int64_t) override { throw NeedsWriter{}; }
  std::optional<std::string> meta(const std::string&) override { throw NeedsWriter{}; }
  void setMeta(const std::string&, const std::string&) override { throw NeedsWriter{}; }

 private:
  struct Read {
    int64_t uid;
    Part part;
    uint64_t seq;  // what was read holds every change up to this job
  };
  static unsigned bit(Part part) { return 1u << static_cast<unsigned>(part); }

  // A piece from the cache when it is there, is not known to be out of date and suits the
  // caller; otherwise read off the snapshot and cached as true as of it.
  template <class T, class Load, class Suits>
  T cachedRead(int64_t uid, Part part, DraftCache::Piece<T> DraftCache::Entry::*which, Load load, Suits suits) {
    guard(uid, part);
    T value{};
    uint64_t seq = 0;
    if (cache_.get(uid, which, versions_.lastChange(uid, part), value, seq) && suits(value)) {
      reads_.push_back({uid, part, seq});
      usedCache_ = true;
      return value;
    }
    value = fromSnapshot(uid, part, load);
    if (worthKeeping(value)) cache_.put(uid, which, value, seen_);
    return value;
  }
  template <class Load>
  std::invoke_result_t<Load, StorageTx&> fromSnapshot(int64_t uid, Part part, Load load) {
    auto value = load(snapshot());
    reads_.push_back({uid, part, seen_});
    return value;
  }
  // Players that do not exist are not kept: anyone can ask for any uid.
  static bool worthKeeping(const std::optional<PlayerRecord>& row) { return row.has_value(); }
  template <class T>
  static bool worthKeeping(const T&) {
    return true;
  }
  template <class T, class Load>
  T cachedRead(int64_t uid, Part part, DraftCache::Piece<T> DraftCache::Entry::*which, Load load) {
    return cachedRead(uid, part, which, load, [](const T&) { return true; });
  }

  // The snapshot, opened at the first read that needs it. The last committed job is read
  // before the snapshot begins, so the snapshot holds at least every job up to it.
  StorageTx& snapshot() {
    if (!snapshot_) {
      seen_ = versions_.committed.load(std::memory_order_acquire);
      snapshot_ = open_();
    }
    return *snapshot_;
  }
  void guard(int64_t uid, Part part) const {
    for (const auto& [who, parts] : written_)
      if (who == uid && (parts & bit(part))) throw NeedsWriter{};  // nothing read holds it
  }
  void wrote(int64_t uid, Part part) {
    for (auto& [who, parts] : written_)
      if (who == uid) {
        parts |= bit(part);
        return;
      }
    written_.emplace_back(uid, bit(part));
  }
  void keepRow(const PlayerRecord& p) {
    wrote(p.uid, Part::Row);
    for (auto& [uid, row] : rows_)
      if (uid == p.uid) {
        row = p;
        return;
      }
    rows_.emplace_back(p.uid, p);
  }

  DraftCache& cache_;
  const Versions& versions_;
  OpenSnapshot open_;
  std::unique_ptr<StorageTx> snapshot_;
  uint64_t seen_ = 0;
  bool usedCache_ = false;
  std::vector<Read> reads_;
  std::vector<std::pair<int64_t, unsigned>> written_;
  std::vector<std::pair<int64_t, PlayerRecord>> rows_;  // each written row as it ends
  std::vector<std::function<void(StorageTx&)>> writes_;
};

class SqliteStorage;

// A transaction of its own on a pooled connection.
class SqliteTx : public SqliteOps {
 public:
  SqliteTx(SqliteStorage& owner, Connection* conn, bool write, std::unique_lock<std::mutex> writer);
  ~SqliteTx() override;
  void commit() override;

 private:
  SqliteStorage& owner_;
  bool write_;
  std::unique_lock<std::mutex> writer_;
  bool open_ = true;
};

class SqliteStorage : public Storage {
 public:
  SqliteStorage(const std::string& path, int connections, int partIndex = 0, int partCount = 1) {
    // Every connection to ":memory:" would be a database of its own, so it gets exactly one and
    // no writer or checkpointer of their own.
    memory_ = path == ":memory:" || path.empty();
    const int n = memory_ ? 1 : std::max(1, connections);
    for (int i = 0; i < n; ++i) all_.push_back(std::make_unique<Connection>(memory_ ? ":memory:" : path));
    all_.front()->exec(schemaSql());
    for (auto& c : all_) {
      c->rankBoard = &board_;
      c->partIndex = partIndex;
      c->partCount = partCount;
      free_.push_back(c.get());
    }
    board_.reset(SqliteOps(all_.front().get()).rankEntries());
    if (!memory_) {
      writerConn_ = std::make_unique<Connection>(path);
      writerConn_->rankBoard = &board_;
      writerConn_->partIndex = partIndex;
      writerConn_->partCount = partCount;
      // What the board was just filled from: only a commit by another connection changes it.
      boardDataVersion_ = currentDataVersion();
      checkpointConn_ = std::make_unique<Connection>(path);
      // Checkpoints run on a thread of their own: done by the committing writer (SQLite's
      // default) they hold up every queued write for the length of two fsyncs.
      for (auto& c : all_) watchLog(*c);
      watchLog(*writerConn_);
      writer_ = std::thread([this] { writerLoop(); });
      checkpointer_ = std::thread([this] { checkpointLoop(); });
      waker_ = std::thread([this] { wakerLoop(); });
    }
  }
  ~SqliteStorage() override {
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      stopping_ = true;
    }
    queued_.notify_all();
    if (writer_.joinable()) writer_.join();
    {
      std::lock_guard<std::mutex> lock(wakeMutex_);
      wakeStop_ = true;
    }
    wakeWanted_.notify_all();
    if (waker_.joinable()) waker_.join();
    {
      std::lock_guard<std::mutex> lock(checkpointMutex_);
      checkpointStop_ = true;
    }
    checkpointWanted_.notify_all();
    if (checkpointer_.joinable()) checkpointer_.join();
  }

  std::unique_ptr<StorageTx> begin(bool write) override {
    // Writers queue here rather than in SQLite's busy handler, which sleeps in steps of up to
    // 100 ms and turns a short wait into a long tail.
    std::unique_lock<std::mutex> writer;
    if (write) writer = std::unique_lock<std::mutex>(writeMutex_);
    Connection* c = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      available_.wait(lock, [&] { return !free_.empty(); });
      c = free_.back();
      free_.pop_back();
    }
    try {
      return std::make_unique<SqliteTx>(*this, c, write, std::move(writer));
    } catch (...) {
      release(c);
      throw;
    }
  }

  using Storage::write;
  void write(int, const std::function<void(StorageTx&)>& work, const std::function<void()>& meanwhile) override {
    if (memory_) {
      auto tx = begin(true);
      work(*tx);
      tx->commit();
      return;
    }
    // The draft first: most requests of a round need nothing else from the writer but its writes.
    std::optional<DraftTx> draft;
    try {
      draft.emplace(drafts_, cache_.versions, [this] { return begin(false); });
      work(*draft);
      draft->endRead();
      // A draft that only read off its snapshot saw the database as it was at one moment. One
      // that also took cached pieces goes to the writer even so: only the writer sees a change
      // that another connection made since.
      if (draft->empty() && !draft->usedCache()) return;
    } catch (const NeedsWriter&) {
      draft.reset();
    } catch (const SqliteError&) {
      draft.reset();  // the snapshot failed, not the work: the writer tries it on its own
    } catch (...) {
      // The work's own verdict, with nothing written. Reached on the snapshot alone, it is as
      // true as the writer's would have been; on cached pieces, only the writer can tell.
      if (!draft || !draft->usedCache()) throw;
      draft.reset();
    }
    Job job;
    job.work = &work;
    job.draft = draft ? &*draft : nullptr;
    bool sleeping = false;
    size_t ahead = 0;
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      if (stopping_) throw SqliteError("the database is closing");
      ahead = queue_.size();
      queue_.push_back(&job);
      queueLength_.store(queue_.size(), std::memory_order_release);
      sleeping = writerSleeping_;
    }
    if (sleeping) queued_.notify_one();
    if (draft && meanwhile) {
      try {
        meanwhile();
      } catch (...) {
        // The writer holds the job: this thread must wait for it whatever happened here.
      }
    }
    job.wait(ahead);
    if (job.error) std::rethrow_exception(job.error);
    if (job.applied) draft->publish(job.seq);
  }

  void release(Connection* c) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(c);
    }
    available_.notify_one();
  }

 private:
  struct Job {
    const std::function<void(StorageTx&)>* work = nullptr;
    const DraftTx* draft = nullptr;  // the work done ahead, when it could be
    std::exception_ptr error;
    // Set by the writer: the job's number when it last ran, and whether that run applied the draft.
    uint64_t seq = 0;
    bool applied = false;
    // On the writer, inside its transaction.
    void run(StorageTx& ops, Versions& versions) {
      seq = versions.underWay = versions.next++;
      applied = draft && draft->current();
      if (applied)
        draft->apply(ops);
      else
        (*work)(ops);
    }
    // A batch is done within tens of microseconds, less than it takes to put a thread to sleep
    // and wake it again, and the writer would pay for each wake-up before starting the next
    // batch. So the caller watches for a while first and only then sleeps; only a caller that is
    // asleep costs a system call, and the waker makes it (see wakerLoop).
    enum : int { kWatching, kAsleep, kDone };
    std::atomic<int> state{kWatching};
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool woken = false;  // under mutex: the sleeper may leave (and the job end) only after this

    // ahead: the jobs that were queued before this one.
    void wait(size_t ahead) {
      // Watching takes a core. It pays only while few callers wait: with half the cores' worth
      // waiting (watching or asleep) the machine is busy, and a core spent watching is taken
      // from the workers, the writer and whatever else runs, so then everyone sleeps. Behind a
      // queue of kSleepBehind or more the wait is a batch and more, long enough to sleep through.
      static const unsigned kMaxWatchers = std::max(1u, std::thread::hardware_concurrency() / 2);
      static std::atomic<unsigned> waiting{0};
      const unsigned others = waiting.fetch_add(1, std::memory_order_relaxed);
      struct Leave {
        ~Leave() { waiting.fetch_sub(1, std::memory_order_relaxed); }
      } leave;
      if (ahead < kSleepBehind && others < kMaxWatchers) {
        if (watch([&] { return state.load(std::memory_order_acquire) == kDone; })) return;
      }
      std::unique_lock<std::mutex> lock(mutex);
      int expected = kWatching;
      if (!state.compare_exchange_strong(expected, kAsleep, std::memory_order_acq_rel)) return;  // done meanwhile
      doneChanged.wait(lock, [&] { return woken; });
    }
    // True when the caller is asleep and must be roused; otherwise it has seen the job done
    // and may already be gone.
    bool finish() { return state.exchange(kDone, std::memory_order_acq_rel) == kAsleep; }
    void rouse() {
      // Notified under the lock: once it is released the caller may return and the job is gone.
      std::lock_guard<std::mutex> lock(mutex);
      woken = true;
      doneChanged.notify_one();
    }
  };

  // Rousing a sleeper is a system call in which the kernel also wakes the thread, a few
  // microseconds each; under heavy load a batch has several sleepers, and the writer would pay
  // for them all before its next batch. It hands them to this thread instead.
  void wakerLoop() {
    std::vector<Job*> rousing;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(wakeMutex_);
        wakerSleeping_ = true;
        wakeWanted_.wait(lock, [&] { return wakeStop_ || !toWake_.empty(); });
        wakerSleeping_ = false;
        if (toWake_.empty()) return;  // stopping, and nobody left asleep
        rousing.swap(toWake_);
      }
      for (Job* job : rousing) job->rouse();
      rousing.clear();
    }
  }
  void handOver(std::vector<Job*>& sleepers) {
    bool sleeping = false;
    {
      std::lock_guard<std::mutex> lock(wakeMutex_);
      toWake_.insert(toWake_.end(), sleepers.begin(), sleepers.end());
      sleeping = wakerSleeping_;
    }
    if (sleeping) wakeWanted_.notify_one();
    sleepers.clear();
  }
  // Polls ready() for at most kWatchTime; true when it turned true.
  template <class Ready>
  static bool watch(Ready ready) {
    const auto until = std::chrono::steady_clock::now() + kWatchTime;
    for (;;) {
      for (int i = 0; i < 64; ++i) {
        if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
      }
      if (std::chrono::steady_clock::now() >= until) return ready();
    }
  }
  static constexpr auto kWatchTime = std::chrono::microseconds(200);
  static constexpr size_t kSleepBehind = 3;
  static constexpr size_t kMaxBatch = 64;
  static constexpr int kCheckpointPages = 1000;
  // Every start of the log holds all requests up while the writer copies the last stretch
  // and syncs (8-13 ms here), so the log is long: 64 MiB of pages and headers. At a quarter of
  // that, the starts took 4 % of the time under a stream of endGames.
  static constexpr int kRestartPages = 65536;

  // The group commit: everything queued while the last batch ran goes into one transaction.
  void writerLoop() {
    std::vector<Job*> sleepers;
    for (;;) {
      std::vector<Job*> batch;
      // Requests come microseconds apart under load: the writer watches the queue for a while
      // before it sleeps, so that queueing one costs no wake-up.
      watch([&] { return queueLength_.load(std::memory_order_acquire) > 0; });
      {
        std::unique_lock<std::mutex> lock(queueMutex_);
        writerSleeping_ = true;
        queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        writerSleeping_ = false;
        if (queue_.empty()) return;  // stopping, and nothing left to do
        while (!queue_.empty() && batch.size() < kMaxBatch) {
          batch.push_back(queue_.front());
          queue_.pop_front();
        }
        queueLength_.store(queue_.size(), std::memory_order_release);
      }
      {
        std::lock_guard<std::mutex> lock(writeMutex_);
        if (!runBatch(batch))
          for (Job* job : batch) runAlone(*job);
      }
      for (Job* job : batch)
        if (job->finish()) sleepers.push_back(job);
      if (!sleepers.empty()) handOver(sleepers);
      restartLogIfLong();
    }
  }

  // The background checkpoints copy the log into the database while writes go on, but the log
  // only starts over when a write begins with every page of it copied, and under steady load
  // that never happens by itself: the file would grow without end. So once it is long, the
  // writer copies the little that is left itself, between two batches (the replies of the last
  // batch are already out), and the next batch writes the log from its start again.
  void restartLogIfLong() {
    if (logPages_.load(std::memory_order_relaxed) < kRestartPages) return;
    std::lock_guard<std::mutex> lock(writeMutex_);
    sqlite3_wal_checkpoint_v2(writerConn_->db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    logPages_ = 0;
  }

  // False when the batch as a whole failed and nothing of it was committed.
  bool runBatch(const std::vector<Job*>& batch) {
    // Nearly every request succeeds, so a batch first runs without a savepoint per request. When
    // one fails, the whole transaction is rolled back and the batch runs again with a savepoint
    // around each request, so that the failed one is undone alone.
    switch (runBatchOnce(batch, batch.size() > 1 ? Savepoints::OnlyOnFailure : Savepoints::Each)) {
      case Outcome::Committed: return true;
      case Outcome::Failed: return false;
      case Outcome::Retry: break;
    }
    return runBatchOnce(batch, Savepoints::Each) == Outcome::Committed;
  }

  enum class Savepoints { OnlyOnFailure, Each };
  enum class Outcome { Committed, Retry, Failed };

  Outcome runBatchOnce(const std::vector<Job*>& batch, Savepoints mode) {
    Connection& c = *writerConn_;
    CachedOps ops(&c, cache_);
    try {
      beginWriterTx(c);
      if (batch.size() == 1) {
        // Alone in its transaction: no savepoint needed, a failure rolls the whole back.
        Job& job = *batch.front();
        cache_.beginRequest();
        try {
          job.run(ops, cache_.versions);
          job.error = nullptr;
        } catch (...) {
          job.error = std::current_exception();
          cache_.requestFailed();
          if (!sqlite3_get_autocommit(c.db())) c.run("ROLLBACK");
          return Outcome::Committed;
        }
        commit(c);
        return Outcome::Committed;
      }
      const bool each = mode == Savepoints::Each;
      for (Job* job : batch) {
        if (each) c.run("SAVEPOINT request");
        cache_.beginRequest();
        try {
          job->run(ops, cache_.versions);
          if (each) c.run("RELEASE request");
          job->error = nullptr;
        } catch (...) {
          job->error = std::current_exception();
          cache_.requestFailed();
          // Some failures (a full disk, an I/O error) end the whole transaction in SQLite; then
          // the work before this one is gone too and every job runs again on its own.
          if (sqlite3_get_autocommit(c.db())) {
            cache_.undoBatch();
            return Outcome::Failed;
          }
          if (!each) {
            c.run("ROLLBACK");
            cache_.undoBatch();  // the requests before this one are undone too
            return Outcome::Retry;
          }
          c.run("ROLLBACK TO request");
          c.run("RELEASE request");
        }
      }
      commit(c);
      return Outcome::Committed;
    } catch (...) {
      cache_.undoBatch();
      if (!sqlite3_get_autocommit(c.db())) {
        try {
          c.run("ROLLBACK");
        } catch (...) {
        }
      }
      return Outcome::Failed;
    }
  }

  void runAlone(Job& job) {
    Connection& c = *writerConn_;
    CachedOps ops(&c, cache_);
    try {
      beginWriterTx(c);
      cache_.beginRequest();
      job.run(ops, cache_.versions);
      commit(c);
      job.error = nullptr;
    } catch (...) {
      job.error = std::current_exception();
      cache_.undoBatch();
      if (!sqlite3_get_autocommit(c.db())) {
        try {
          c.run("ROLLBACK");
        } catch (...) {
        }
      }
    }
  }

  void beginWriterTx(Connection& c) {
    c.run("BEGIN IMMEDIATE");
    checkDataVersion();
  }
  // Told only once committed: a draft that then sees the number reads a snapshot that holds the
  // transaction.
  void commit(Connection& c) {
    c.run("COMMIT");
    cache_.versions.committed.store(cache_.versions.underWay, std::memory_order_release);
    if (!cache_.ranks.empty()) board_.put(cache_.ranks);
    cache_.ranks.clear();
  }

  // Another connection (a pooled transaction) committed since the last batch: what the writer
  // remembers may be out of date, and so may any draft.
  int64_t currentDataVersion() {
    Stmt s(*writerConn_, "PRAGMA data_version");
    return s.step() ? s.i64(0) : -1;
  }
  void checkDataVersion() {
    const int64_t version = currentDataVersion();
    if (version != boardDataVersion_) {
      // A transaction of its own refilled the board itself, but the tests' own edits beside the
      // server reach it only here, inside the write lock.
      board_.reset(SqliteOps(writerConn_.get()).rankEntries());
      boardDataVersion_ = version;
    }
    if (version != cache_.dataVersion) {
      cache_.clear();
      cache_.dataVersion = version;
      // Newer than anything a draft has read: every job that ran so far has a smaller number.
      cache_.versions.everythingChangedAt.store(cache_.versions.next, std::memory_order_relaxed);
    }
  }

  void watchLog(Connection& c) {
    sqlite3_wal_hook(
        c.db(),
        [](void* self, sqlite3*, const char*, int pages) {
          auto* storage = static_cast<SqliteStorage*>(self);
          storage->logPages_.store(pages, std::memory_order_relaxed);
          // Once per kCheckpointPages new pages of log: each checkpoint syncs the database file
          // twice, and one per commit would keep the disk busy for little.
          int last = storage->checkpointedPages_.load(std::memory_order_relaxed);
          if (pages < last) last = 0;  // the log started over
          if (pages - last >= kCheckpointPages) {
            storage->checkpointedPages_.store(pages, std::memory_order_relaxed);
            storage->wantCheckpoint();
          }
          return SQLITE_OK;
        },
        this);
  }
  void wantCheckpoint() {
    {
      std::lock_guard<std::mutex> lock(checkpointMutex_);
      checkpointDue_ = true;
    }
    checkpointWanted_.notify_one();
  }
  void checkpointLoop() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(checkpointMutex_);
        checkpointWanted_.wait(lock, [&] { return checkpointStop_ || checkpointDue_; });
        if (checkpointStop_) return;
        checkpointDue_ = false;
      }
      // A passive checkpoint waits for nobody: readers and the writer go on meanwhile.
      if (sqlite3_wal_checkpoint_v2(checkpointConn_->db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) !=
          SQLITE_OK)
        continue;
      // SQLite syncs the database file only after a checkpoint that reached the end of the log,
      // which under steady writes only the writer's restart does; it would then flush every
      // page copied since the last restart (30–40 ms here, with every request waiting). Synced
      // here, off the writer, the restart has only the last few pages left to flush.
      sqlite3_file* file = nullptr;
      if (sqlite3_file_control(checkpointConn_->db(), "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
          file->pMethods)
        file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
    }
  }

  RankBoard board_;                // before the connections, which point to it
  int64_t boardDataVersion_ = -1;  // the writer connection's data_version the board is true as of
  std::atomic<int> logPages_{0};
  std::atomic<int> checkpointedPages_{0};  // the log's length when a checkpoint was last asked for
  bool memory_ = false;
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> free_;
  std::mutex mutex_;
  std::mutex writeMutex_;
  std::condition_variable available_;

  std::unique_ptr<Connection> writerConn_;
  WriterCache cache_;
  DraftCache drafts_;
  std::mutex queueMutex_;
  std::condition_variable queued_;
  std::deque<Job*> queue_;
  std::atomic<size_t> queueLength_{0};  // queue_.size(), for the writer's watch without the lock
  bool writerSleeping_ = false;
  std::mutex wakeMutex_;
  std::condition_variable wakeWanted_;
  std::vector<Job*> toWake_;  // under wakeMutex_: finished jobs whose callers sleep
  bool wakerSleeping_ = false, wakeStop_ = false;
  std::thread waker_;
  bool stopping_ = false;
  std::thread writer_;

  std::unique_ptr<Connection> checkpointConn_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWanted_;
  bool checkpointDue_ = false, checkpointStop_ = false;
  std::thread checkpointer_;
};

SqliteTx::SqliteTx(SqliteStorage& owner, Connection* conn, bool write, std::unique_lock<std::mutex> writer)
    : SqliteOps(conn), owner_(owner), write_(write), writer_(std::move(writer)) {
  conn_->run(write ? "BEGIN IMMEDIATE" : "BEGIN");
}

void SqliteTx::commit() {
  conn_->run("COMMIT");
  open_ = false;
  // What it changed is not told one row at a time: the board is filled again from the table
  // while the write lock is still held, so no other commit comes between. Such transactions are
  // the rare ones (the rivals' first seeding, an in-memory database's every request).
  if (write_) conn_->rankBoard->reset(rankEntries());
}

SqliteTx::~SqliteTx() {
  if (open_) {
    try {
      conn_->run("ROLLBACK");
    } catch (...) {
      // The transaction may already have been rolled back by SQLite itself (a failed COMMIT).
    }
  }
  owner_.release(conn_);
}

// ---------------------------------------------------------------------------------------------
// A database in parts: one SqliteStorage per file, each with its writer, and this in front.

constexpr int kMaxParts = 64;
std::string partPath(const std::string& path, int index) { return path + ".part" + std::to_string(index); }

// Where rows live on disk follows from it, so it must stay the same across builds and runs.
uint64_t stableHash(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char ch : text) {
    h ^= ch;
    h *= 1099511628211ull;
  }
  return h;
}

// The parts' own tables are read and written with plain statements on a real transaction; a
// draft cannot keep such a write, so the work goes to the writer.
Connection& connectionOf(StorageTx& tx) {
  if (auto* ops = dynamic_cast<SqliteOps*>(&tx)) return ops->connection();
  throw NeedsWriter{};
}

class PartedStorage;

// A transaction over all parts. In a request's run (Mode::Run) the player's part is the writer's
// transaction, and other parts are read in transactions of their own; a mail or a friend entry
// for a player elsewhere goes to the outbox, to be delivered after the commit. begin() gives the
// other modes: reads of every part (Read), or writes in each part touched, each committed on its
// own (Write: only the rivals' seeding and tools use it, and what they write can be written again).
class RoutingTx final : public StorageTx {
 public:
  enum class Mode { Run, Read, Write };
  RoutingTx(PartedStorage& owner, Mode mode, int home, StorageTx* local);
  void commit() override {
    if (mode_ == Mode::Run) throw std::logic_error("commit() inside Storage::write");
    // The first part last: it holds what tells that such a write was done (the seeding's mark),
    // so a stop midway leaves it to be done again.
    for (size_t i = opened_.size(); i-- > 0;)
      if (opened_[i]) opened_[i]->commit();
  }
  bool sentAway() const { return sentAway_; }

  std::optional<PlayerRecord> player(int64_t uid) override { return at(partOfUid(uid)).player(uid); }
  std::optional<int64_t> findAccount(const std::string& channel, const std::string& username) override;
  std::vector<int64_t> findByUsername(const std::string& username) override {
    std::vector<int64_t> out;
    for (int p = 0; p < count(); ++p)
      for (int64_t uid : at(p).findByUsername(username)) out.push_back(uid);
    std::sort(out.begin(), out.end());
    return out;
  }
  int64_t insertPlayer(const PlayerRecord& p) override;
  void updatePlayer(const PlayerRecord& p) override { forWrite(partOfUid(p.uid)).updatePlayer(p); }
  void updatePlayer(const PlayerRecord& p, const PlayerRecord& before) override {
    forWrite(partOfUid(p.uid)).updatePlayer(p, before);
  }
  bool nicknameTaken(const std::string& nickname, int64_t exceptUid) override;
  std::vector<PlayerRecord> ranking(RankOrder order, const std::string* city, int limit) override {
    std::vector<PlayerRecord> list;
    for (int p = 0; p < count(); ++p)
      for (auto& r : at(p).ranking(order, city, limit)) list.push_back(std::move(r));
    sortRanked(list, order);
    if (list.size() > static_cast<size_t>(std::max(limit, 0))) list.resize(static_cast<size_t>(std::max(limit, 0)));
    return list;
  }
  std::vector<PlayerRecord> players(const std::vector<int64_t>& uids) override {
    std::vector<PlayerRecord> out;
    for (const auto& [part, some] : byPart(uids))
      for (auto& r : at(part).players(some)) out.push_back(std::move(r));
    sortByUid(out);
    return out;
  }
  std::vector<PlayerRecord> bots() override {
    std::vector<PlayerRecord> out;
    for (int p = 0; p < count(); ++p)
      for (auto& r : at(p).bots()) out.push_back(std::move(r));
    sortByUid(out);
    return out;
  }
  void addLedger(const LedgerRow& row) override { forWrite(partOfUid(row.uid)).addLedger(row); }
  std::vector<PetRecord> pets(int64_t uid) override { return at(partOfUid(uid)).pets(uid); }
  std::map<int64_t, std::vector<PetRecord>> petsOf(const std::vector<int64_t>& uids) override {
    std::map<int64_t, std::vector<PetRecord>> out;
    for (const auto& [part, some] : byPart(uids))
      for (auto& [uid, list] : at(part).petsOf(some)) out[uid] = std::move(list);
    return out;
  }
  void savePet(int64_t uid, const PetRecord& pet) override { forWrite(partOfUid(uid)).savePet(uid, pet); }
  std::vector<MailRecord> mails(int64_t uid) override { return at(partOfUid(uid)).mails(uid); }
  int64_t unreadMails(int64_t uid) override { return at(partOfUid(uid)).unreadMails(uid); }
  int64_t insertMail(const MailRecord& m) override {
    const int part = partOfUid(m.uid);
    if (mode_ == Mode::Run && part != home_) {
      sendAway(part, "mail", m.uid, m.senderId, m.senderText, m.type, m.content, m.created);
      return 0;  // the mail gets its id where it is delivered
    }
    return forWrite(part).insertMail(m);
  }
  void updateMail(const MailRecord& m) override { forWrite(partOfUid(m.uid)).updateMail(m); }
  void deleteMail(int64_t id) override {
    // A mail is named by its id alone, which is unique only within its part: only a request's
    // run, which deletes its own player's mails, can tell which part.
    if (mode_ != Mode::Run) throw std::logic_error("deleteMail outside a request of the mail's player");
    local_->deleteMail(id);
  }
  bool claimed(int64_t uid, const std::string& kind, int64_t key, int64_t period) override {
    return at(partOfUid(uid)).claimed(uid, kind, key, period);
  }
  void addClaim(int64_t uid, const std::string& kind, int64_t key, int64_t period) override {
    forWrite(partOfUid(uid)).addClaim(uid, kind, key, period);
  }
  std::vector<ClaimRecord> claims(int64_t uid, int64_t day, int64_t week) override {
    return at(partOfUid(uid)).claims(uid, day, week);
  }
  // The orders paid to a player are kept in his part; that an order id belongs to one player
  // only is settled before (reserveOrder).
  std::optional<OrderRecord> order(const std::string& orderId) override {
    if (mode_ == Mode::Run) return local_->order(orderId);
    for (int p = 0; p < count(); ++p)
      if (auto o = at(p).order(orderId)) return o;
    return std::nullopt;
  }
  void insertOrder(const OrderRecord& o) override { forWrite(partOfUid(o.uid)).insertOrder(o); }
  bool giftSent(int64_t uid, int64_t friendUid, int64_t day) override {
    return at(partOfUid(uid)).giftSent(uid, friendUid, day);
  }
  void addGift(int64_t uid, int64_t friendUid, int64_t day) override {
    forWrite(partOfUid(uid)).addGift(uid, friendUid, day);
  }
  std::vector<int64_t> giftsSentOn(int64_t uid, int64_t day) override {
    return at(partOfUid(uid)).giftsSentOn(uid, day);
  }
  std::vector<int64_t> friends(int64_t uid) override { return at(partOfUid(uid)).friends(uid); }
  void addFriend(int64_t uid, int64_t friendUid) override {
    const int part = partOfUid(uid);
    if (mode_ == Mode::Run && part != home_) return sendAway(part, "friend", uid, friendUid, "", 0, "", 0);
    forWrite(part).addFriend(uid, friendUid);
  }
  std::optional<std::string> meta(const std::string& key) override {
    return at(mode_ == Mode::Run ? home_ : 0).meta(key);
  }
  void setMeta(const std::string& key, const std::string& value) override {
    forWrite(mode_ == Mode::Run ? home_ : 0).setMeta(key, value);
  }

 private:
  int count() const;
  int partOfUid(int64_t uid) const;
  StorageTx& at(int part);
  StorageTx& forWrite(int part) {
    if (mode_ == Mode::Run && part != home_) throw std::logic_error("a request wrote to another player's part");
    return at(part);
  }
  std::map<int, std::vector<int64_t>> byPart(const std::vector<int64_t>& uids) const {
    std::map<int, std::vector<int64_t>> out;
    for (int64_t uid : uids) out[partOfUid(uid)].push_back(uid);
    return out;
  }
  void sendAway(int part, const char* kind, int64_t uid, int64_t other, const std::string& senderText, int type,
                const std::string& content, int64_t created) {
    Stmt s(connectionOf(*local_),
           "INSERT INTO outbox (part, kind, uid, other, sender_text, type, content, created) VALUES (?, ?, ?, ?, ?, ?, "
           "?, ?)");
    s.bind(part)
        .bind(std::string(kind))
        .bind(uid)
        .bind(other)
        .bind(senderText)
        .bind(type)
        .bind(content)
        .bind(created)
        .run();
    sentAway_ = true;
  }

  PartedStorage& owner_;
  Mode mode_;
  int home_;
  StorageTx* local_;
  std::vector<std::unique_ptr<StorageTx>> opened_;
  bool sentAway_ = false;
};

class PartedStorage : public Storage {
 public:
  explicit PartedStorage(std::vector<std::unique_ptr<SqliteStorage>> list)
      : parts_(std::move(list)), delivering_(parts_.size()) {
    // What a stop left half done: deliveries not made, names reserved for requests that never
    // committed or never settled.
    for (int p = 0; p < parts(); ++p) deliver(p);
    for (int p = 0; p < parts(); ++p) {
      std::map<int64_t, std::vector<std::string>> unsettled;
      {
        auto tx = parts_[p]->begin(false);
        Stmt s(connectionOf(*tx), "SELECT uid, nickname FROM names WHERE settled = 0");
        while (s.step()) unsettled[s.i64(0)].push_back(s.text(1));
      }
      for (const auto& [uid, names] : unsettled) settleNames(uid, names);
    }
  }

  int parts() const override { return static_cast<int>(parts_.size()); }
  int partOfUid(int64_t uid) const override { return uid > 0 ? static_cast<int>(uid % parts()) : 0; }
  int partOfAccount(const std::string& channel, const std::string& username) const override {
    return partOfKey("a:" + std::to_string(channel.size()) + ":" + channel + username);
  }
  int partOfName(const std::string& name) const { return partOfKey("n:" + name); }
  int partOfOrder(const std::string& orderId) const { return partOfKey("o:" + orderId); }
  SqliteStorage& part(int p) { return *parts_[static_cast<size_t>(p)]; }

  std::unique_ptr<StorageTx> begin(bool write) override {
    return std::make_unique<RoutingTx>(*this, write ? RoutingTx::Mode::Write : RoutingTx::Mode::Read, 0, nullptr);
  }

  void write(int home, const std::function<void(StorageTx&)>& work, const std::function<void()>& meanwhile) override {
    if (home < 0 || home >= parts()) home = 0;
    std::atomic<bool> sent{false};
    part(home).write(
        home,
        [&](StorageTx& local) {
          RoutingTx tx(*this, RoutingTx::Mode::Run, home, &local);
          work(tx);
          if (tx.sentAway()) sent.store(true, std::memory_order_relaxed);
        },
        meanwhile);
    if (sent.load(std::memory_order_relaxed)) deliver(home);
  }

  bool reserveName(const std::string& name, int64_t uid) override {
    const int p = partOfName(name);
    bool held = false;
    part(p).write([&](StorageTx& tx) {
      Connection& c = connectionOf(tx);
      std::optional<int64_t> holder;
      {
        Stmt s(c, "SELECT uid FROM names WHERE nickname = ?");
        s.bind(name);
        if (s.step()) holder = s.i64(0);
      }
      held = !holder || *holder == uid;
      // Unsettled while the request that sets it is under way: a settling of another request
      // of the same player leaves it alone.
      if (held)
        Stmt(c, "INSERT OR REPLACE INTO names (nickname, uid, settled) VALUES (?, ?, 0)").bind(name).bind(uid).run();
    });
    return held;
  }

  void settleNames(int64_t uid, const std::vector<std::string>& names) override {
    std::string current;
    {
      auto tx = part(partOfUid(uid)).begin(false);
      if (auto p = tx->player(uid)) current = p->nickname;
    }
    auto given = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    for (int p = 0; p < parts(); ++p) {
      // Every name the player holds in this part: one of his requests' own, or one he held
      // settled before; the name his record shows stays, the others go.
      std::vector<std::pair<std::string, bool>> held;
      {
        auto tx = part(p).begin(false);
        Stmt s(connectionOf(*tx), "SELECT nickname, settled FROM names WHERE uid = ?");
        s.bind(uid);
        while (s.step()) held.emplace_back(s.text(0), s.i64(1) != 0);
      }
      std::vector<std::string> drop, settle;
      for (const auto& [name, settled] : held) {
        if (name == current) {
          if (!settled && given(name)) settle.push_back(name);
        } else if (settled || given(name)) {
          drop.push_back(name);
        }
      }
      if (drop.empty() && settle.empty()) continue;
      part(p).write([&](StorageTx& tx) {
        Connection& c = connectionOf(tx);
        for (const auto& n : drop) Stmt(c, "DELETE FROM names WHERE nickname = ? AND uid = ?").bind(n).bind(uid).run();
        for (const auto& n : settle)
          Stmt(c, "UPDATE names SET settled = 1 WHERE nickname = ? AND uid = ?").bind(n).bind(uid).run();
      });
    }
  }

  bool reserveOrder(const std::string& orderId, int64_t uid, int product) override {
    const int p = partOfOrder(orderId);
    bool ours = false;
    part(p).write([&](StorageTx& tx) {
      Connection& c = connectionOf(tx);
      {
        Stmt s(c, "SELECT uid, product FROM order_names WHERE order_id = ?");
        s.bind(orderId);
        if (s.step()) {
          ours = s.i64(0) == uid && s.i64(1) == product;
          return;
        }
      }
      Stmt(c, "INSERT INTO order_names (order_id, uid, product) VALUES (?, ?, ?)")
          .bind(orderId)
          .bind(uid)
          .bind(product)
          .run();
      ours = true;
    });
    return ours;
  }

  // Hands what the requests of part from left for other parts to them. Each delivery is taken in
  // once (the inbox remembers it) and only then leaves the outbox, so one cut short by a stop is
  // made whole by the next, at the latest when the database opens again.
  void deliver(int from) {
    struct Outgoing {
      int64_t id = 0;
      int part = 0;
      std::string kind;
      MailRecord mail;
    };
    std::lock_guard<std::mutex> lock(delivering_[static_cast<size_t>(from)]);
    std::vector<Outgoing> list;
    {
      auto tx = part(from).begin(false);
      Stmt s(connectionOf(*tx),
             "SELECT id, part, kind, uid, other, sender_text, type, content, created FROM outbox ORDER BY id");
      while (s.step()) {
        Outgoing o;
        o.id = s.i64(0);
        o.part = static_cast<int>(s.i64(1));
        o.kind = s.text(2);
        o.mail = {0, s.i64(3), s.i64(4), s.text(5), static_cast<int>(s.i64(6)), s.text(7), s.i64(8)};
        list.push_back(std::move(o));
      }
    }
    for (const auto& o : list) {
      if (o.part >= 0 && o.part < parts()) {
        part(o.part).write([&](StorageTx& tx) {
          Connection& c = connectionOf(tx);
          {
            Stmt s(c, "SELECT 1 FROM inbox WHERE source = ? AND id = ?");
            s.bind(from).bind(o.id);
            if (s.step()) return;
          }
          if (o.kind == "mail")
            tx.insertMail(o.mail);
          else if (o.kind == "friend")
            tx.addFriend(o.mail.uid, o.mail.senderId);
          Stmt(c, "INSERT INTO inbox (source, id) VALUES (?, ?)").bind(from).bind(o.id).run();
        });
      }
      part(from).write(
          [&](StorageTx& tx) { Stmt(connectionOf(tx), "DELETE FROM outbox WHERE id = ?").bind(o.id).run(); });
    }
  }

 private:
  int partOfKey(const std::string& key) const {
    return static_cast<int>(stableHash(key) % static_cast<uint64_t>(parts()));
  }

  std::vector<std::unique_ptr<SqliteStorage>> parts_;
  std::vector<std::mutex> delivering_;
};

RoutingTx::RoutingTx(PartedStorage& owner, Mode mode, int home, StorageTx* local)
    : owner_(owner), mode_(mode), home_(home), local_(local), opened_(static_cast<size_t>(owner.parts())) {}
int RoutingTx::count() const { return owner_.parts(); }
int RoutingTx::partOfUid(int64_t uid) const { return owner_.partOfUid(uid); }
StorageTx& RoutingTx::at(int part) {
  if (mode_ == Mode::Run && part == home_) return *local_;
  auto& t = opened_[static_cast<size_t>(part)];
  if (!t) t = owner_.part(part).begin(mode_ == Mode::Write);
  return *t;
}
std::optional<int64_t> RoutingTx::findAccount(const std::string& channel, const std::string& username) {
  return at(owner_.partOfAccount(channel, username)).findAccount(channel, username);
}
int64_t RoutingTx::insertPlayer(const PlayerRecord& p) {
  const int64_t uid = forWrite(owner_.partOfAccount(p.channel, p.username)).insertPlayer(p);
  if (!p.nickname.empty()) {
    // Only a player made with his name (a rival, when the database is seeded) is named here;
    // the others take theirs through reserveName.
    if (mode_ == Mode::Run) throw std::logic_error("a new player named inside a request");
    Stmt(connectionOf(at(owner_.partOfName(p.nickname))),
         "INSERT OR REPLACE INTO names (nickname, uid, settled) VALUES (?, ?, 1)")
        .bind(p.nickname)
        .bind(uid)
        .run();
  }
  return uid;
}
bool RoutingTx::nicknameTaken(const std::string& nickname, int64_t exceptUid) {
  Stmt s(connectionOf(at(owner_.partOfName(nickname))), "SELECT uid FROM names WHERE nickname = ?");
  s.bind(nickname);
  return s.step() && s.i64(0) != exceptUid;
}

}  // namespace

std::unique_ptr<Storage> openSqliteStorage(const std::string& path, int connections, std::string* error, int parts) {
  // SQLite's allocation statistics take one process-wide lock around every allocation, which
  // the writer and the readers then queue on. It can only be turned off before SQLite starts;
  // when something else has started it already, the call fails and nothing changes.
  static std::once_flag configured;
  std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
  try {
    if (parts < 0 || parts > kMaxParts)
      throw SqliteError("a database is made of 1 to " + std::to_string(kMaxParts) + " parts");
    if (path == ":memory:" || path.empty()) {
      if (parts > 1) throw SqliteError("a database in memory is made of one part");
      return std::make_unique<SqliteStorage>(path, connections);
    }
    // The first file tells how many parts there are. A new database is told last, once every
    // part exists, so that a database that says it has parts has all of them.
    int made = 0;
    bool fresh = false;
    {
      Connection probe(path);
      probe.exec(schemaSql());
      Stmt m(probe, "SELECT value FROM meta WHERE key = 'parts'");
      if (m.step()) made = std::atoi(m.text(0).c_str());
      Stmt any(probe, "SELECT 1 FROM players LIMIT 1");
      fresh = !made && !any.step();
    }
    if (!made && !fresh) made = 1;  // made before databases had parts
    if (made && parts && parts != made)
      throw SqliteError("the database " + path + " is made of " + std::to_string(made) + " part" +
                        (made == 1 ? "" : "s") + ", not " + std::to_string(parts));
    if (made < 0 || made > kMaxParts)
      throw SqliteError("the database " + path + " names a number of parts it cannot have");
    const int count = made ? made : std::max(parts, 1);
    for (int i = 1; i < count && made; ++i)
      if (!std::filesystem::exists(partPath(path, i)))
        throw SqliteError("the database " + path + " is missing its part " + partPath(path, i));
    std::vector<std::unique_ptr<SqliteStorage>> list;
    for (int i = 0; i < count; ++i)
      list.push_back(std::make_unique<SqliteStorage>(i ? partPath(path, i) : path,
                                                     count > 1 ? connections + count : connections, i, count));
    if (!made) {
      auto tx = list.front()->begin(true);
      tx->setMeta("parts", std::to_string(count));
      tx->commit();
    }
    if (count == 1) return std::move(list.front());
    return std::make_unique<PartedStorage>(std::move(list));
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

}  // namespace quillet::server

/*
 * Opens a SQLite database file through the server's log layer, sets it up and keeps compiled
 * statements for reuse. Two column tables drive the player schema, the select list and the reading
 * of a row, so these agree as long as all are built from the same tables in the same order. The
 * constructor opens and configures the file; making or extending the tables is a separate step,
 * applySchema, on the open connection. The connection owns the statements it caches and finalizes
 * them before it closes. Failures in SQLite surface as SqliteError.
 */
#include "SqliteConnection.h"

#include "SqliteLogVfs.h"

#include <algorithm>

namespace quillet::server::sqlite {

// A new integer field of a player needs one entry here: the schema, the select list and readPlayer
// pick it up, and applySchema adds it to existing databases. A renamed entry counts as a new
// column, so old values stay behind under the old name. Names go into SQL text as they are and
// must be plain identifiers. With the 16 made in the loop there are 63 entries; with 7 texts and
// the location that makes 71 of the 128 bits in PlayerColumns.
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
    // IntColumn keeps only the pointer to its name, so the names must last as long as the table
    // does; building them in a temporary string would leave it dangling.
    static const char* const propNames[8] = {"prop21", "prop22", "prop23", "prop24",
                                             "prop25", "prop26", "prop27", "prop28"};
    static const char* const usedNames[8] = {"used21", "used22", "used23", "used24",
                                             "used25", "used26", "used27", "used28"};
    // Slot i belongs to number 21 + i: for i = 2, prop23 stands for props[2] and used23 for
    // used[2]. The two kinds alternate in the list, and the select list follows that order.
    for (int i = 0; i < 8; ++i) {
      c.push_back({propNames[i], &PlayerRecord::props, i});
      c.push_back({usedNames[i], &PlayerRecord::used, i});
    }
    return c;
  }();
  return cols;
}

// These columns come before the integer ones wherever a whole row is listed or read. A new text
// field needs an entry here and nothing else in the schema code.
const std::vector<TextColumn>& textColumns() {
  static const std::vector<TextColumn> cols = {
      {"channel", &PlayerRecord::channel},
      {"username", &PlayerRecord::username},
      {"nickname", &PlayerRecord::nickname},
      {"img", &PlayerRecord::img},
      {"city", &PlayerRecord::city},
      {"closed_result", &PlayerRecord::closedResult},
      {"closed_reply", &PlayerRecord::closedReply},
  };
  return cols;
}

// Fixes the column positions readPlayer counts on: uid, lng and lat at 0 to 2, the seven texts at
// 3 to 9, and the integers from 10 on. A change of order here must be made there too, or values
// land in the wrong fields without an error.
std::string playerSelectList() {
  std::string s = "uid, lng, lat";
  for (const auto& c : textColumns()) s += std::string(", ") + c.name;
  for (const auto& c : intColumns()) s += std::string(", ") + c.name;
  return s;
}

// Builds the whole schema as one text that can run at every start: tables and indexes are made
// only if absent, and dropped indexes only if present. An existing players table is left as it is,
// which is why applySchema has to add columns afterwards.
std::string schemaSql() {
  std::string players =
      "CREATE TABLE IF NOT EXISTS players (uid INTEGER PRIMARY KEY AUTOINCREMENT, lng REAL NOT NULL DEFAULT 0, "
      "lat REAL NOT NULL DEFAULT 0";
  // Each column has a default, so an insert may name only some of them and no player column made
  // here holds NULL.
  for (const auto& c : textColumns()) players += std::string(", ") + c.name + " TEXT NOT NULL DEFAULT ''";
  for (const auto& c : intColumns()) players += std::string(", ") + c.name + " INTEGER NOT NULL DEFAULT 0";
  players += ");";
  // The nickname index leaves out empty names, so many players can be without one while a chosen
  // nickname stays unique. The account index covers channel and username together, so the same
  // user name may exist once in each channel.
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

// Can be run again on the same database: a new one gets all columns from the schema text and finds
// none missing, and a second run adds nothing.
void applySchema(Connection& c) {
  c.exec(schemaSql());
  std::vector<std::string> have;
  {
    // The inner block ends the statement, and with it the read of the table's description, before
    // the table is altered below.
    Stmt info(c, "SELECT name FROM pragma_table_info('players')");
    while (info.step()) have.push_back(info.text(0));
  }
  auto missing = [&](const char* name) { return std::find(have.begin(), have.end(), name) == have.end(); };
  // SQLite accepts a NOT NULL column on an existing table only with a default that is not NULL;
  // rows already there take that default. The types and defaults must match those in schemaSql, so
  // old and new databases behave alike.
  for (const auto& col : textColumns())
    if (missing(col.name))
      c.exec(std::string("ALTER TABLE players ADD COLUMN ") + col.name + " TEXT NOT NULL DEFAULT ''");
  for (const auto& col : intColumns())
    if (missing(col.name))
      c.exec(std::string("ALTER TABLE players ADD COLUMN ") + col.name + " INTEGER NOT NULL DEFAULT 0");
}

Connection::Connection(const std::string& path) {
  // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use one
  // Connection at the same time. If the log layer could not be registered its name is null, and
  // SQLite then uses its default layer.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      sqliteLogVfsName()) != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed. The
    // message is copied first because closing frees it; without a handle there was no memory even
    // for that.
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

Connection::~Connection() {
  // Statements go before the connection: sqlite3_close refuses to close while one of them is still
  // unfinalized, and the file would stay open. Any Stmt on this connection must be gone by now as
  // well.
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  for (auto& [columns, stmt] : updates_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

// The order matters: SQLite does not change the page size of a database that is already in WAL
// mode, so the size is set before the switch. The short wait must be in place before the first
// lock is tried, and gives way to the longer one once the file is ours.
void Connection::setUp(const std::string& path) {
  // Small pages for a new database: a request changes a few rows on different pages, and
  // every changed page goes to the log whole at each commit.
  exec("PRAGMA page_size=1024;");
  // The first statement that locks the file. Inside this process a lock is held for
  // microseconds, so a wait of a second that ends busy means another process has the database.
  sqlite3_busy_timeout(db_, 1000);
  char* err = nullptr;
  // Called directly and not through exec, because the result code is needed below to tell a
  // database in use from other failures, and exec passes on only the message.
  const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL;", nullptr, nullptr, &err);
  // The text is copied before it is freed. err can be null, in which case the connection's own
  // message serves and sqlite3_free does nothing.
  std::string msg = err ? err : sqlite3_errmsg(db_);
  sqlite3_free(err);
  if (rc != SQLITE_OK) {
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
      throw SqliteError("database " + path + " is in use by another process (is another server running on it?)");
    throw SqliteError("cannot open database " + path + ": " + msg);
  }
  // From here on a busy database is ordinary contention, so a statement waits up to ten seconds
  // before it fails.
  sqlite3_busy_timeout(db_, 10000);
  // In WAL mode NORMAL keeps every committed transaction across a crash of the process; only a
  // power cut can lose the last few, and the database stays consistent either way.
  exec("PRAGMA synchronous=NORMAL;");
  // SQLite keeps this setting per connection, not in the file, so it is set at every open.
  exec("PRAGMA foreign_keys=ON;");
  // A log file that grew in a burst is cut back to this size when it starts over; below it the
  // file is reused, which is much cheaper than growing it again. Twice the length at which the
  // log starts over (kRestartPages).
  exec("PRAGMA journal_size_limit=134217728;");
}

// Takes several statements in one text, which the schema relies on, and drops any rows. It stops
// at the first failure; statements before it keep their effect unless a transaction surrounds
// them.
void Connection::exec(const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw SqliteError(msg);
  }
}

// Takes a single step, so a row that comes back is accepted and dropped.
void Connection::run(const std::string& sql) {
  bool cached = true;
  sqlite3_stmt* stmt = prepare(sql, &cached);
  const int rc = sqlite3_step(stmt);
  // The statement is reset before the result is judged, so a failure does not leave it active in
  // the cache. Resetting or finalizing after a failed step reports the same error again, so the
  // message read below still fits.
  if (cached)
    sqlite3_reset(stmt);
  else
    sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw SqliteError(sqlite3_errmsg(db_));
}

// Statements are found by their exact text, so values should be bound and not written into it. One
// text gives one shared statement: asking for it again while a Stmt is still stepping through it
// resets that one in the middle of its rows.
sqlite3_stmt* Connection::prepare(const std::string& sql, bool* cached) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) {
    // A statement still at a row cannot take new values, so the reset comes first. Clearing the
    // bindings makes a parameter the next user forgets NULL instead of the previous user's value.
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    if (cached) *cached = true;
    return it->second;
  }
  // Decided before compiling, because compile is told whether the statement will be kept. With
  // 1024 texts in the cache, the next new one is compiled for a single use; nothing is evicted.
  const bool keep = cache_.size() < kMaxCached;
  sqlite3_stmt* stmt = compile(sql, keep);
  if (keep) cache_.emplace(sql, stmt);
  if (cached) *cached = keep;
  return stmt;
}

// The persistent flag tells SQLite the statement will live long, so it avoids the small memory
// pool meant for short-lived ones. Only the first statement of the text is compiled. On an error
// SQLite leaves stmt null, so there is nothing to finalize before the throw.
sqlite3_stmt* Connection::compile(const std::string& sql, bool kept) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), kept ? SQLITE_PREPARE_PERSISTENT : 0, &stmt,
                         nullptr) != SQLITE_OK)
    throw SqliteError(sqlite3_errmsg(db_));
  return stmt;
}

// Needs a statement that stands on a row and selects exactly playerSelectList from its first
// column; the values are read by position, with no check of names.
PlayerRecord readPlayer(Stmt& s) {
  PlayerRecord p;
  int col = 0;
  p.uid = s.i64(col++);
  p.lng = s.dbl(col++);
  p.lat = s.dbl(col++);
  for (const auto& c : textColumns()) p.*(c.member) = s.text(col++);
  // ref picks either a plain field or one slot of props or used, so both kinds of column are
  // filled by the same line.
  for (const auto& c : intColumns()) c.ref(p) = s.i64(col++);
  return p;
}

}  // namespace quillet::server::sqlite

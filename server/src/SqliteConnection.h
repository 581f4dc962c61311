#pragma once
// One connection to a database file: the schema it makes, the statements it keeps compiled, and
// bound statements on it. The SQLite storage's other pieces are built on these.
#include "Storage.h"

#include <sqlite3.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillet::server::sqlite {

class RankBoard;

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

const std::vector<IntColumn>& intColumns();
const std::vector<TextColumn>& textColumns();

// One bit per column an update can change (the location counts once).
using PlayerColumns = std::bitset<128>;

std::string playerSelectList();
std::string schemaSql();
class Connection;
// Makes the tables of a new database, and adds to the players of an older one the columns it was
// made without (each with its default), so a database outlives the server version that made it.
void applySchema(Connection& c);

class Connection {
 public:
  explicit Connection(const std::string& path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  RankBoard* rankBoard = nullptr;  // the storage's, shared by all its connections
  // In a database of several parts, the uids of this one's players are those that leave
  // partIndex when divided by partCount.
  int partIndex = 0, partCount = 1;

 private:
  void setUp(const std::string& path);

 public:
  void exec(const std::string& sql);
  // A statement without parameters or rows, from the cache (transaction control runs this way).
  void run(const std::string& sql);

  // Statements live as long as the connection: each is compiled once and then only reset.
  // Updates name only the changed columns, so their texts vary; past a bound a new text is
  // compiled for one use (*cached = false, the caller finalizes it) rather than kept.
  sqlite3_stmt* prepare(const std::string& sql, bool* cached = nullptr);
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
  sqlite3_stmt* compile(const std::string& sql, bool kept);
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
    if (cached_) {
      sqlite3_reset(stmt_);
      // A kept statement must not point at texts that are gone by its next use.
      if (borrowed_) sqlite3_clear_bindings(stmt_);
    } else {
      sqlite3_finalize(stmt_);
    }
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
  // A named text outlives the statement's steps, which read it where it is: the writer binds a
  // player's texts and a ledger row's for every request, and copies of them cost it an
  // allocation each. A temporary is copied.
  Stmt& bind(const std::string& v) {
    check(sqlite3_bind_text(stmt_, ++index_, v.data(), static_cast<int>(v.size()), SQLITE_STATIC));
    borrowed_ = true;
    return *this;
  }
  Stmt& bind(std::string&& v) {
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
  bool borrowed_ = false;  // a text is bound where it stands
};

PlayerRecord readPlayer(Stmt& s);

}  // namespace quillet::server::sqlite

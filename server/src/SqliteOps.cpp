/*
 * Runs the storage calls as SQL on one connection and turns the rows back into records. A call
 * builds a Stmt, binds its values in the order of the question marks and steps it; nothing here
 * begins or ends a transaction, so reads and writes belong to whatever the caller has open. Player
 * rows are written through the shared lists textColumns() and intColumns(), and a new player is an
 * almost empty row that updatePlayer then fills. Rankings take their candidates from the
 * connection's rankBoard and the rows themselves from the table, so that pointer must be set
 * before a ranking is asked for.
 */
#include "SqliteOps.h"

#include <algorithm>
#include <stdexcept>

namespace quillet::server::sqlite {

// A ranking's order: best first, then by uid.
void sortRanked(std::vector<PlayerRecord>& list, RankOrder order) {
  // Any order other than WeekScore ranks by the best score.
  auto score = [order](const PlayerRecord& p) { return order == RankOrder::WeekScore ? p.weekBestScore : p.bestScore; };
  std::sort(list.begin(), list.end(), [&](const PlayerRecord& a, const PlayerRecord& b) {
    // Scores of 50 for uid 7, 50 for uid 3 and 80 for uid 9 come out as 9, 3, 7. std::sort does
    // not keep equal elements in place, so without the uid the order of ties would be left open.
    return score(a) != score(b) ? score(a) > score(b) : a.uid < b.uid;
  });
}
void sortByUid(std::vector<PlayerRecord>& list) {
  std::sort(list.begin(), list.end(), [](const PlayerRecord& a, const PlayerRecord& b) { return a.uid < b.uid; });
}

namespace {

// {4, 9} becomes "[4,9]". An empty list becomes "[]", from which json_each yields no rows, so the
// IN it feeds matches nothing.
std::string jsonList(const std::vector<int64_t>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
  return out + "]";
}

}  // namespace

std::optional<PlayerRecord> SqliteOps::player(int64_t uid) {
  static const std::string sql = "SELECT " + playerSelectList() + " FROM players WHERE uid = ?";
  Stmt s(*conn_, sql);
  s.bind(uid);
  if (!s.step()) return std::nullopt;
  return readPlayer(s);
}

// A username is looked up within its channel; findByUsername is the search across channels, and it
// leaves bots out while this one does not.
std::optional<int64_t> SqliteOps::findAccount(const std::string& channel, const std::string& username) {
  Stmt s(*conn_, "SELECT uid FROM players WHERE channel = ? AND username = ?");
  s.bind(channel).bind(username);
  if (!s.step()) return std::nullopt;
  return s.i64(0);
}

std::vector<int64_t> SqliteOps::findByUsername(const std::string& username) {
  Stmt s(*conn_, "SELECT uid FROM players WHERE username = ? AND is_bot = 0");
  s.bind(username);
  std::vector<int64_t> out;
  while (s.step()) out.push_back(s.i64(0));
  return out;
}

// p.uid is ignored: the row gets a new uid, which is returned. The first statement stores only the
// account's channel and username, and updatePlayer writes the remaining columns, so both must run
// in one transaction or a half-filled player could be seen.
int64_t SqliteOps::insertPlayer(const PlayerRecord& p) {
  if (conn_->partCount > 1) {
    // The next uid of this part: the part's uids are the largest one's steps of partCount on.
    const int64_t first = conn_->partIndex == 0 ? conn_->partCount : conn_->partIndex;
    // With four parts, part 1 binds -3 and 4: an empty table gives -3 + 4 = 1, then 5, 9 and so
    // on. Part 0 binds 0 and 4 and gives 4, 8, 12. The parts' uids never meet as long as each
    // table holds only uids of its own series.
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
  // This relies on uid being the table's rowid. SQLite keeps the last rowid per connection, so it
  // has to be read before anything else is inserted on this one.
  copy.uid = sqlite3_last_insert_rowid(conn_->db());
  updatePlayer(copy);
  return copy.uid;
}

void SqliteOps::updatePlayer(const PlayerRecord& p) {
  // The text is built once, on the first call. Its order (lng, lat, texts, integers, uid) is the
  // order of the binds below, so a change to one needs the same change to the other.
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

// Both records must be of the same player: only p.uid picks the row, and before serves just for
// comparing. Columns that do not differ are left out of the statement, so they keep whatever the
// table holds now.
void SqliteOps::updatePlayer(const PlayerRecord& p, const PlayerRecord& before) {
  // The changed columns: the location (lng and lat together), then the texts, then the
  // integers. Each set of them has its statement, compiled the first time it is seen.
  const auto& texts = textColumns();
  const auto& ints = intColumns();
  PlayerColumns changed;
  // The location counts as one bit although it is two columns, hence the 1. The check comes before
  // any bit is set, since the loops below index without looking at the size.
  if (1 + texts.size() + ints.size() > changed.size())
    throw std::logic_error("more player columns than PlayerColumns holds");
  size_t bit = 0;
  changed[bit++] = p.lng != before.lng || p.lat != before.lat;
  for (const auto& c : texts) changed[bit++] = p.*(c.member) != before.*(c.member);
  for (const auto& c : ints) changed[bit++] = c.ref(p) != c.ref(before);
  // Besides saving a write, this keeps the SQL below from having an empty SET list.
  if (changed.none()) return;
  bool cached = true;
  sqlite3_stmt* stmt = conn_->prepareUpdate(
      changed,
      [&] {
        // If only lat and the second text column differ, bits 0 and 2 are set and the statement
        // sets lng, lat and that text: three values and then the uid to bind.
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
  // The third walk over the same bits. It must visit the columns exactly as the comparison and the
  // SQL text did, or values would land in the wrong columns.
  bit = 0;
  if (changed[bit++]) s.bind(p.lng).bind(p.lat);
  for (const auto& c : texts)
    if (changed[bit++]) s.bind(p.*(c.member));
  for (const auto& c : ints)
    if (changed[bit++]) s.bind(c.ref(p));
  s.bind(p.uid).run();
}

// The player's own row is left out, so keeping one's present nickname does not count as taken.
bool SqliteOps::nicknameTaken(const std::string& nickname, int64_t exceptUid) {
  Stmt s(*conn_, "SELECT 1 FROM players WHERE nickname = ? AND uid <> ?");
  s.bind(nickname).bind(exceptUid);
  return s.step();
}

// A null city means no filter by city. Rows dropped after the board was read are not replaced, so
// the list can be shorter than the limit.
std::vector<PlayerRecord> SqliteOps::ranking(RankOrder order, const std::string* city, int limit) {
  std::vector<PlayerRecord> list = players(conn_->rankBoard->top(order, city, limit));
  // The rows as this transaction sees them: one may have changed since the board was read.
  std::erase_if(list, [&](const PlayerRecord& p) { return p.nickname.empty() || (city && p.city != *city); });
  // players() returns the rows by uid, and scores may differ from the board's, so the order is
  // made anew from the rows.
  sortRanked(list, order);
  return list;
}

// Reads the whole table, players without a nickname included, with that fact kept as a flag.
// SqliteStorage fills its board from this on opening, and SqliteTx does so again after committing
// a write.
std::vector<std::pair<int64_t, RankBoard::Entry>> SqliteOps::rankEntries() {
  Stmt s(*conn_, "SELECT uid, nickname <> '', city, best_score, week_best_score FROM players");
  std::vector<std::pair<int64_t, RankBoard::Entry>> all;
  while (s.step()) all.push_back({s.i64(0), {s.i64(1) != 0, s.text(2), s.i64(3), s.i64(4)}});
  return all;
}

// The result follows the uids, not the order asked for: {9, 4, 9} gives players 4 and 9, once
// each, and an unknown uid is simply absent.
std::vector<PlayerRecord> SqliteOps::players(const std::vector<int64_t>& uids) {
  // The list travels as one bound JSON array, so a list of any length is a single statement.
  static const std::string sql =
      "SELECT " + playerSelectList() + " FROM players WHERE uid IN (SELECT value FROM json_each(?)) ORDER BY uid";
  Stmt s(*conn_, sql);
  s.bind(jsonList(uids));
  std::vector<PlayerRecord> out;
  while (s.step()) out.push_back(readPlayer(s));
  return out;
}

std::vector<PlayerRecord> SqliteOps::bots() {
  static const std::string sql = "SELECT " + playerSelectList() + " FROM players WHERE is_bot = 1 ORDER BY uid";
  Stmt s(*conn_, sql);
  std::vector<PlayerRecord> out;
  while (s.step()) out.push_back(readPlayer(s));
  return out;
}

// The balance is stored as given, neither worked out from delta nor copied to the player's row.
void SqliteOps::addLedger(const LedgerRow& r) {
  Stmt s(*conn_, "INSERT INTO ledger (uid, at, request, currency, delta, balance) VALUES (?, ?, ?, ?, ?, ?)");
  s.bind(r.uid).bind(r.at).bind(r.request).bind(r.currency).bind(r.delta).bind(r.balance).run();
}

std::vector<PetRecord> SqliteOps::pets(int64_t uid) {
  Stmt s(*conn_, "SELECT pet_id, level, site FROM pets WHERE uid = ? ORDER BY pet_id");
  s.bind(uid);
  std::vector<PetRecord> out;
  while (s.step()) out.push_back({static_cast<int>(s.i64(0)), static_cast<int>(s.i64(1)), static_cast<int>(s.i64(2))});
  return out;
}

// A uid without pets gets no entry: for {4, 9} where only 9 has pets, the map has the one key 9.
std::map<int64_t, std::vector<PetRecord>> SqliteOps::petsOf(const std::vector<int64_t>& uids) {
  Stmt s(
      *conn_,
      "SELECT uid, pet_id, level, site FROM pets WHERE uid IN (SELECT value FROM json_each(?)) ORDER BY uid, pet_id");
  s.bind(jsonList(uids));
  std::map<int64_t, std::vector<PetRecord>> out;
  while (s.step())
    out[s.i64(0)].push_back({static_cast<int>(s.i64(1)), static_cast<int>(s.i64(2)), static_cast<int>(s.i64(3))});
  return out;
}

// The upsert needs a unique key on (uid, pet_id). Saving a pet again replaces its level and site
// instead of adding a second row.
void SqliteOps::savePet(int64_t uid, const PetRecord& pet) {
  Stmt s(*conn_,
         "INSERT INTO pets (uid, pet_id, level, site) VALUES (?, ?, ?, ?) "
         "ON CONFLICT(uid, pet_id) DO UPDATE SET level = excluded.level, site = excluded.site");
  s.bind(uid).bind(pet.petId).bind(pet.level).bind(pet.site).run();
}

std::vector<MailRecord> SqliteOps::mails(int64_t uid) {
  Stmt s(*conn_, "SELECT id, uid, sender_id, sender_text, type, content, created FROM mails WHERE uid = ? ORDER BY id");
  s.bind(uid);
  std::vector<MailRecord> out;
  // MailRecord is filled by position, so the SELECT list has to stay in the order of its fields.
  while (s.step())
    out.push_back({s.i64(0), s.i64(1), s.i64(2), s.text(3), static_cast<int>(s.i64(4)), s.text(5), s.i64(6)});
  return out;
}

// Mails of type -2 or -3 drop out of the count once their content is '0'; type -2 with '1' still
// counts, and so does type 5 with '0'.
int64_t SqliteOps::unreadMails(int64_t uid) {
  Stmt s(*conn_, "SELECT COUNT(*) FROM mails WHERE uid = ? AND NOT (type IN (-2, -3) AND content = '0')");
  s.bind(uid);
  return s.step() ? s.i64(0) : 0;
}

int64_t SqliteOps::insertMail(const MailRecord& m) {
  Stmt s(*conn_, "INSERT INTO mails (uid, sender_id, sender_text, type, content, created) VALUES (?, ?, ?, ?, ?, ?)");
  s.bind(m.uid).bind(m.senderId).bind(m.senderText).bind(m.type).bind(m.content).bind(m.created).run();
  return sqlite3_last_insert_rowid(conn_->db());
}

// Receiver, sender id and creation time stay as inserted. An id that matches no row changes
// nothing and raises no error.
void SqliteOps::updateMail(const MailRecord& m) {
  Stmt s(*conn_, "UPDATE mails SET sender_text = ?, type = ?, content = ? WHERE id = ?");
  s.bind(m.senderText).bind(m.type).bind(m.content).bind(m.id).run();
}

void SqliteOps::deleteMail(int64_t id) {
  Stmt s(*conn_, "DELETE FROM mails WHERE id = ?");
  s.bind(id).run();
}

bool SqliteOps::claimed(int64_t uid, const std::string& kind, int64_t key, int64_t period) {
  Stmt s(*conn_, "SELECT 1 FROM claims WHERE uid = ? AND kind = ? AND key = ? AND period = ?");
  s.bind(uid).bind(kind).bind(key).bind(period);
  return s.step();
}

void SqliteOps::addClaim(int64_t uid, const std::string& kind, int64_t key, int64_t period) {
  Stmt s(*conn_, "INSERT INTO claims (uid, kind, key, period) VALUES (?, ?, ?, ?)");
  s.bind(uid).bind(kind).bind(key).bind(period).run();
}

// Claims with period 0 come back whatever the day. For day 200 and week 28, rows of periods 0, 28
// and 200 are returned and one of day 199 is not.
std::vector<ClaimRecord> SqliteOps::claims(int64_t uid, int64_t day, int64_t week) {
  Stmt s(*conn_, "SELECT kind, key, period FROM claims WHERE uid = ? AND period IN (0, ?, ?)");
  s.bind(uid).bind(day).bind(week);
  std::vector<ClaimRecord> out;
  while (s.step()) out.push_back({s.text(0), s.i64(1), s.i64(2)});
  return out;
}

std::optional<OrderRecord> SqliteOps::order(const std::string& orderId) {
  Stmt s(*conn_, "SELECT order_id, uid, product, diamonds, at FROM orders WHERE order_id = ?");
  s.bind(orderId);
  if (!s.step()) return std::nullopt;
  return OrderRecord{s.text(0), s.i64(1), static_cast<int>(s.i64(2)), s.i64(3), s.i64(4)};
}

// A plain INSERT, unlike addFriend: a row that breaks a constraint of the table fails the
// statement instead of being skipped.
void SqliteOps::insertOrder(const OrderRecord& o) {
  Stmt s(*conn_, "INSERT INTO orders (order_id, uid, product, diamonds, at) VALUES (?, ?, ?, ?, ?)");
  s.bind(o.orderId).bind(o.uid).bind(o.product).bind(o.diamonds).bind(o.at).run();
}

bool SqliteOps::giftSent(int64_t uid, int64_t friendUid, int64_t day) {
  Stmt s(*conn_, "SELECT 1 FROM gifts WHERE uid = ? AND friend = ? AND day = ?");
  s.bind(uid).bind(friendUid).bind(day);
  return s.step();
}

void SqliteOps::addGift(int64_t uid, int64_t friendUid, int64_t day) {
  Stmt s(*conn_, "INSERT INTO gifts (uid, friend, day) VALUES (?, ?, ?)");
  s.bind(uid).bind(friendUid).bind(day).run();
}

std::vector<int64_t> SqliteOps::giftsSentOn(int64_t uid, int64_t day) {
  Stmt s(*conn_, "SELECT friend FROM gifts WHERE uid = ? AND day = ? ORDER BY friend");
  s.bind(uid).bind(day);
  std::vector<int64_t> out;
  while (s.step()) out.push_back(s.i64(0));
  return out;
}

std::vector<int64_t> SqliteOps::friends(int64_t uid) {
  Stmt s(*conn_, "SELECT friend FROM friends WHERE uid = ? ORDER BY friend");
  s.bind(uid);
  std::vector<int64_t> out;
  while (s.step()) out.push_back(s.i64(0));
  return out;
}

// Stores one direction only, so a friendship seen from both sides takes a second call with the
// uids swapped. A pair already stored is left alone.
void SqliteOps::addFriend(int64_t uid, int64_t friendUid) {
  Stmt s(*conn_, "INSERT OR IGNORE INTO friends (uid, friend) VALUES (?, ?)");
  s.bind(uid).bind(friendUid).run();
}

// A key never set gives nullopt, which differs from a key set to an empty text.
std::optional<std::string> SqliteOps::meta(const std::string& key) {
  Stmt s(*conn_, "SELECT value FROM meta WHERE key = ?");
  s.bind(key);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

void SqliteOps::setMeta(const std::string& key, const std::string& value) {
  Stmt s(*conn_, "INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  s.bind(key).bind(value).run();
}

}  // namespace quillet::server::sqlite

#pragma once
// The storage seam. The game logic sees players, pets, mails and a handful of bookkeeping
// tables through one transaction object; SQLite is the implementation today, and a PostgreSQL
// backend will implement the same two classes when one machine is no longer enough.
#include "Cores.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet::server {

struct PlayerRecord {
  int64_t uid = 0;
  int64_t isBot = 0;
  std::string channel, username, nickname, img, city;
  double lng = 0, lat = 0;
  int64_t sex = 0;
  int64_t experience = 0, totalScore = 0, vitality = 0;
  int64_t mint = 0, diamonds = 0, hearts = 0, heartSince = 0;
  int64_t roundsPeriod = 0, totalRounds = 0;
  int64_t weekBestScore = 0, weekBestLevel = 0, bestScore = 0, bestLevel = 1, bestCombo = 0;
  int64_t loginTimes = 1, loginDays = 0, lastLoginDay = 0, day = 0, week = 0;
  std::array<int64_t, 8> props{};  // owned, by prop 21..28
  std::array<int64_t, 8> used{};
  int64_t weekVigour = 0, weekRecharge = 0;
  int64_t frenzyTotal = 0, propsUsedTotal = 0, specialTotal = 0, petAttacksTotal = 0, heartsSpentTotal = 0;
  int64_t bulletGrade = 1, openSites = 1, shared = 0;
  int64_t dayBestScore = 0, dayMaxFrenzy = 0, dayMaxProps = 0, dayMaxSpecial = 0, dayMaxCombo = 0;
  int64_t roundOpen = 0, roundProps = 0, lastScore = 0, multiplierOpen = 0;
  // The result that closed the last round, as sent, and the round-specific part of its reply:
  // a client whose reply was lost resends the same result and is answered the same again.
  std::string closedResult, closedReply;
  int64_t wheelAvailable = 0, wheelFree = 0, wheelPaid = 0, wheelSpins = 0;
  int64_t botPet = 0, botFriend = 0;  // computer-made rivals: the pet on their card, friend of everyone
  int64_t created = 0;

  bool operator==(const PlayerRecord&) const = default;
};

struct PetRecord {
  int petId = 0, level = 1, site = 0;
};

struct MailRecord {
  int64_t id = 0, uid = 0, senderId = 0;
  std::string senderText;
  int type = 0;
  std::string content;
  int64_t created = 0;
};

struct LedgerRow {
  int64_t uid = 0;
  std::string currency;  // "mint", "diamonds", "hearts", "prop21" .. "prop28"
  int64_t delta = 0, balance = 0;
  std::string request;
  int64_t at = 0;
};

struct ClaimRecord {
  std::string kind;
  int64_t key = 0, period = 0;
};

struct OrderRecord {
  std::string orderId;
  int64_t uid = 0;
  int product = 0;
  int64_t diamonds = 0;
  int64_t at = 0;
};

enum class RankOrder { WeekScore, BestScore };

class StorageTx {
 public:
  virtual ~StorageTx() = default;  // rolls back unless commit() ran
  virtual void commit() = 0;

  virtual std::optional<PlayerRecord> player(int64_t uid) = 0;
  virtual std::optional<int64_t> findAccount(const std::string& channel, const std::string& username) = 0;
  virtual std::vector<int64_t> findByUsername(const std::string& username) = 0;
  virtual int64_t insertPlayer(const PlayerRecord& p) = 0;  // returns the new uid
  virtual void updatePlayer(const PlayerRecord& p) = 0;
  // Writes only the columns in which p differs from before (the record as it was read), so an
  // index whose columns did not change is not touched.
  virtual void updatePlayer(const PlayerRecord& p, const PlayerRecord& before) = 0;
  virtual bool nicknameTaken(const std::string& nickname, int64_t exceptUid) = 0;
  virtual std::vector<PlayerRecord> ranking(RankOrder order, const std::string* city, int limit) = 0;
  virtual std::vector<PlayerRecord> players(const std::vector<int64_t>& uids) = 0;
  virtual std::vector<PlayerRecord> bots() = 0;

  virtual void addLedger(const LedgerRow& row) = 0;

  virtual std::vector<PetRecord> pets(int64_t uid) = 0;
  virtual std::map<int64_t, std::vector<PetRecord>> petsOf(const std::vector<int64_t>& uids) = 0;
  virtual void savePet(int64_t uid, const PetRecord& pet) = 0;

  virtual std::vector<MailRecord> mails(int64_t uid) = 0;
  // The mails that still hold something to read or claim: all but claimed activity mails.
  virtual int64_t unreadMails(int64_t uid) = 0;
  virtual int64_t insertMail(const MailRecord& m) = 0;
  virtual void updateMail(const MailRecord& m) = 0;
  virtual void deleteMail(int64_t id) = 0;

  // Once-only claims: (kind, key) within a period (a day, a week, or 0 for ever).
  virtual bool claimed(int64_t uid, const std::string& kind, int64_t key, int64_t period) = 0;
  virtual void addClaim(int64_t uid, const std::string& kind, int64_t key, int64_t period) = 0;
  // Every claim of a player in the periods 0 (for ever), day and week, in one read.
  virtual std::vector<ClaimRecord> claims(int64_t uid, int64_t day, int64_t week) = 0;

  virtual std::optional<OrderRecord> order(const std::string& orderId) = 0;
  virtual void insertOrder(const OrderRecord& o) = 0;

  virtual bool giftSent(int64_t uid, int64_t friendUid, int64_t day) = 0;
  virtual void addGift(int64_t uid, int64_t friendUid, int64_t day) = 0;
  virtual std::vector<int64_t> giftsSentOn(int64_t uid, int64_t day) = 0;  // the friends given a heart that day
  virtual std::vector<int64_t> friends(int64_t uid) = 0;
  virtual void addFriend(int64_t uid, int64_t friendUid) = 0;

  virtual std::optional<std::string> meta(const std::string& key) = 0;
  virtual void setMeta(const std::string& key, const std::string& value) = 0;
};

class Storage {
 public:
  virtual ~Storage() = default;
  // A write transaction takes the database's write lock up front, so two requests of one player
  // can never interleave their read-modify-write.
  virtual std::unique_ptr<StorageTx> begin(bool write) = 0;
  // Runs work in a write transaction and returns once it is committed. Work queued by several
  // threads may share one transaction (one commit for many requests), each in a savepoint of its
  // own: work that throws is rolled back alone, and its exception is rethrown here. Work must not
  // call commit(); it may be run more than once, from the start: first in the calling thread,
  // at the same time as other work, with its writes kept back until they are checked, and again
  // if that check or the shared transaction fails. Only the run whose writes are committed counts:
  // the last one.
  // meanwhile, when given, may run in the calling thread while the writes of work's first run
  // wait for their commit (never when that run ended in an exception), with the writer perhaps
  // running work again at the same time; an exception from it is dropped. write still returns
  // only once the commit is done.
  // part: where the request's player lives (partOfUid, partOfAccount). Work commits in that part
  // alone: it reads every part, but writes to another player's part only a mail or a friend
  // entry, which are delivered there once the commit is done.
  virtual void write(int part, const std::function<void(StorageTx&)>& work, const std::function<void()>& meanwhile) = 0;
  void write(const std::function<void(StorageTx&)>& work, const std::function<void()>& meanwhile) {
    write(0, work, meanwhile);
  }
  void write(const std::function<void(StorageTx&)>& work) { write(0, work, {}); }

  // A database may be split into parts, each a file with a writer of its own, so that the
  // requests of players in different parts commit side by side. A player and everything of his
  // live in one part; what must be unique across players is settled before the request that
  // needs it (reserveName, reserveOrder). With one part these are all trivial.
  virtual int parts() const { return 1; }
  virtual int partOfUid(int64_t) const { return 0; }
  virtual int partOfAccount(const std::string&, const std::string&) const { return 0; }
  // Holds name for uid from now on: false when another player holds it. Done before the request
  // that sets the name, and settled after it, whatever its outcome.
  virtual bool reserveName(const std::string&, int64_t) { return true; }
  // Gives up each of names that uid holds but his record does not show.
  virtual void settleNames(int64_t, const std::vector<std::string>&) {}
  // Ties an order id to one player and product for ever: false when it is tied to others.
  virtual bool reserveOrder(const std::string&, int64_t, int) { return true; }
};

// Opens (and creates or migrates) a SQLite database in WAL mode. parts: how many files a new
// database is split into (path, then path.part1 and on); 0 takes what the database was made
// with, and a number that differs from it is refused. With cores given, each file's writer gets a
// core of its own when the process may run on enough of them, and the share is left in *cores
// for the server's other threads (nullopt when there was none).
std::unique_ptr<Storage> openSqliteStorage(const std::string& path, int connections, std::string* error, int parts = 0,
                                           std::optional<CoreShare>* cores = nullptr);

}  // namespace quillet::server

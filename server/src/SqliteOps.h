/*
 * Declares the queries of a storage transaction for one SQLite connection, with two helpers that
 * sort player lists. The class adds no transaction of its own: SqliteTx derives from it to begin
 * and end one around these calls, while SqliteStorage also uses it bare to read the ranking
 * entries on opening. State lives in the connection, including the ranking board and the part's
 * place among the parts, so those must be set before the calls that use them.
 */
#pragma once
#include "RankBoard.h"
#include "SqliteConnection.h"
#include "Storage.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillet::server::sqlite {

// A ranking's order: best first, then by uid.
void sortRanked(std::vector<PlayerRecord>& list, RankOrder order);
void sortByUid(std::vector<PlayerRecord>& list);

// The queries, on one connection, inside whatever transaction the caller holds.
class SqliteOps : public StorageTx {
 public:
  // The connection is borrowed: it must not be null and has to outlive this object, which never
  // closes it.
  explicit SqliteOps(Connection* conn) : conn_(conn) {}
  // The shared write transaction is committed by the writer, never by the work it runs.
  void commit() override { throw std::logic_error("commit() inside Storage::write"); }

  std::optional<PlayerRecord> player(int64_t uid) override;
  std::optional<int64_t> findAccount(const std::string& channel, const std::string& username) override;
  std::vector<int64_t> findByUsername(const std::string& username) override;
  int64_t insertPlayer(const PlayerRecord& p) override;
  void updatePlayer(const PlayerRecord& p) override;
  // Pass as before the record as it was read, unaltered; a difference missing there is a column
  // not written.
  void updatePlayer(const PlayerRecord& p, const PlayerRecord& before) override;
  bool nicknameTaken(const std::string& nickname, int64_t exceptUid) override;
  std::vector<PlayerRecord> ranking(RankOrder order, const std::string* city, int limit) override;
  // Every player's ranking entry as this connection sees the table.
  std::vector<std::pair<int64_t, RankBoard::Entry>> rankEntries();
  std::vector<PlayerRecord> players(const std::vector<int64_t>& uids) override;
  std::vector<PlayerRecord> bots() override;
  void addLedger(const LedgerRow& r) override;
  std::vector<PetRecord> pets(int64_t uid) override;
  std::map<int64_t, std::vector<PetRecord>> petsOf(const std::vector<int64_t>& uids) override;
  void savePet(int64_t uid, const PetRecord& pet) override;
  std::vector<MailRecord> mails(int64_t uid) override;
  int64_t unreadMails(int64_t uid) override;
  int64_t insertMail(const MailRecord& m) override;
  void updateMail(const MailRecord& m) override;
  void deleteMail(int64_t id) override;
  bool claimed(int64_t uid, const std::string& kind, int64_t key, int64_t period) override;
  void addClaim(int64_t uid, const std::string& kind, int64_t key, int64_t period) override;
  std::vector<ClaimRecord> claims(int64_t uid, int64_t day, int64_t week) override;
  std::optional<OrderRecord> order(const std::string& orderId) override;
  void insertOrder(const OrderRecord& o) override;
  bool giftSent(int64_t uid, int64_t friendUid, int64_t day) override;
  void addGift(int64_t uid, int64_t friendUid, int64_t day) override;
  std::vector<int64_t> giftsSentOn(int64_t uid, int64_t day) override;
  std::vector<int64_t> friends(int64_t uid) override;
  void addFriend(int64_t uid, int64_t friendUid) override;
  std::optional<std::string> meta(const std::string& key) override;
  void setMeta(const std::string& key, const std::string& value) override;

  // Gives out the same connection the queries run on, so statements run through it join the same
  // transaction.
  Connection& connection() { return *conn_; }

 protected:
  // Open to derived classes: SqliteTx runs its BEGIN, COMMIT and ROLLBACK on it and then hands it
  // back to the storage.
  Connection* conn_;
};

}  // namespace quillet::server::sqlite

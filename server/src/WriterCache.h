#pragma once
// What the writer remembers of what it read, and the operations that keep it true.
#include "Drafts.h"
#include "RankBoard.h"
#include "SqliteOps.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillet::server::sqlite {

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

  std::optional<PlayerRecord> player(int64_t uid) override;
  int64_t insertPlayer(const PlayerRecord& p) override;
  void updatePlayer(const PlayerRecord& p) override;
  void updatePlayer(const PlayerRecord& p, const PlayerRecord& before) override;
  std::vector<PetRecord> pets(int64_t uid) override;
  void savePet(int64_t uid, const PetRecord& pet) override;
  std::vector<ClaimRecord> claims(int64_t uid, int64_t day, int64_t week) override;
  void addClaim(int64_t uid, const std::string& kind, int64_t key, int64_t period) override;
  int64_t unreadMails(int64_t uid) override;
  int64_t insertMail(const MailRecord& m) override;
  void updateMail(const MailRecord& m) override;
  void deleteMail(int64_t id) override;

 private:
  // Remembered so that a rolled-back request takes everything of its players with it, and so
  // that a draft that read them before this change is not applied.
  void touch(int64_t uid, Part part);
  void mailChanged();
  WriterCache& cache_;
};

}  // namespace quillet::server::sqlite

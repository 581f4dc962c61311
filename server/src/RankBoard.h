#pragma once
#include "Storage.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillet::server::sqlite {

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

  void put(const std::vector<std::pair<int64_t, Entry>>& changes);
  void reset(const std::vector<std::pair<int64_t, Entry>>& all);
  // The uids of the first limit players, best first and then by uid.
  std::vector<int64_t> top(RankOrder order, const std::string* city, int limit) const;

 private:
  using Ranked = std::set<std::pair<int64_t, int64_t>>;  // (-score, uid)
  void putLocked(int64_t uid, const Entry& e);

  mutable std::mutex mutex_;
  std::unordered_map<int64_t, Entry> entries_;
  Ranked best_, week_;
  std::unordered_map<std::string, Ranked> cities_;
};

}  // namespace quillet::server::sqlite

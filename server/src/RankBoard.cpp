/*
 * Keeps the latest entry of each player beside sorted sets of the named ones, by best score, by
 * week score and by city, so that top() mostly reads from the front of a set. put() and reset()
 * hold the lock for their whole batch, so a reader sees all of it or none. putLocked() expects the
 * lock to be held.
 */
#include "RankBoard.h"

namespace quillet::server::sqlite {

void RankBoard::put(const std::vector<std::pair<int64_t, Entry>>& changes) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [uid, e] : changes) putLocked(uid, e);
}

void RankBoard::reset(const std::vector<std::pair<int64_t, Entry>>& all) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  best_.clear();
  week_.clear();
  cities_.clear();
  for (const auto& [uid, e] : all) putLocked(uid, e);
}

std::vector<int64_t> RankBoard::top(RankOrder order, const std::string* city, int limit) const {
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

void RankBoard::putLocked(int64_t uid, const Entry& e) {
  auto [it, fresh] = entries_.try_emplace(uid);
  Entry& old = it->second;
  if (!fresh && old == e) return;
  // The sets are keyed by score, so the old keys must go before the entry is overwritten: a best
  // rising from 500 to 700 erases {-500, uid} and then inserts {-700, uid}.
  if (!fresh && old.named) {
    best_.erase({-old.best, uid});
    week_.erase({-old.week, uid});
    auto c = cities_.find(old.city);
    // A city's set is dropped with its last player, so cities nobody is in do not pile up.
    if (c != cities_.end() && c->second.erase({-old.week, uid}) && c->second.empty()) cities_.erase(c);
  }
  old = e;
  if (e.named) {
    best_.insert({-e.best, uid});
    week_.insert({-e.week, uid});
    cities_[e.city].insert({-e.week, uid});
  }
}

}  // namespace quillet::server::sqlite

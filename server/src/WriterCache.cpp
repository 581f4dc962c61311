/*
 * Answers the writer's reads from memory where it can and keeps that memory true as rows change. A
 * read looks in cache_ first, and on a miss asks the SqliteOps method of the same name and stores
 * the result. A write notes the change through touch() or mailChanged(), drops or replaces the
 * remembered copy and hands the write down to SqliteOps. Those notes let requestFailed() forget
 * what a rolled-back request had changed.
 */
#include "WriterCache.h"

namespace quillet::server::sqlite {

std::optional<PlayerRecord> CachedOps::player(int64_t uid) {
  if (auto it = cache_.players.find(uid); it != cache_.players.end()) return it->second;
  auto p = SqliteOps::player(uid);
  // A missing player is not remembered, so asking for that uid again goes to the database again.
  if (p) cache_.players[uid] = *p;
  return p;
}

int64_t CachedOps::insertPlayer(const PlayerRecord& p) {
  const int64_t uid = SqliteOps::insertPlayer(p);
  touch(uid, Part::Row);
  // Anything read for this uid before its row existed is out of date now.
  cache_.forget(uid);
  cache_.ranks.push_back({uid, RankBoard::of(p)});
  return uid;
}

void CachedOps::updatePlayer(const PlayerRecord& p) {
  touch(p.uid, Part::Row);
  cache_.players.erase(p.uid);
  SqliteOps::updatePlayer(p);
  // With no earlier row to compare against, the entry is queued even when it has not changed.
  cache_.ranks.push_back({p.uid, RankBoard::of(p)});
}

void CachedOps::updatePlayer(const PlayerRecord& p, const PlayerRecord& before) {
  touch(p.uid, Part::Row);
  SqliteOps::updatePlayer(p, before);
  cache_.players[p.uid] = p;  // the row as it now is: the unchanged columns equal before's
  if (auto entry = RankBoard::of(p); entry != RankBoard::of(before)) cache_.ranks.push_back({p.uid, std::move(entry)});
}

std::vector<PetRecord> CachedOps::pets(int64_t uid) {
  if (auto it = cache_.pets.find(uid); it != cache_.pets.end()) return it->second;
  return cache_.pets[uid] = SqliteOps::pets(uid);
}

void CachedOps::savePet(int64_t uid, const PetRecord& pet) {
  touch(uid, Part::Pets);
  cache_.pets.erase(uid);
  SqliteOps::savePet(uid, pet);
}

std::vector<ClaimRecord> CachedOps::claims(int64_t uid, int64_t day, int64_t week) {
  // One day and week are kept per player; asking for another pair reads anew and replaces them.
  if (auto it = cache_.claims.find(uid); it != cache_.claims.end() && it->second.day == day && it->second.week == week)
    return it->second.list;
  auto list = SqliteOps::claims(uid, day, week);
  cache_.claims[uid] = {day, week, list};
  return list;
}

void CachedOps::addClaim(int64_t uid, const std::string& kind, int64_t key, int64_t period) {
  touch(uid, Part::Claims);
  cache_.claims.erase(uid);
  SqliteOps::addClaim(uid, kind, key, period);
}

int64_t CachedOps::unreadMails(int64_t uid) {
  if (auto it = cache_.unread.find(uid); it != cache_.unread.end()) return it->second;
  return cache_.unread[uid] = SqliteOps::unreadMails(uid);
}

int64_t CachedOps::insertMail(const MailRecord& m) {
  touch(m.uid, Part::Mails);
  cache_.unread.erase(m.uid);
  return SqliteOps::insertMail(m);
}

void CachedOps::updateMail(const MailRecord& m) {
  mailChanged();
  SqliteOps::updateMail(m);
}

void CachedOps::deleteMail(int64_t id) {
  mailChanged();
  SqliteOps::deleteMail(id);
}

void CachedOps::touch(int64_t uid, Part part) {
  cache_.touched.push_back(uid);
  cache_.versions.mark(uid, part);
}

void CachedOps::mailChanged() {
  cache_.mailsTouched = true;
  cache_.unread.clear();
  cache_.versions.mailsChangedAt.store(cache_.versions.underWay, std::memory_order_relaxed);
}

}  // namespace quillet::server::sqlite

/*
 * Carries one request's work from the caller's thread to the writer. Reads go to the cache or to a
 * snapshot and are noted in reads_ with the job number they are true as of; writes are noted in
 * written_ and queued in writes_ without touching the storage. The writer has to use current(),
 * apply() and publish() in that order, the last one after its commit, because publish() moves the
 * rows away.
 */
#include "Drafts.h"

namespace quillet::server::sqlite {

bool DraftTx::current() const {
  // The comparison is strict because a read already holds the job it is numbered with: for a read
  // as of 7, a mark of 7 still passes and a mark of 8 does not.
  for (const Read& r : reads_)
    if (versions_.lastChange(r.uid, r.part) > r.seq) return false;
  return true;
}

void DraftTx::apply(StorageTx& tx) const {
  for (const auto& w : writes_) w(tx);
}

void DraftTx::publish(uint64_t seq) {
  // The last use of the rows: they move into the cache.
  for (auto& [uid, row] : rows_)
    cache_.put(uid, &DraftCache::Entry::row, std::optional<PlayerRecord>(std::move(row)), seq);
  // Only the row is known in full after a write. For pets and claims the draft holds single
  // changes, not the resulting list, so the cached piece is dropped instead of replaced.
  for (const auto& [uid, parts] : written_) {
    if (parts & bit(Part::Pets)) cache_.drop(uid, &DraftCache::Entry::pets);
    if (parts & bit(Part::Claims)) cache_.drop(uid, &DraftCache::Entry::claims);
  }
}

std::optional<PlayerRecord> DraftTx::player(int64_t uid) {
  return cachedRead(uid, Part::Row, &DraftCache::Entry::row, [&](StorageTx& tx) { return tx.player(uid); });
}

std::optional<int64_t> DraftTx::findAccount(const std::string& channel, const std::string& username) {
  if (auto uid = cache_.account(channel, username)) return uid;
  auto uid = snapshot().findAccount(channel, username);
  if (uid) cache_.putAccount(channel, username, *uid);
  return uid;
}

std::vector<PetRecord> DraftTx::pets(int64_t uid) {
  return cachedRead(uid, Part::Pets, &DraftCache::Entry::pets, [&](StorageTx& tx) { return tx.pets(uid); });
}

std::vector<ClaimRecord> DraftTx::claims(int64_t uid, int64_t day, int64_t week) {
  return cachedRead(
             uid, Part::Claims, &DraftCache::Entry::claims,
             [&](StorageTx& tx) {
               return DraftCache::Claims{day, week, tx.claims(uid, day, week)};
             },
             [&](const DraftCache::Claims& c) { return c.day == day && c.week == week; })
      .list;
}

bool DraftTx::claimed(int64_t uid, const std::string& kind, int64_t key, int64_t period) {
  guard(uid, Part::Claims);
  return fromSnapshot(uid, Part::Claims, [&](StorageTx& tx) { return tx.claimed(uid, kind, key, period); });
}

std::vector<MailRecord> DraftTx::mails(int64_t uid) {
  guard(uid, Part::Mails);
  return fromSnapshot(uid, Part::Mails, [&](StorageTx& tx) { return tx.mails(uid); });
}

int64_t DraftTx::unreadMails(int64_t uid) {
  return cachedRead(uid, Part::Mails, &DraftCache::Entry::unread, [&](StorageTx& tx) { return tx.unreadMails(uid); });
}

void DraftTx::updatePlayer(const PlayerRecord& p) {
  keepRow(p);
  writes_.push_back([p](StorageTx& tx) { tx.updatePlayer(p); });
}

void DraftTx::updatePlayer(const PlayerRecord& p, const PlayerRecord& before) {
  keepRow(p);
  updates_.emplace_back(p, before);
  // The function holds an index, not a reference, since updates_ may move its elements when it
  // grows.
  writes_.push_back(
      [this, i = updates_.size() - 1](StorageTx& tx) { tx.updatePlayer(updates_[i].first, updates_[i].second); });
}

void DraftTx::addLedger(const LedgerRow& row) {
  ledger_.push_back(row);
  writes_.push_back([this, i = ledger_.size() - 1](StorageTx& tx) { tx.addLedger(ledger_[i]); });
}

void DraftTx::savePet(int64_t uid, const PetRecord& pet) {
  wrote(uid, Part::Pets);
  writes_.push_back([uid, pet](StorageTx& tx) { tx.savePet(uid, pet); });
}

void DraftTx::addClaim(int64_t uid, const std::string& kind, int64_t key, int64_t period) {
  wrote(uid, Part::Claims);
  writes_.push_back([uid, kind, key, period](StorageTx& tx) { tx.addClaim(uid, kind, key, period); });
}

StorageTx& DraftTx::snapshot() {
  if (!snapshot_) {
    // If job 8 commits between these two steps, the snapshot has it while seen_ says 7, which
    // costs at most a needless rerun. In the other order the snapshot could lack job 8 while seen_
    // claimed it, and current() would miss the change.
    seen_ = versions_.committed.load(std::memory_order_acquire);
    snapshot_ = open_();
  }
  return *snapshot_;
}

void DraftTx::guard(int64_t uid, Part part) const {
  for (const auto& [who, parts] : written_)
    if (who == uid && (parts & bit(part))) throw NeedsWriter{};  // nothing read holds it
}

void DraftTx::wrote(int64_t uid, Part part) {
  for (auto& [who, parts] : written_)
    if (who == uid) {
      parts |= bit(part);
      return;
    }
  written_.emplace_back(uid, bit(part));
}

void DraftTx::keepRow(const PlayerRecord& p) {
  wrote(p.uid, Part::Row);
  for (auto& [uid, row] : rows_)
    if (uid == p.uid) {
      row = p;
      return;
    }
  rows_.emplace_back(p.uid, p);
}

}  // namespace quillet::server::sqlite

#pragma once
// The drafts: a request's work run ahead in the caller's thread, and what they read without a
// snapshot.
#include "Storage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quillet::server::sqlite {

// What a player's data is made of, for telling which part of it changed.
enum class Part : unsigned { Row, Pets, Claims, Mails };
constexpr size_t kParts = 4;

// When players' data last changed, for the drafts (see DraftTx). The writer numbers every job
// it runs, from 1, in the order it runs them; a mark is the number of the job that last changed
// a part of a player's data, by slots of players (two players may share a slot, which at worst
// sends a draft back to the writer). Only the writer sets them and only the writer's check
// relies on them; drafts read them only to skip cached pieces that are already out of date.
// A cached piece of a player whose slot another player's change has marked since is not used,
// so the slots are many (a quarter of a million) and scattered by a hash: the players of one of
// a database's files all have uids of one remainder, and the uid's low bits alone left most of
// the slots to players of other files.
// A key's top bits after a multiplicative hash: keys of one remainder spread over all 2^bits values.
inline size_t scatter(int64_t key, int bits) {
  return static_cast<size_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

struct Versions {
  static constexpr int kSlotBits = 18;
  static constexpr size_t kSlots = size_t{1} << kSlotBits;
  static size_t slot(int64_t uid) { return scatter(uid, kSlotBits); }

  Versions() {
    for (auto& part : changedAt) {
      part.reset(new std::atomic<uint64_t>[kSlots]);
      for (size_t i = 0; i < kSlots; ++i) part[i].store(0, std::memory_order_relaxed);
    }
  }
  // On the writer: the job under way changed this part of uid's data.
  void mark(int64_t uid, Part part) {
    changedAt[static_cast<size_t>(part)][slot(uid)].store(underWay, std::memory_order_relaxed);
  }
  // The last job that may have changed this part of uid's data.
  uint64_t lastChange(int64_t uid, Part part) const {
    uint64_t last = std::max(changedAt[static_cast<size_t>(part)][slot(uid)].load(std::memory_order_relaxed),
                             everythingChangedAt.load(std::memory_order_relaxed));
    if (part == Part::Mails) last = std::max(last, mailsChangedAt.load(std::memory_order_relaxed));
    return last;
  }

  std::array<std::unique_ptr<std::atomic<uint64_t>[]>, kParts> changedAt;
  std::atomic<uint64_t> mailsChangedAt{0};       // a mail changed whose player is not known
  std::atomic<uint64_t> everythingChangedAt{0};  // another connection committed
  // The last job of the last committed transaction: every job up to it is committed or undone.
  std::atomic<uint64_t> committed{0};
  uint64_t underWay = 0;  // the writer's own: the job it runs now
  uint64_t next = 1;      // the writer's own: the number the next job gets
};

// What drafts read without opening a snapshot: players' rows, pets, claims and unread counts,
// and the uids of accounts. Each piece is kept with the number of a committed job and holds
// every change up to it; the writer's check on applying a draft decides whether it still holds,
// so a piece here may be old but is never wrong for its number.
class DraftCache {
 public:
  template <class T>
  struct Piece {
    bool has = false;
    uint64_t seq = 0;
    T value{};
  };
  struct Claims {
    int64_t day = 0, week = 0;
    std::vector<ClaimRecord> list;
  };
  struct Entry {
    Piece<std::optional<PlayerRecord>> row;
    Piece<std::vector<PetRecord>> pets;
    Piece<Claims> claims;
    Piece<int64_t> unread;
  };

  // The piece when it is there and no older than notBefore.
  template <class T>
  bool get(int64_t uid, Piece<T> Entry::*which, uint64_t notBefore, T& out, uint64_t& seq) {
    Shard& shard = shardOf(uid);
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto it = shard.entries.find(uid);
    if (it == shard.entries.end()) return false;
    const Piece<T>& piece = it->second.*which;
    if (!piece.has || piece.seq < notBefore) return false;
    out = piece.value;
    seq = piece.seq;
    return true;
  }
  // Keeps the piece unless a newer one is there.
  template <class T>
  void put(int64_t uid, Piece<T> Entry::*which, T value, uint64_t seq) {
    Shard& shard = shardOf(uid);
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto it = shard.entries.find(uid);
    if (it == shard.entries.end()) {
      if (shard.entries.size() >= kMaxPerShard) shard.entries.clear();  // bounded, and refilled by use
      it = shard.entries.emplace(uid, Entry{}).first;
    }
    Piece<T>& piece = it->second.*which;
    if (piece.has && piece.seq >= seq) return;
    piece.has = true;
    piece.seq = seq;
    piece.value = std::move(value);
  }
  template <class T>
  void drop(int64_t uid, Piece<T> Entry::*which) {
    Shard& shard = shardOf(uid);
    std::lock_guard<std::mutex> lock(shard.mutex);
    if (auto it = shard.entries.find(uid); it != shard.entries.end()) (it->second.*which).has = false;
  }
  // An account's uid never changes once it is made.
  std::optional<int64_t> account(const std::string& channel, const std::string& username) {
    const std::string key = accountKey(channel, username);
    Shard& shard = shardOf(static_cast<int64_t>(std::hash<std::string>{}(key)));
    std::lock_guard<std::mutex> lock(shard.mutex);
    auto it = shard.accounts.find(key);
    if (it == shard.accounts.end()) return std::nullopt;
    return it->second;
  }
  void putAccount(const std::string& channel, const std::string& username, int64_t uid) {
    std::string key = accountKey(channel, username);
    Shard& shard = shardOf(static_cast<int64_t>(std::hash<std::string>{}(key)));
    std::lock_guard<std::mutex> lock(shard.mutex);
    if (shard.accounts.size() >= kMaxPerShard) shard.accounts.clear();
    shard.accounts.emplace(std::move(key), uid);
  }

 private:
  // As many players as Versions has slots: past it a full shard is emptied, and players who come
  // back in turn then find nothing kept.
  static constexpr int kShardBits = 6;
  static constexpr size_t kShards = size_t{1} << kShardBits;
  static constexpr size_t kMaxPerShard = Versions::kSlots / kShards;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<int64_t, Entry> entries;
    std::unordered_map<std::string, int64_t> accounts;
  };
  // Scattered as the slots are, or the players of one file would fill a quarter of the shards.
  Shard& shardOf(int64_t key) { return shards_[scatter(key, kShardBits)]; }
  static std::string accountKey(const std::string& channel, const std::string& username) {
    return std::to_string(channel.size()) + ":" + channel + username;
  }
  std::array<Shard, kShards> shards_;
};

// Thrown inside a draft by anything it cannot defer or vouch for: the work then runs on the writer.
struct NeedsWriter {};

// A request's work run first in the caller's own thread, with its writes kept instead of made.
// It reads what DraftCache holds and opens a snapshot only for the rest. The one writer then only
// checks that nothing the draft read has changed since and makes the kept writes: the rules, the
// parsing and the reads are done by then, in parallel on the callers' threads. Anything else goes
// back to the writer, which runs the work again as if there had been no draft: a read of what
// the draft cannot vouch for, a write it cannot keep (one whose result the work uses, such as a
// new row's id), a read of what the draft itself wrote, a failure of the snapshot, or a change
// since it was read.
class DraftTx : public StorageTx {
 public:
  using OpenSnapshot = std::function<std::unique_ptr<StorageTx>()>;
  DraftTx(DraftCache& cache, const Versions& versions, OpenSnapshot open)
      : cache_(cache), versions_(versions), open_(std::move(open)) {
    // A round's request reads four pieces and keeps two or three writes: room for them at once.
    reads_.reserve(8);
    writes_.reserve(8);
    // Pairs with the writer's commit: every mark of a job committed by now is seen below, so a
    // draft that only reads never takes a cached piece that a committed change made old.
    seen_ = versions_.committed.load(std::memory_order_acquire);
  }
  // The kept writes refer to the draft itself: it stays where it was made.
  DraftTx(const DraftTx&) = delete;
  DraftTx& operator=(const DraftTx&) = delete;
  void commit() override { throw std::logic_error("commit() inside Storage::write"); }

  // Ends the snapshot, so that its connection is free while the writer applies.
  void endRead() { snapshot_.reset(); }
  bool empty() const { return writes_.empty(); }
  bool usedCache() const { return usedCache_; }
  // On the writer, in its transaction: true when nothing the draft read has changed since.
  bool current() const;
  void apply(StorageTx& tx) const;
  // Once the writes are committed as job number seq: what they wrote is true as of it. The
  // draft's last use: its rows move into the cache.
  void publish(uint64_t seq);

  std::optional<PlayerRecord> player(int64_t uid) override;
  // An account not found leads to a new one, which only the writer makes: a found uid is all
  // there is to know, and it needs no check.
  std::optional<int64_t> findAccount(const std::string& channel, const std::string& username) override;
  std::vector<PetRecord> pets(int64_t uid) override;
  std::vector<ClaimRecord> claims(int64_t uid, int64_t day, int64_t week) override;
  bool claimed(int64_t uid, const std::string& kind, int64_t key, int64_t period) override;
  std::vector<MailRecord> mails(int64_t uid) override;
  int64_t unreadMails(int64_t uid) override;

  void updatePlayer(const PlayerRecord& p) override;
  void updatePlayer(const PlayerRecord& p, const PlayerRecord& before) override;
  void addLedger(const LedgerRow& row) override;
  void savePet(int64_t uid, const PetRecord& pet) override;
  void addClaim(int64_t uid, const std::string& kind, int64_t key, int64_t period) override;

  // The rest reads what players share (names, rankings, orders, gifts) or writes what the work
  // reads back: the writer's.
  std::vector<int64_t> findByUsername(const std::string&) override { throw NeedsWriter{}; }
  int64_t insertPlayer(const PlayerRecord&) override { throw NeedsWriter{}; }
  bool nicknameTaken(const std::string&, int64_t) override { throw NeedsWriter{}; }
  std::vector<PlayerRecord> ranking(RankOrder, const std::string*, int) override { throw NeedsWriter{}; }
  std::vector<PlayerRecord> players(const std::vector<int64_t>&) override { throw NeedsWriter{}; }
  std::vector<PlayerRecord> bots() override { throw NeedsWriter{}; }
  std::map<int64_t, std::vector<PetRecord>> petsOf(const std::vector<int64_t>&) override { throw NeedsWriter{}; }
  int64_t insertMail(const MailRecord&) override { throw NeedsWriter{}; }
  void updateMail(const MailRecord&) override { throw NeedsWriter{}; }
  void deleteMail(int64_t) override { throw NeedsWriter{}; }
  std::optional<OrderRecord> order(const std::string&) override { throw NeedsWriter{}; }
  void insertOrder(const OrderRecord&) override { throw NeedsWriter{}; }
  bool giftSent(int64_t, int64_t, int64_t) override { throw NeedsWriter{}; }
  void addGift(int64_t, int64_t, int64_t) override { throw NeedsWriter{}; }
  std::vector<int64_t> giftsSentOn(int64_t, int64_t) override { throw NeedsWriter{}; }
  std::vector<int64_t> friends(int64_t) override { throw NeedsWriter{}; }
  void addFriend(int64_t, int64_t) override { throw NeedsWriter{}; }
  std::optional<std::string> meta(const std::string&) override { throw NeedsWriter{}; }
  void setMeta(const std::string&, const std::string&) override { throw NeedsWriter{}; }

 private:
  struct Read {
    int64_t uid;
    Part part;
    uint64_t seq;  // what was read holds every change up to this job
  };
  static unsigned bit(Part part) { return 1u << static_cast<unsigned>(part); }

  // A piece from the cache when it is there, is not known to be out of date and suits the
  // caller; otherwise read off the snapshot and cached as true as of it.
  template <class T, class Load, class Suits>
  T cachedRead(int64_t uid, Part part, DraftCache::Piece<T> DraftCache::Entry::*which, Load load, Suits suits) {
    guard(uid, part);
    T value{};
    uint64_t seq = 0;
    if (cache_.get(uid, which, versions_.lastChange(uid, part), value, seq) && suits(value)) {
      reads_.push_back({uid, part, seq});
      usedCache_ = true;
      return value;
    }
    value = fromSnapshot(uid, part, load);
    if (worthKeeping(value)) cache_.put(uid, which, value, seen_);
    return value;
  }
  template <class Load>
  std::invoke_result_t<Load, StorageTx&> fromSnapshot(int64_t uid, Part part, Load load) {
    auto value = load(snapshot());
    reads_.push_back({uid, part, seen_});
    return value;
  }
  // Players that do not exist are not kept: anyone can ask for any uid.
  static bool worthKeeping(const std::optional<PlayerRecord>& row) { return row.has_value(); }
  template <class T>
  static bool worthKeeping(const T&) {
    return true;
  }
  template <class T, class Load>
  T cachedRead(int64_t uid, Part part, DraftCache::Piece<T> DraftCache::Entry::*which, Load load) {
    return cachedRead(uid, part, which, load, [](const T&) { return true; });
  }

  // The snapshot, opened at the first read that needs it. The last committed job is read
  // before the snapshot begins, so the snapshot holds at least every job up to it.
  StorageTx& snapshot();
  void guard(int64_t uid, Part part) const;
  void wrote(int64_t uid, Part part);
  void keepRow(const PlayerRecord& p);

  DraftCache& cache_;
  const Versions& versions_;
  OpenSnapshot open_;
  std::unique_ptr<StorageTx> snapshot_;
  uint64_t seen_ = 0;
  bool usedCache_ = false;
  std::vector<Read> reads_;
  std::vector<std::pair<int64_t, unsigned>> written_;
  std::vector<std::pair<int64_t, PlayerRecord>> rows_;  // each written row as it ends
  // The kept writes, in order. A record too large for a function's own room would cost each
  // write an allocation of its own: the records are kept here and the writes refer to them.
  std::vector<std::function<void(StorageTx&)>> writes_;
  std::vector<std::pair<PlayerRecord, PlayerRecord>> updates_;  // a row as it ends, and before
  std::vector<LedgerRow> ledger_;
};

}  // namespace quillet::server::sqlite

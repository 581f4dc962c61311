#include "PartedStorage.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <stdexcept>

namespace quillet::server::sqlite {

namespace {

// Where rows live on disk follows from it, so it must stay the same across builds and runs.
uint64_t stableHash(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char ch : text) {
    h ^= ch;
    h *= 1099511628211ull;
  }
  return h;
}

// The parts' own tables are read and written with plain statements on a real transaction; a
// draft cannot keep such a write, so the work goes to the writer.
Connection& connectionOf(StorageTx& tx) {
  if (auto* ops = dynamic_cast<SqliteOps*>(&tx)) return ops->connection();
  throw NeedsWriter{};
}

class PartedStorage;

// A transaction over all parts. In a request's run (Mode::Run) the player's part is the writer's
// transaction, and other parts are read in transactions of their own; a mail or a friend entry
// for a player elsewhere goes to the outbox, to be delivered after the commit. begin() gives the
// other modes: reads of every part (Read), or writes in each part touched, each committed on its
// own (Write: only the rivals' seeding and tools use it, and what they write can be written again).
class RoutingTx final : public StorageTx {
 public:
  enum class Mode { Run, Read, Write };
  RoutingTx(PartedStorage& owner, Mode mode, int home, StorageTx* local);
  void commit() override {
    if (mode_ == Mode::Run) throw std::logic_error("commit() inside Storage::write");
    // The first part last: it holds what tells that such a write was done (the seeding's mark),
    // so a stop midway leaves it to be done again.
    for (size_t i = opened_.size(); i-- > 0;)
      if (opened_[i]) opened_[i]->commit();
  }
  bool sentAway() const { return sentAway_; }

  std::optional<PlayerRecord> player(int64_t uid) override { return at(partOfUid(uid)).player(uid); }
  std::optional<int64_t> findAccount(const std::string& channel, const std::string& username) override;
  std::vector<int64_t> findByUsername(const std::string& username) override {
    std::vector<int64_t> out;
    for (int p = 0; p < count(); ++p)
      for (int64_t uid : at(p).findByUsername(username)) out.push_back(uid);
    std::sort(out.begin(), out.end());
    return out;
  }
  int64_t insertPlayer(const PlayerRecord& p) override;
  void updatePlayer(const PlayerRecord& p) override { forWrite(partOfUid(p.uid)).updatePlayer(p); }
  void updatePlayer(const PlayerRecord& p, const PlayerRecord& before) override {
    forWrite(partOfUid(p.uid)).updatePlayer(p, before);
  }
  bool nicknameTaken(const std::string& nickname, int64_t exceptUid) override;
  std::vector<PlayerRecord> ranking(RankOrder order, const std::string* city, int limit) override {
    std::vector<PlayerRecord> list;
    for (int p = 0; p < count(); ++p)
      for (auto& r : at(p).ranking(order, city, limit)) list.push_back(std::move(r));
    sortRanked(list, order);
    if (list.size() > static_cast<size_t>(std::max(limit, 0))) list.resize(static_cast<size_t>(std::max(limit, 0)));
    return list;
  }
  std::vector<PlayerRecord> players(const std::vector<int64_t>& uids) override {
    std::vector<PlayerRecord> out;
    for (const auto& [part, some] : byPart(uids))
      for (auto& r : at(part).players(some)) out.push_back(std::move(r));
    sortByUid(out);
    return out;
  }
  std::vector<PlayerRecord> bots() override {
    std::vector<PlayerRecord> out;
    for (int p = 0; p < count(); ++p)
      for (auto& r : at(p).bots()) out.push_back(std::move(r));
    sortByUid(out);
    return out;
  }
  void addLedger(const LedgerRow& row) override { forWrite(partOfUid(row.uid)).addLedger(row); }
  std::vector<PetRecord> pets(int64_t uid) override { return at(partOfUid(uid)).pets(uid); }
  std::map<int64_t, std::vector<PetRecord>> petsOf(const std::vector<int64_t>& uids) override {
    std::map<int64_t, std::vector<PetRecord>> out;
    for (const auto& [part, some] : byPart(uids))
      for (auto& [uid, list] : at(part).petsOf(some)) out[uid] = std::move(list);
    return out;
  }
  void savePet(int64_t uid, const PetRecord& pet) override { forWrite(partOfUid(uid)).savePet(uid, pet); }
  std::vector<MailRecord> mails(int64_t uid) override { return at(partOfUid(uid)).mails(uid); }
  int64_t unreadMails(int64_t uid) override { return at(partOfUid(uid)).unreadMails(uid); }
  int64_t insertMail(const MailRecord& m) override {
    const int part = partOfUid(m.uid);
    if (mode_ == Mode::Run && part != home_) {
      sendAway(part, "mail", m.uid, m.senderId, m.senderText, m.type, m.content, m.created);
      return 0;  // the mail gets its id where it is delivered
    }
    return forWrite(part).insertMail(m);
  }
  void updateMail(const MailRecord& m) override { forWrite(partOfUid(m.uid)).updateMail(m); }
  void deleteMail(int64_t id) override {
    // A mail is named by its id alone, which is unique only within its part: only a request's
    // run, which deletes its own player's mails, can tell which part.
    if (mode_ != Mode::Run) throw std::logic_error("deleteMail outside a request of the mail's player");
    local_->deleteMail(id);
  }
  bool claimed(int64_t uid, const std::string& kind, int64_t key, int64_t period) override {
    return at(partOfUid(uid)).claimed(uid, kind, key, period);
  }
  void addClaim(int64_t uid, const std::string& kind, int64_t key, int64_t period) override {
    forWrite(partOfUid(uid)).addClaim(uid, kind, key, period);
  }
  std::vector<ClaimRecord> claims(int64_t uid, int64_t day, int64_t week) override {
    return at(partOfUid(uid)).claims(uid, day, week);
  }
  // The orders paid to a player are kept in his part; that an order id belongs to one player
  // only is settled before (reserveOrder).
  std::optional<OrderRecord> order(const std::string& orderId) override {
    if (mode_ == Mode::Run) return local_->order(orderId);
    for (int p = 0; p < count(); ++p)
      if (auto o = at(p).order(orderId)) return o;
    return std::nullopt;
  }
  void insertOrder(const OrderRecord& o) override { forWrite(partOfUid(o.uid)).insertOrder(o); }
  bool giftSent(int64_t uid, int64_t friendUid, int64_t day) override {
    return at(partOfUid(uid)).giftSent(uid, friendUid, day);
  }
  void addGift(int64_t uid, int64_t friendUid, int64_t day) override {
    forWrite(partOfUid(uid)).addGift(uid, friendUid, day);
  }
  std::vector<int64_t> giftsSentOn(int64_t uid, int64_t day) override {
    return at(partOfUid(uid)).giftsSentOn(uid, day);
  }
  std::vector<int64_t> friends(int64_t uid) override { return at(partOfUid(uid)).friends(uid); }
  void addFriend(int64_t uid, int64_t friendUid) override {
    const int part = partOfUid(uid);
    if (mode_ == Mode::Run && part != home_) return sendAway(part, "friend", uid, friendUid, "", 0, "", 0);
    forWrite(part).addFriend(uid, friendUid);
  }
  std::optional<std::string> meta(const std::string& key) override {
    return at(mode_ == Mode::Run ? home_ : 0).meta(key);
  }
  void setMeta(const std::string& key, const std::string& value) override {
    forWrite(mode_ == Mode::Run ? home_ : 0).setMeta(key, value);
  }

 private:
  int count() const;
  int partOfUid(int64_t uid) const;
  StorageTx& at(int part);
  StorageTx& forWrite(int part) {
    if (mode_ == Mode::Run && part != home_) throw std::logic_error("a request wrote to another player's part");
    return at(part);
  }
  std::map<int, std::vector<int64_t>> byPart(const std::vector<int64_t>& uids) const {
    std::map<int, std::vector<int64_t>> out;
    for (int64_t uid : uids) out[partOfUid(uid)].push_back(uid);
    return out;
  }
  void sendAway(int part, const char* kind, int64_t uid, int64_t other, const std::string& senderText, int type,
                const std::string& content, int64_t created) {
    Stmt s(connectionOf(*local_),
           "INSERT INTO outbox (part, kind, uid, other, sender_text, type, content, created) VALUES (?, ?, ?, ?, ?, ?, "
           "?, ?)");
    s.bind(part)
        .bind(std::string(kind))
        .bind(uid)
        .bind(other)
        .bind(senderText)
        .bind(type)
        .bind(content)
        .bind(created)
        .run();
    sentAway_ = true;
  }

  PartedStorage& owner_;
  Mode mode_;
  int home_;
  StorageTx* local_;
  std::vector<std::unique_ptr<StorageTx>> opened_;
  bool sentAway_ = false;
};

class PartedStorage : public Storage {
 public:
  explicit PartedStorage(std::vector<std::unique_ptr<SqliteStorage>> list)
      : parts_(std::move(list)), delivering_(parts_.size()) {
    // What a stop left half done: deliveries not made, names reserved for requests that never
    // committed or never settled.
    for (int p = 0; p < parts(); ++p) deliver(p);
    for (int p = 0; p < parts(); ++p) {
      std::map<int64_t, std::vector<std::string>> unsettled;
      {
        auto tx = parts_[p]->begin(false);
        Stmt s(connectionOf(*tx), "SELECT uid, nickname FROM names WHERE settled = 0");
        while (s.step()) unsettled[s.i64(0)].push_back(s.text(1));
      }
      for (const auto& [uid, names] : unsettled) settleNames(uid, names);
    }
  }

  int parts() const override { return static_cast<int>(parts_.size()); }
  int partOfUid(int64_t uid) const override { return uid > 0 ? static_cast<int>(uid % parts()) : 0; }
  int partOfAccount(const std::string& channel, const std::string& username) const override {
    return partOfKey("a:" + std::to_string(channel.size()) + ":" + channel + username);
  }
  int partOfName(const std::string& name) const { return partOfKey("n:" + name); }
  int partOfOrder(const std::string& orderId) const { return partOfKey("o:" + orderId); }
  SqliteStorage& part(int p) { return *parts_[static_cast<size_t>(p)]; }

  std::unique_ptr<StorageTx> begin(bool write) override {
    return std::make_unique<RoutingTx>(*this, write ? RoutingTx::Mode::Write : RoutingTx::Mode::Read, 0, nullptr);
  }

  void write(int home, const std::function<void(StorageTx&)>& work, const std::function<void()>& meanwhile) override {
    if (home < 0 || home >= parts()) home = 0;
    std::atomic<bool> sent{false};
    part(home).write(
        home,
        [&](StorageTx& local) {
          RoutingTx tx(*this, RoutingTx::Mode::Run, home, &local);
          work(tx);
          if (tx.sentAway()) sent.store(true, std::memory_order_relaxed);
        },
        meanwhile);
    if (sent.load(std::memory_order_relaxed)) deliver(home);
  }

  bool reserveName(const std::string& name, int64_t uid) override {
    const int p = partOfName(name);
    bool held = false;
    part(p).write([&](StorageTx& tx) {
      Connection& c = connectionOf(tx);
      std::optional<int64_t> holder;
      {
        Stmt s(c, "SELECT uid FROM names WHERE nickname = ?");
        s.bind(name);
        if (s.step()) holder = s.i64(0);
      }
      held = !holder || *holder == uid;
      // Unsettled while the request that sets it is under way: a settling of another request
      // of the same player leaves it alone.
      if (held)
        Stmt(c, "INSERT OR REPLACE INTO names (nickname, uid, settled) VALUES (?, ?, 0)").bind(name).bind(uid).run();
    });
    return held;
  }

  void settleNames(int64_t uid, const std::vector<std::string>& names) override {
    std::string current;
    {
      auto tx = part(partOfUid(uid)).begin(false);
      if (auto p = tx->player(uid)) current = p->nickname;
    }
    auto given = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    for (int p = 0; p < parts(); ++p) {
      // Every name the player holds in this part: one of his requests' own, or one he held
      // settled before; the name his record shows stays, the others go.
      std::vector<std::pair<std::string, bool>> held;
      {
        auto tx = part(p).begin(false);
        Stmt s(connectionOf(*tx), "SELECT nickname, settled FROM names WHERE uid = ?");
        s.bind(uid);
        while (s.step()) held.emplace_back(s.text(0), s.i64(1) != 0);
      }
      std::vector<std::string> drop, settle;
      for (const auto& [name, settled] : held) {
        if (name == current) {
          if (!settled && given(name)) settle.push_back(name);
        } else if (settled || given(name)) {
          drop.push_back(name);
        }
      }
      if (drop.empty() && settle.empty()) continue;
      part(p).write([&](StorageTx& tx) {
        Connection& c = connectionOf(tx);
        for (const auto& n : drop) Stmt(c, "DELETE FROM names WHERE nickname = ? AND uid = ?").bind(n).bind(uid).run();
        for (const auto& n : settle)
          Stmt(c, "UPDATE names SET settled = 1 WHERE nickname = ? AND uid = ?").bind(n).bind(uid).run();
      });
    }
  }

  bool reserveOrder(const std::string& orderId, int64_t uid, int product) override {
    const int p = partOfOrder(orderId);
    bool ours = false;
    part(p).write([&](StorageTx& tx) {
      Connection& c = connectionOf(tx);
      {
        Stmt s(c, "SELECT uid, product FROM order_names WHERE order_id = ?");
        s.bind(orderId);
        if (s.step()) {
          ours = s.i64(0) == uid && s.i64(1) == product;
          return;
        }
      }
      Stmt(c, "INSERT INTO order_names (order_id, uid, product) VALUES (?, ?, ?)")
          .bind(orderId)
          .bind(uid)
          .bind(product)
          .run();
      ours = true;
    });
    return ours;
  }

  // Hands what the requests of part from left for other parts to them. Each delivery is taken in
  // once (the inbox remembers it) and only then leaves the outbox, so one cut short by a stop is
  // made whole by the next, at the latest when the database opens again.
  void deliver(int from) {
    struct Outgoing {
      int64_t id = 0;
      int part = 0;
      std::string kind;
      MailRecord mail;
    };
    std::lock_guard<std::mutex> lock(delivering_[static_cast<size_t>(from)]);
    std::vector<Outgoing> list;
    {
      auto tx = part(from).begin(false);
      Stmt s(connectionOf(*tx),
             "SELECT id, part, kind, uid, other, sender_text, type, content, created FROM outbox ORDER BY id");
      while (s.step()) {
        Outgoing o;
        o.id = s.i64(0);
        o.part = static_cast<int>(s.i64(1));
        o.kind = s.text(2);
        o.mail = {0, s.i64(3), s.i64(4), s.text(5), static_cast<int>(s.i64(6)), s.text(7), s.i64(8)};
        list.push_back(std::move(o));
      }
    }
    for (const auto& o : list) {
      if (o.part >= 0 && o.part < parts()) {
        part(o.part).write([&](StorageTx& tx) {
          Connection& c = connectionOf(tx);
          {
            Stmt s(c, "SELECT 1 FROM inbox WHERE source = ? AND id = ?");
            s.bind(from).bind(o.id);
            if (s.step()) return;
          }
          if (o.kind == "mail")
            tx.insertMail(o.mail);
          else if (o.kind == "friend")
            tx.addFriend(o.mail.uid, o.mail.senderId);
          Stmt(c, "INSERT INTO inbox (source, id) VALUES (?, ?)").bind(from).bind(o.id).run();
        });
      }
      part(from).write(
          [&](StorageTx& tx) { Stmt(connectionOf(tx), "DELETE FROM outbox WHERE id = ?").bind(o.id).run(); });
    }
  }

 private:
  int partOfKey(const std::string& key) const {
    return static_cast<int>(stableHash(key) % static_cast<uint64_t>(parts()));
  }

  std::vector<std::unique_ptr<SqliteStorage>> parts_;
  std::vector<std::mutex> delivering_;
};

RoutingTx::RoutingTx(PartedStorage& owner, Mode mode, int home, StorageTx* local)
    : owner_(owner), mode_(mode), home_(home), local_(local), opened_(static_cast<size_t>(owner.parts())) {}
int RoutingTx::count() const { return owner_.parts(); }
int RoutingTx::partOfUid(int64_t uid) const { return owner_.partOfUid(uid); }
StorageTx& RoutingTx::at(int part) {
  if (mode_ == Mode::Run && part == home_) return *local_;
  auto& t = opened_[static_cast<size_t>(part)];
  if (!t) t = owner_.part(part).begin(mode_ == Mode::Write);
  return *t;
}
std::optional<int64_t> RoutingTx::findAccount(const std::string& channel, const std::string& username) {
  return at(owner_.partOfAccount(channel, username)).findAccount(channel, username);
}
int64_t RoutingTx::insertPlayer(const PlayerRecord& p) {
  const int64_t uid = forWrite(owner_.partOfAccount(p.channel, p.username)).insertPlayer(p);
  if (!p.nickname.empty()) {
    // Only a player made with his name (a rival, when the database is seeded) is named here;
    // the others take theirs through reserveName.
    if (mode_ == Mode::Run) throw std::logic_error("a new player named inside a request");
    Stmt(connectionOf(at(owner_.partOfName(p.nickname))),
         "INSERT OR REPLACE INTO names (nickname, uid, settled) VALUES (?, ?, 1)")
        .bind(p.nickname)
        .bind(uid)
        .run();
  }
  return uid;
}
bool RoutingTx::nicknameTaken(const std::string& nickname, int64_t exceptUid) {
  Stmt s(connectionOf(at(owner_.partOfName(nickname))), "SELECT uid FROM names WHERE nickname = ?");
  s.bind(nickname);
  return s.step() && s.i64(0) != exceptUid;
}

}  // namespace

std::unique_ptr<Storage> makePartedStorage(std::vector<std::unique_ptr<SqliteStorage>> parts) {
  return std::make_unique<PartedStorage>(std::move(parts));
}

}  // namespace quillet::server::sqlite

#pragma once
// What a request's rules work with: its parameters, the refusal that ends it, the calendar, and
// the player's account for the length of one run of its rules.
#include "Game.h"
#include "quillet/server/Records.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet::server {

constexpr int kHeartSeconds = 600;
constexpr int kHeartsByTime = 5;
constexpr int kMaxStage = 31;  // stage 30 is the last boss; beating it leaves the round at 31

// A refusal: result 0 with this message, and the transaction is rolled back.
struct Refusal {
  std::string message;
};

[[noreturn]] inline void refuse(const std::string& message) { throw Refusal{message}; }

inline bool parseInt(std::string_view text, int64_t& out) {
  if (text.empty() || text.size() > 18) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  // At most 18 digits: no overflow.
  std::from_chars(text.data(), text.data() + text.size(), out);
  return true;
}

inline bool parseDouble(const std::string& text, double& out) {
  if (text.empty() || text.size() > 32) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(out);
}

// The separators of the reply formats; a text we echo must hold none of them.
inline bool hasReserved(const std::string& text, const char* reserved = "?&%$^*;=/#@~") {
  for (unsigned char ch : text)
    if (ch < 0x20 || ch == 0x7f || std::strchr(reserved, ch)) return true;
  return false;
}

inline bool validUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (int k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += len;
  }
  return true;
}

inline std::string currencyName(int index) {
  static const char* const names[] = {"mint",   "diamonds", "hearts", "prop21", "prop22", "prop23",
                                      "prop24", "prop25",   "prop26", "prop27", "prop28"};
  return names[index];
}

inline int64_t& balance(PlayerRecord& p, int index) {
  switch (index) {
    case 0: return p.mint;
    case 1: return p.diamonds;
    case 2: return p.hearts;
    default: return p.props[index - 3];
  }
}

inline int64_t dayOf(int64_t now, int offset) { return (now + offset) / 86400; }
inline int weekdayOf(int64_t day) { return static_cast<int>((day + 3) % 7) + 1; }  // 1970-01-01 was a Thursday
inline int64_t weekOf(int64_t day) { return (day + 3) / 7; }                       // weeks start on Monday

// A nickname's bytes at most: five characters of three bytes each, as the client allows.
inline constexpr size_t kMaxNameBytes = 15;

inline bool validOrderId(const std::string& orderId) {
  if (orderId.empty() || orderId.size() > 64) return false;
  for (unsigned char ch : orderId)
    if (!std::isalnum(ch) && ch != '-' && ch != '_' && ch != '.' && ch != ':') return false;
  return true;
}

// The daily and weekly resets and the heart clock, run on a player's record before any rule.
void refresh(PlayerRecord& p, int64_t now, int64_t day, int64_t week);

// A reply written ahead of its commit has come to a read that only the commit can answer.
struct NotYet {};

struct Game::Ctx {
  const Request& req;
  int64_t now, day, week;
  int weekday;
  StorageTx* tx = nullptr;           // the open transaction while the request's rules run; null after it
  const std::string& ledgerRequest;  // what the ledger rows of this request name it by
  Storage* storage = nullptr;
  std::unique_ptr<StorageTx> reader;  // opened when a reply needs more than the rules loaded
  bool early = false;                 // the reply is being written before the commit

  // Where reads go: the request's transaction while its rules run; afterwards (the reply of a
  // committed change) a read transaction, which sees that change and anything committed since.
  StorageTx& current() {
    if (tx) return *tx;
    if (early) throw NotYet{};
    if (!reader) reader = storage->begin(false);
    return *reader;
  }

  const std::string* param(const char* name) const {
    auto it = req.params->find(name);
    return it == req.params->end() ? nullptr : &it->second;
  }
  const std::string& text(const char* name) const {
    const std::string* v = param(name);
    if (!v) refuse(std::string("缺少参数 ") + name);
    return *v;
  }
  int64_t integer(const char* name, int64_t lo, int64_t hi) const {
    int64_t v = 0;
    if (!parseInt(text(name), v)) refuse(std::string("参数 ") + name + " 不是整数");
    if (v < lo || v > hi) refuse(std::string("参数 ") + name + " 超出范围");
    return v;
  }

  // The player of the request, by its "uid" or by the uid given, with refresh() applied; one
  // who does not exist, or a rival, is refused. The answer keeps him for the reply.
  Session& session();
  Session& session(int64_t uid);
  std::shared_ptr<Session> held = nullptr;
};

// One player's account for the length of a request. save() writes the record and one ledger row
// for every balance the request changed, so the ledger always sums to the balances.
struct Game::Session {
  Ctx& c;
  PlayerRecord p, before;
  std::vector<PetRecord> pets;
  std::vector<MailRecord> mailCache;
  std::vector<ClaimRecord> claimCache;
  int64_t unreadCount = -1;
  bool petsLoaded = false, mailsLoaded = false, claimsLoaded = false;

  Session(Ctx& ctx, const PlayerRecord& record) : c(ctx), p(record), before(record) {}
  Session(Ctx& ctx, PlayerRecord&& record) : c(ctx), p(record), before(std::move(record)) {}

  void save() {
    for (int i = 0; i < 11; ++i) {
      const int64_t now = balance(p, i), was = balance(before, i);
      if (now != was) tx().addLedger({p.uid, currencyName(i), now - was, now, c.ledgerRequest, c.now});
    }
    if (p != before) tx().updatePlayer(p, before);  // an unchanged record costs no write
    before = p;
  }
  StorageTx& tx() const { return c.current(); }
  // Pets, mails and claims are read once per request, with one query each, and kept in step
  // with every change the request makes.
  std::vector<PetRecord>& ownedPets() {
    if (!petsLoaded) {
      pets = tx().pets(p.uid);
      petsLoaded = true;
    }
    return pets;
  }
  std::vector<MailRecord>& mails() {
    if (!mailsLoaded) {
      mailCache = tx().mails(p.uid);
      mailsLoaded = true;
    }
    return mailCache;
  }
  int64_t unread() {
    if (mailsLoaded) {
      int64_t n = 0;
      for (const auto& m : mailCache)
        if (!((m.type == -2 || m.type == -3) && m.content == "0")) ++n;
      return n;
    }
    if (unreadCount < 0) unreadCount = tx().unreadMails(p.uid);
    return unreadCount;
  }
  void loadForReply() {
    ownedPets();
    unread();
    claimed("", 0, 0);
  }
  void deleteMail(int64_t id) {
    tx().deleteMail(id);
    auto& m = mails();
    m.erase(std::remove_if(m.begin(), m.end(), [&](const MailRecord& r) { return r.id == id; }), m.end());
  }
  void updateMail(const MailRecord& mail) {
    tx().updateMail(mail);
    for (auto& m : mails())
      if (m.id == mail.id) m = mail;
  }
  bool claimed(const char* kind, int64_t key, int64_t period) {
    if (period != 0 && period != c.day && period != c.week) return tx().claimed(p.uid, kind, key, period);
    if (!claimsLoaded) {
      claimCache = tx().claims(p.uid, c.day, c.week);
      claimsLoaded = true;
    }
    for (const auto& r : claimCache)
      if (r.key == key && r.period == period && r.kind == kind) return true;
    return false;
  }
  void addClaim(const char* kind, int64_t key, int64_t period) {
    claimed(kind, key, period);  // loads the cache first, so the new claim is not read twice
    tx().addClaim(p.uid, kind, key, period);
    claimCache.push_back({kind, key, period});
  }
  PetRecord* pet(int id) {
    for (auto& pr : ownedPets())
      if (pr.petId == id) return &pr;
    return nullptr;
  }
  void spend(int64_t& what, int64_t amount, const char* shortMessage) {
    if (amount < 0 || what < amount) refuse(shortMessage);
    what -= amount;
  }
  int replayTime() const {
    if (p.hearts >= kHeartsByTime) return 0;
    return static_cast<int>(kHeartSeconds - (c.now - p.heartSince));
  }
};

template <class Build>
Game::Answer Game::later(Ctx& c, Build build) {
  if (!c.held) throw std::logic_error("a reply of a player that was not loaded");
  // The reply's reads run here, inside the request's transaction, and show exactly the state
  // this request committed; the text is written after the commit.
  c.held->loadForReply();
  return [session = c.held, build = std::move(build)] { return build(*session); };
}

inline Game::Answer Game::ready(std::string reply) {
  return [reply = std::move(reply)] { return reply; };
}

}  // namespace quillet::server

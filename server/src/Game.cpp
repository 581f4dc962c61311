#include "Game.h"

#include "Png.h"
#include "ScoreCheck.h"
#include "quillet/server/GameServer.h"
#include "quillet/server/Records.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <numeric>
#include <set>
#include <sstream>

namespace quillet::server {
namespace {

constexpr int kHeartSeconds = 600;
constexpr int kHeartsByTime = 5;
constexpr int kMaxStage = 31;  // stage 30 is the last boss; beating it leaves the round at 31

// A refusal: result 0 with this message, and the transaction is rolled back.
struct Refusal {
  std::string message;
};

[[noreturn]] void refuse(const std::string& message) { throw Refusal{message}; }

std::string num(int64_t v) { return std::to_string(v); }

// Appends v's decimal text: the reply pieces written for every request go straight into their
// buffer instead of through a string per number.
void put(std::string& out, int64_t v) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

std::string decimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s.empty() || s == "-0" ? "0" : s;
}

bool parseInt(const std::string& text, int64_t& out) {
  if (text.empty() || text.size() > 18) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  out = std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

bool parseDouble(const std::string& text, double& out) {
  if (text.empty() || text.size() > 32) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(out);
}

// The separators of the reply formats; a text we echo must hold none of them.
bool hasReserved(const std::string& text, const char* reserved = "?&%$^*;=/#@~") {
  for (unsigned char ch : text)
    if (ch < 0x20 || ch == 0x7f || std::strchr(reserved, ch)) return true;
  return false;
}

bool validUtf8(const std::string& s) {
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

std::string currencyName(int index) {
  static const char* const names[] = {"mint",   "diamonds", "hearts", "prop21", "prop22", "prop23",
                                      "prop24", "prop25",   "prop26", "prop27", "prop28"};
  return names[index];
}

int64_t& balance(PlayerRecord& p, int index) {
  switch (index) {
    case 0: return p.mint;
    case 1: return p.diamonds;
    case 2: return p.hearts;
    default: return p.props[index - 3];
  }
}

int64_t dayOf(int64_t now, int offset) { return (now + offset) / 86400; }
int weekdayOf(int64_t day) { return static_cast<int>((day + 3) % 7) + 1; }  // 1970-01-01 was a Thursday
int64_t weekOf(int64_t day) { return (day + 3) / 7; }                       // weeks start on Monday

// A nickname's bytes at most: five characters of three bytes each, as the client allows.
constexpr size_t kMaxNameBytes = 15;

bool validOrderId(const std::string& orderId) {
  if (orderId.empty() || orderId.size() > 64) return false;
  for (unsigned char ch : orderId)
    if (!std::isalnum(ch) && ch != '-' && ch != '_' && ch != '.' && ch != ':') return false;
  return true;
}

}  // namespace

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : text) {
    if (ch == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  out.push_back(cur);
  return out;
}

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
Game::Answer Game::later(std::shared_ptr<Session> session, Build build) {
  // The reply's reads run here, inside the request's transaction, and show exactly the state
  // this request committed; the text is written after the commit.
  session->loadForReply();
  return [session = std::move(session), build = std::move(build)] { return build(*session); };
}

Game::Answer Game::ready(std::string reply) {
  return [reply = std::move(reply)] { return reply; };
}

Game::Game(Economy economy, std::unique_ptr<Storage> storage, std::string scoreKey)
    : eco_(std::move(economy)), storage_(std::move(storage)), scoreKey_(scoreKey), rng_(std::random_device{}()) {
  auto goods = [](const std::vector<Good>& list) {
    std::string s = num(static_cast<int64_t>(list.size()));
    for (const auto& g : list) s += "%" + num(g.id) + "$" + num(g.amount) + "$" + num(g.price);
    return s;
  };
  std::string dailySign;
  for (size_t i = 0; i < eco_.dailySign.size(); ++i) dailySign += (i ? "%" : "") + num(eco_.dailySign[i]);
  std::string taskRewards = num(static_cast<int64_t>(eco_.taskRewards.size()));
  for (const auto& t : eco_.taskRewards) taskRewards += "%" + num(t.target) + "$" + num(t.vitality) + "$" + num(t.mint);
  std::string achievementData;
  for (size_t i = 0; i < eco_.achievements.size(); ++i)
    achievementData += (i ? "%" : "") + num(eco_.achievements[i].id) + "$" + num(eco_.achievements[i].amount);
  std::string prices = num(static_cast<int64_t>(eco_.diamondPrices.size()));
  for (int v : eco_.diamondPrices) prices += "%" + num(v);
  std::string props = num(static_cast<int64_t>(eco_.props.size()));
  for (const auto& p : eco_.props) props += "%" + num(p.type) + "$" + num(p.price) + "$" + num(p.unlock);
  staticBlock_ = "&dailySign=" + dailySign + "&taskJiangLi=" + taskRewards + "&achievementData=" + achievementData;
  staticBlock_ += "&zuanshiData=" + prices + "&jianglibeishu=" + num(eco_.rewardMultiplier);
  staticBlock_ += "&diamondList=" + goods(eco_.diamondGoods) + "&coinList=" + goods(eco_.mintGoods) +
                  "&thewList=" + goods(eco_.heartGoods) + "&propList=" + props;

  for (size_t i = 0; i < eco_.pets.size(); ++i) {
    const PetDef& d = eco_.pets[i];
    const std::string id = num(static_cast<int64_t>(i + 1));
    auto tail = [&](int level, bool owned) {
      int price = d.price;
      if (owned) price = level >= d.maxLevel ? 0 : d.upgradeBase + d.upgradeStep * (level - 1);
      return "$" + num(d.attackBase + d.attackStep * (level - 1)) + "$" + num(level) + "$" +
             num(owned ? 2 : d.priceType) + "$" + num(price) + "$" + num(d.skill) + "$" +
             decimal(d.skillBase + d.skillStep * (level - 1)) + "$" + d.name + "$" + num(d.maxLevel) + "$" +
             num(d.needPets);
    };
    petUnowned_.push_back("%" + id + "$0$0" + tail(1, false));
    std::vector<std::string> levels(static_cast<size_t>(std::max(d.maxLevel, 1)) + 1);
    for (int level = 1; level <= std::max(d.maxLevel, 1); ++level) levels[level] = tail(level, true);
    petOwned_.push_back(std::move(levels));
  }
  siteText_ = "%0%";
  for (int i = 0; i < 4; ++i) siteText_ += (i ? "$" : "") + num(eco_.sitePrices[i]);

  for (int weekday = 1; weekday <= 7; ++weekday) {
    std::string& buffs = buffText_[weekday];
    buffs = num(static_cast<int64_t>(eco_.buffs.size()));
    for (const auto& b : eco_.buffs)
      buffs += "%" + num(b.type) + "$" + (buffActive(b, weekday) ? "1" : "0") + "$" + decimal(b.value);
  }
  for (int i = 0; i < 6; ++i) wheelText_ += (i ? "$" : "") + num(eco_.wheelContent[i]);
  wheelText_ += "%";
  for (int i = 0; i < 3; ++i) wheelText_ += (i ? "$" : "") + num(eco_.wheelProps[i]);
  disInfoText_ = decimal(eco_.bulletDiscount) + "%" + decimal(eco_.propDiscount);
  auto welfare = [](const std::vector<WelfareDef>& ladder) {
    std::vector<std::string> out;
    for (const auto& w : ladder) {
      std::string rewards;
      for (size_t k = 0; k < w.rewards.size(); ++k)
        rewards += (k ? "*" : "") + num(w.rewards[k].kind) + "/" + num(w.rewards[k].amount);
      out.push_back(num(w.id) + "$" + num(w.threshold) + "$" + rewards + "$");
    }
    return out;
  };
  rechargeWelfareText_ = welfare(eco_.rechargeWelfare);
  vigourWelfareText_ = welfare(eco_.vigourWelfare);
}

bool Game::validate(std::string* error) const {
  auto bad = [&](const std::string& what) {
    if (error) *error = "economy configuration: " + what + " holds a character the reply format reserves";
    return false;
  };
  for (const auto& p : eco_.pets)
    if (hasReserved(p.name)) return bad("pet name " + p.name);
  for (const auto& r : eco_.rivals)
    if (r.name.empty() || hasReserved(r.name) || hasReserved(r.city) ||
        hasReserved(r.img.substr(0, 4) == "pic:" ? r.img.substr(4) : r.img, "?&%$^*;=#@~"))
      return bad("rival " + r.name);
  for (const auto& a : eco_.announcements)
    if (hasReserved(a.content, a.kind == 0 ? "?&%$^*" : "?&%$^*;=/#@~")) return bad("an announcement");
  for (const auto& m : eco_.welcomeMails) {
    const bool activity = m.type == -2 || m.type == -3;
    if (hasReserved(m.senderText, activity ? "?&%$^;=#@~" : "?&%$^*;=#@~") || hasReserved(m.content))
      return bad("a welcome mail");
  }
  for (const auto& w : eco_.bannedWords)
    if (w.empty()) return bad("an empty banned word");
  return true;
}

void Game::seed(int64_t now) {
  auto tx = storage_->begin(true);
  if (tx->meta("rivals")) return;
  std::vector<std::pair<int64_t, std::string>> found;  // rivals a seeding cut short made already
  for (size_t i = 0; i < eco_.rivals.size(); ++i) {
    const auto& r = eco_.rivals[i];
    PlayerRecord p;
    p.isBot = 1;
    p.channel = "rival";
    p.username = "rival-" + num(static_cast<int64_t>(i + 1));
    // In a database of several parts each part commits on its own: a seeding cut short is
    // finished by the next one.
    if (auto uid = tx->findAccount(p.channel, p.username)) {
      found.emplace_back(*uid, r.name);
      continue;
    }
    p.nickname = r.name;
    p.img = r.img;
    p.city = r.city;
    p.lng = r.lng;
    p.lat = r.lat;
    p.sex = r.sex;
    p.weekBestScore = r.weekScore;
    p.weekBestLevel = r.weekLevel;
    p.bestScore = r.bestScore;
    p.bestLevel = r.bestLevel;
    p.experience = r.experience;
    p.totalScore = r.bestScore * 3;
    p.created = now;
    p.week = LLONG_MAX;  // rivals keep their scores: they never see a weekly reset
    // Rivals hold no balances, so the ledger stays empty for them.
    p.botPet = r.petId;
    p.botFriend = r.friendOfAll ? 1 : 0;
    tx->insertPlayer(p);
  }
  tx->setMeta("rivals", num(static_cast<int64_t>(eco_.rivals.size())));
  tx->commit();
  tx.reset();  // it holds the writers until it is gone
  // The cut might have come between a rival's row and his name, which may lie in another file:
  // the name is held for him again, so that no player can take it.
  for (const auto& [uid, name] : found) {
    if (storage_->reserveName(name, uid))
      storage_->settleNames(uid, {name});
    else
      std::cerr << "quillet-server: the rival " << uid << "'s name is held by another player\n";
  }
}

const std::vector<std::string>& Game::paths() {
  static const std::vector<std::string> p = [] {
    std::vector<std::string> out;
    for (const auto& [path, route] : routes()) out.push_back(path);
    return out;
  }();
  return p;
}

const std::map<std::string, Game::Route>& Game::routes() {
  static const std::map<std::string, Route> r = {
      {"/logic/login.php", {0, true, &Game::login}},
      {"/logic/buyProp.php", {1, true, &Game::buyProp}},
      {"/logic/getReward.php", {2, true, &Game::getReward}},
      {"/logic/getGiftMessage.php", {4, false, &Game::getGiftMessage}},
      {"/logic/getRank.php", {5, false, &Game::getRank}},
      {"/logic/editName.php", {6, true, &Game::editName}},
      {"/logic/rechargeInfo.php", {7, true, &Game::rechargeInfo}},
      {"/logic/sendGift.php", {9, true, &Game::sendGift}},
      {"/logic/updateCoordinate.php", {10, true, &Game::updateCoordinate}},
      {"/logic/buyPetInfo.php", {12, true, &Game::buyPetInfo}},
      {"/logic/petJoin.php", {13, true, &Game::petJoin}},
      {"/logic/endGame.php", {14, true, &Game::endGame}},
      {"/logic/startGame.php", {15, true, &Game::startGame}},
      {"/logic/thewReplay.php", {16, true, &Game::thewReplay}},
      {"/logic/turnTable.php", {17, true, &Game::turnTable}},
      {"/logic/scoreMultiplier.php", {20, true, &Game::scoreMultiplier}},
  };
  return r;
}

std::string Game::envelope(int head, int result, const std::string& content, const std::string* extra) {
  std::string out = "head=" + num(head) + "?result=" + num(result) + "?" + content;
  if (extra) out += "?" + *extra;
  return out;
}

std::string Game::handle(const Request& request) {
  auto it = routes().find(request.path);
  if (it == routes().end()) return envelope(-1, 0, "error=未知的请求");
  const Route& route = it->second;
  const int64_t day = dayOf(request.now, eco_.dayOffsetSeconds);
  std::string ledgerRequest = request.path;
  char sep = '?';
  for (const auto& [k, v] : *request.params) {
    ledgerRequest += sep;
    ledgerRequest += k;
    ledgerRequest += '=';
    ledgerRequest += v;
    sep = '&';
    if (ledgerRequest.size() > 400) break;
  }
  auto context = [&] {
    return Ctx{request, request.now, day, weekOf(day), weekdayOf(day), nullptr, ledgerRequest, storage_.get(), nullptr};
  };
  auto refused = [&](const Refusal& r) {
    std::string message = r.message;
    for (char& ch : message)
      if (ch == '?' || ch == '&') ch = ' ';
    return envelope(route.head, 0, "error=" + message);
  };
  // The names a request reserved are settled once it is over, whatever its outcome.
  struct Settle {
    Storage& storage;
    int64_t uid = 0;
    std::vector<std::string> names;
    ~Settle() {
      if (!uid) return;
      try {
        storage.settleNames(uid, names);
      } catch (const std::exception& e) {
        // Left unsettled, the reservation is settled when the database next opens.
        std::cerr << "quillet-server: settling names: " << e.what() << "\n";
      }
    }
  } settle{*storage_, 0, {}};
  int part = 0;
  if (route.write && storage_->parts() > 1) {
    Ctx c = context();
    try {
      part = placeRequest(c, settle.uid, settle.names);
    } catch (const Refusal& r) {
      return refused(r);
    } catch (const std::exception& e) {
      std::cerr << "quillet-server: " << request.path << ": " << e.what() << "\n";
      return envelope(route.head, 0, "error=服务器繁忙，请稍后再试");
    }
  }
  for (int attempt = 0;; ++attempt) {
    // The rules may run twice: first in this thread, and again on the writer when what the
    // first run read has changed meanwhile. Each run has a context and an answer of its own, as
    // the second can run while this thread writes the first one's reply.
    Ctx first = context(), again = context();
    Answer firstAnswer, answer;
    int runs = 0;  // read once write() has returned; the last run is the one committed
    std::string early;
    bool earlyWritten = false;
    std::unique_ptr<StorageTx> readTx;
    try {
      if (route.write) {
        storage_->write(
            part,
            [&](StorageTx& tx) {
              const bool isFirst = runs++ == 0;
              Ctx& c = isFirst ? first : again;
              c.tx = &tx;
              try {
                (isFirst ? firstAnswer : answer) = (this->*route.handler)(c);
              } catch (...) {
                c.tx = nullptr;
                throw;
              }
              c.tx = nullptr;
            },
            [&] {
              // The commit takes tens of microseconds: the reply of the first run is written in
              // the meantime, and sent if that run is the one committed. A reply that must read
              // more than the rules loaded waits for the commit (the read would not show it).
              first.early = true;
              try {
                early = firstAnswer();
                earlyWritten = true;
              } catch (...) {
              }
              first.early = false;
            });
        if (runs == 1) {
          if (earlyWritten) return early;
          answer = std::move(firstAnswer);
        }
      } else {
        readTx = storage_->begin(false);
        first.tx = readTx.get();
        answer = (this->*route.handler)(first);  // its reply is written in the same read
      }
    } catch (const Refusal& r) {
      return refused(r);
    } catch (const std::exception& e) {
      if (attempt < 2) continue;  // a busy database: try the whole request again
      std::cerr << "quillet-server: " << request.path << ": " << e.what() << "\n";
      return envelope(route.head, 0, "error=服务器繁忙，请稍后再试");
    }
    // Committed: whatever happens now, the request must not run again; only its reply may be
    // written again.
    // A read's reply is written in its read; a write's, when it reads, in a read of its own.
    Ctx& c = runs > 1 ? again : first;
    for (int replyAttempt = 0;; ++replyAttempt) {
      try {
        return answer();
      } catch (const std::exception& e) {
        c.reader.reset();
        if (replyAttempt < 2) continue;
        std::cerr << "quillet-server: " << request.path << ": reply: " << e.what() << "\n";
        return envelope(route.head, 0, "error=服务器繁忙，请稍后再试");
      }
    }
  }
}

// In a database of several parts: the part of the player whose request it is, after what must
// be unique across all players has been settled for it. A request whose parameters do not name
// a player goes to the first part, where its rules refuse it.
int Game::placeRequest(Ctx& c, int64_t& namesOf, std::vector<std::string>& names) {
  Storage& st = *storage_;
  const std::string& path = c.req.path;
  if (path == "/logic/login.php") {
    const std::string* channel = c.param("channelId");
    const std::string* username = c.param("username");
    return channel && username ? st.partOfAccount(*channel, *username) : 0;
  }
  int64_t uid = 0;
  if (path == "/logic/rechargeInfo.php") {
    const std::string* openid = c.param("openid");
    if (!openid) return 0;
    if (!parseInt(*openid, uid)) {
      auto tx = st.begin(false);
      auto found = tx->findByUsername(*openid);
      uid = found.size() == 1 ? found.front() : 0;
    }
    if (uid <= 0) return 0;
    const std::string* orderId = c.param("orderid");
    const std::string* type = c.param("type");
    const std::string* prop = c.param("prop");
    int64_t product = -1;
    if (orderId && validOrderId(*orderId) && type && *type == "set" && prop && parseInt(*prop, product) &&
        product >= 0 && product < static_cast<int64_t>(eco_.diamondGoods.size()) && eco_.sandboxPayments &&
        !st.reserveOrder(*orderId, uid, static_cast<int>(product)))
      refuse("订单号已被使用");
    return st.partOfUid(uid);
  }
  const std::string* uidText = c.param("uid");
  if (!uidText || !parseInt(*uidText, uid) || uid <= 0) return 0;
  if (path == "/logic/editName.php") {
    const std::string* name = c.param("uname");
    if (name && !name->empty() && name->size() <= kMaxNameBytes && validUtf8(*name)) {
      std::string old;
      {
        auto tx = st.begin(false);
        if (auto p = tx->player(uid)) old = p->nickname;
      }
      namesOf = uid;
      names = {old, *name};
      if (!st.reserveName(*name, uid)) refuse("这个昵称已经有人用了，换一个吧");
    }
  }
  return st.partOfUid(uid);
}

// ---------------------------------------------------------------------------------------------
// Shared pieces

std::string Game::imgAddress(const Ctx& c, const std::string& img) const {
  if (img.rfind("pic:", 0) == 0) return "http://" + c.req.host + "/pic/" + img.substr(4);
  return img;
}

std::string Game::userInfo(const Session& s) const {
  const PlayerRecord& p = s.p;
  std::string out;
  out.reserve(512);
  auto field = [&out](int64_t v) {
    put(out, v);
    out += '%';
  };
  field(p.uid);
  out += p.nickname;
  out += '%';
  out += imgAddress(s.c, p.img);
  out += "%%";
  for (int64_t v : {p.experience, p.totalScore, p.vitality, p.mint, p.diamonds, p.hearts, p.roundsPeriod, p.totalRounds,
                    p.weekBestScore, p.weekBestLevel, p.bestScore, p.bestLevel, p.bestCombo})
    field(v);
  out += "0%0%0%0%";
  field(p.loginTimes);
  field(p.loginDays);
  for (int i = 0; i < 8; ++i) {
    if (i) out += '$';
    put(out, 21 + i);
    out += '*';
    put(out, p.props[i]);
    out += '*';
    put(out, p.used[i]);
  }
  out += '%';
  out += decimal(p.lng);
  out += '*';
  out += decimal(p.lat);
  out += '*';
  out += p.city;
  out += '%';
  for (int64_t v :
       {p.sex, p.weekVigour, p.weekRecharge, p.frenzyTotal, p.propsUsedTotal, p.specialTotal, p.petAttacksTotal})
    field(v);
  put(out, p.heartsSpentTotal);
  return out;
}

std::string Game::petData(Session& s, bool withBalances) {
  std::string out;
  out.reserve(2048);
  if (withBalances) out += num(s.p.diamonds) + "%" + num(s.p.mint) + "%";
  out += num(static_cast<int64_t>(eco_.pets.size()));
  for (size_t i = 0; i < eco_.pets.size(); ++i) {
    const PetRecord* own = s.pet(static_cast<int>(i + 1));
    if (!own) {
      out += petUnowned_[i];
      continue;
    }
    const auto& levels = petOwned_[i];
    const int level = std::clamp(own->level, 1, static_cast<int>(levels.size()) - 1);
    out += '%';
    put(out, static_cast<int64_t>(i + 1));
    out += "$1$";
    put(out, own->site);
    out += levels[level];
  }
  out += '%';
  put(out, s.p.openSites);
  out += siteText_;
  return out;
}

std::vector<int> Game::dailyTasks(int64_t uid, int64_t day) const {
  // The day's tasks differ from player to player and day to day but stay fixed within a day.
  // A shuffle of our own, so the same player and day give the same tasks whatever the
  // standard library, and cheap enough for every reply.
  std::vector<int> types(18);
  std::iota(types.begin(), types.end(), 10);
  uint64_t state = static_cast<uint64_t>(uid) * 1000003ULL + static_cast<uint64_t>(day);
  auto next = [&state] {  // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  };
  for (size_t i = types.size() - 1; i > 0; --i) std::swap(types[i], types[next() % (i + 1)]);
  types.resize(std::clamp(eco_.tasksPerDay, 0, 18));
  std::sort(types.begin(), types.end());
  return types;
}

bool Game::taskDone(const PlayerRecord& p, int type, int target) const {
  switch (type) {
    case 10: return p.dayBestScore >= target;
    case 11: return p.dayMaxFrenzy >= target;
    case 12: return p.dayMaxProps >= target;
    case 13: return p.dayMaxSpecial >= target;
    // The round does not report its cleared cubes; every cleared cube scores at least 120,
    // so a round that cleared the target scored at least 120 times it.
    case 14: return p.dayBestScore >= int64_t(target) * 120;
    case 15: return p.dayMaxCombo >= target;
    case 16:
    case 17: return p.heartsSpentTotal >= target;
    case 18:
    case 19: return p.specialTotal >= target;
    case 20:
    case 21: return p.frenzyTotal >= target;
    case 22:
    case 23: return p.petAttacksTotal >= target;
    case 24:
    case 25: return p.roundsPeriod >= target;
    case 26:
    case 27: return p.propsUsedTotal >= target;
    default: return false;
  }
}

bool Game::achievementReached(const PlayerRecord& p, int index) const {
  int64_t used = 0;
  for (int64_t u : p.used) used += u;
  switch (index) {
    case 0: return p.loginDays > 6;
    case 1: return p.loginDays > 27;
    case 2: return p.totalScore > 30000000;
    case 3: return p.totalScore > 300000000;
    case 4: return p.totalRounds > 100;
    case 5: return p.totalRounds > 1000;
    case 6: return used >= 50;  // the achievement screen lets the claim through at 50
    case 7: return gradeForExperience(p.experience) > 19;
    default: return false;
  }
}

std::string Game::taskList(Session& s) {
  const auto types = dailyTasks(s.p.uid, s.c.day);
  std::string out = num(static_cast<int64_t>(types.size() + 2));
  out += "%2$-1$" + num(s.claimed("giftbox", 0, s.c.day));
  out += "%1$1$" + num(s.claimed("signin", 0, s.c.day));
  for (int t : types) {
    out += '%';
    put(out, 100 + t);
    out += '$';
    put(out, t);
    out += '$';
    put(out, s.claimed("task", t, s.c.day));
  }
  return out;
}

std::string Game::achievementList(Session& s) {
  std::string out = num(static_cast<int64_t>(eco_.achievements.size()));
  for (size_t i = 0; i < eco_.achievements.size(); ++i)
    out += "%" + num(eco_.achievements[i].id) + "$" + num(s.claimed("ach", static_cast<int64_t>(i), 0));
  return out;
}

std::string Game::mailList(Session& s) {
  const auto& mails = s.mails();
  std::string out = num(static_cast<int64_t>(mails.size()));
  for (const auto& m : mails)
    out += "%" + num(m.id) + "$" + num(m.senderId) + "$" + m.senderText + "$" + num(m.type) + "$" + m.content;
  return out;
}

std::string Game::welfareList(Session& s, bool recharge) {
  const auto& ladder = recharge ? eco_.rechargeWelfare : eco_.vigourWelfare;
  const auto& text = recharge ? rechargeWelfareText_ : vigourWelfareText_;
  std::string out;
  for (size_t i = 0; i < ladder.size(); ++i)
    out += (i ? "%" : "") + text[i] + num(s.claimed("welfare", ladder[i].id, s.c.week));
  return out.empty() ? "0" : out;
}

std::string Game::announcementList(const Ctx& c) const {
  std::string out = num(static_cast<int64_t>(eco_.announcements.size())) + "*";
  for (size_t i = 0; i < eco_.announcements.size(); ++i) {
    const auto& a = eco_.announcements[i];
    const std::string content = a.kind == 1 ? "http://" + c.req.host + "/pic/" + a.content : a.content;
    out += (i ? "^" : "") + num(a.kind) + "$" + num(static_cast<int64_t>(i + 1)) + "$$" + content;
  }
  return out;
}

bool Game::buffActive(const BuffDef& b, int weekday) const {
  return std::find(b.weekdays.begin(), b.weekdays.end(), weekday) != b.weekdays.end();
}

std::string Game::commonBlock(Session& s, const std::string& compensation) {
  const PlayerRecord& p = s.p;
  const int64_t unread = s.unread();
  const int grade = static_cast<int>(p.bulletGrade);
  const int upgrade = grade < eco_.bulletMaxGrade ? eco_.bulletPrices[grade - 1] : 0;
  std::string out;
  out.reserve(4096);
  out += "userInfo=";
  out += userInfo(s);
  out += "&newMessage=";
  put(out, unread);
  out += "&fristShare=";
  put(out, p.shared);
  out += "&bullentInfo=";
  for (int64_t v : {int64_t{grade}, int64_t{bulletAttack(grade)}, int64_t{upgrade}}) {
    put(out, v);
    out += '$';
  }
  put(out, eco_.bulletMaxGrade);
  out += "&petInfo=";
  out += petData(s, false);
  out += staticBlock_;
  out += "&taskList=";
  out += taskList(s);
  out += "&achievementList=";
  out += achievementList(s);
  out += "&bullentin=";
  out += announcementList(s.c);
  out += "&buffInfo=";
  out += buffText_[s.c.weekday];
  out += "&turntableInfo=";
  put(out, p.wheelAvailable && p.wheelSpins == 0);
  out += '%';
  put(out, p.wheelAvailable && p.wheelSpins < 2);
  out += '%';
  out += wheelText_;
  out += "&disInfo=";
  out += disInfoText_;
  out += "&timeOutMessage=";
  out += compensation;
  out += "&reChargeWelfareInfo=";
  out += welfareList(s, true);
  out += "&vigourWelfareInfo=";
  out += welfareList(s, false);
  return out;
}

std::string Game::rankingEntry(const Ctx& c, const PlayerRecord& p, int petId, bool gift) const {
  return "uid=" + num(p.uid) + ";img=" + imgAddress(c, p.img) + ";uname=" + p.nickname + ";sex=" + num(p.sex) +
         ";score=" + num(p.weekBestScore) + ";play_level=" + num(p.weekBestLevel) +
         ";user_level=" + num(gradeForExperience(p.experience)) + ";lng=" + decimal(p.lng) + ";lat=" + decimal(p.lat) +
         ";city=" + p.city + ";max_score=" + num(p.bestScore) + ";max_level=" + num(p.bestLevel) +
         ";gift_type=" + (gift ? "1" : "0") + ";max_pet_id=" + num(petId);
}

int Game::bestPet(const std::vector<PetRecord>& pets) {
  int best = 0, bestLevel = 0;
  for (const auto& pet : pets)
    if (pet.level > bestLevel || (pet.level == bestLevel && pet.petId > best)) {
      best = pet.petId;
      bestLevel = pet.level;
    }
  return best;
}

int Game::propPrice(int type, int weekday) const {
  const PropDef* def = nullptr;
  for (const auto& p : eco_.props)
    if (p.type == type) def = &p;
  if (!def) return -1;
  float f = 1.0f;
  for (const auto& b : eco_.buffs)
    if (b.type == 3 && buffActive(b, weekday)) f = static_cast<float>(b.value);
  // Single precision and truncation, exactly as the ready board computes the price it shows.
  const float price = (static_cast<float>(def->price) * f) * static_cast<float>(eco_.propDiscount);
  return static_cast<int>(price);
}

void Game::pay(Session& s, const std::vector<RewardItem>& items) {
  for (const auto& it : items) {
    if (it.amount < 0) refuse("奖励数据错误");
    if (it.kind == 1)
      s.p.diamonds += it.amount;
    else if (it.kind == 2)
      s.p.mint += it.amount;
    else if (it.kind == 3)
      s.p.hearts += it.amount;
    else if (it.kind >= 21 && it.kind <= 28)
      s.p.props[it.kind - 21] += it.amount;
  }
}

int Game::rollPrize() {
  std::lock_guard<std::mutex> lock(rngMutex_);
  std::discrete_distribution<int> d(eco_.wheelWeights.begin(), eco_.wheelWeights.end());
  return d(rng_) + 1;
}

// ---------------------------------------------------------------------------------------------
// Loading a player: the daily and weekly resets and the heart clock run before any rule.

namespace {

void refresh(PlayerRecord& p, int64_t now, int64_t day, int64_t week) {
  if (p.day != day) {
    p.day = day;
    p.vitality = 0;
    p.roundsPeriod = 0;
    p.dayBestScore = p.dayMaxFrenzy = p.dayMaxProps = p.dayMaxSpecial = p.dayMaxCombo = 0;
  }
  if (p.week != week) {
    p.week = week;
    p.weekVigour = p.weekRecharge = 0;
    p.weekBestScore = p.weekBestLevel = 0;
  }
  if (p.hearts >= kHeartsByTime) {
    p.heartSince = now;
  } else {
    if (p.heartSince <= 0 || p.heartSince > now) p.heartSince = now;
    const int64_t k = (now - p.heartSince) / kHeartSeconds;
    if (k > 0) {
      p.hearts += std::min<int64_t>(k, kHeartsByTime - p.hearts);
      p.heartSince = p.hearts >= kHeartsByTime ? now : p.heartSince + k * kHeartSeconds;
    }
  }
}

}  // namespace

#define LOAD_SESSION(c, name)                                 \
  const int64_t name##Uid = (c).integer("uid", 1, INT32_MAX); \
  auto name##Rec = (c).tx->player(name##Uid);                 \
  if (!name##Rec || name##Rec->isBot) refuse("用户不存在");   \
  auto name##Ptr = std::make_shared<Session>(c, *name##Rec);  \
  Session& name = *name##Ptr;                                 \
  refresh(name.p, (c).now, (c).day, (c).week)

// ---------------------------------------------------------------------------------------------
// Requests

Game::Answer Game::login(Ctx& c) {
  const std::string& channel = c.text("channelId");
  const std::string& username = c.text("username");
  if (channel.empty() || channel.size() > 64 || !validUtf8(channel) || hasReserved(channel, "")) refuse("渠道号无效");
  if (username.empty() || username.size() > 64 || !validUtf8(username) || hasReserved(username, ""))
    refuse("用户名无效");
  // The location and the picture are optional; a bad one is dropped rather than refused.
  double lng = 0, lat = 0;
  std::string city;
  bool located = false;
  if (const std::string* coord = c.param("coordinate")) {
    auto parts = split(*coord, ';');
    if (parts.size() == 3 && parseDouble(parts[0], lng) && parseDouble(parts[1], lat) && std::fabs(lng) <= 180 &&
        std::fabs(lat) <= 90 && parts[2].size() <= 60 && validUtf8(parts[2]) && !hasReserved(parts[2])) {
      city = parts[2];
      located = true;
    }
  }
  std::string img = "1";
  if (const std::string* i = c.param("img")) {
    int64_t n = 0;
    if (parseInt(*i, n) && n >= 1 && n <= 12)
      img = num(n);
    else if (i->rfind("http", 0) == 0 && i->size() <= 255 && !hasReserved(*i, "?&%$^*;#@~ "))
      img = *i;
  }
  int64_t sex = 0;
  if (const std::string* sx = c.param("sex")) {
    if (!parseInt(*sx, sex) || sex < 0 || sex > 2) sex = 0;
  }

  auto uid = c.tx->findAccount(channel, username);
  std::string compensation = "0";
  if (!uid) {
    PlayerRecord fresh;
    fresh.channel = channel;
    fresh.username = username;
    fresh.img = img;
    fresh.sex = sex;
    fresh.created = c.now;
    fresh.heartSince = c.now;
    fresh.day = c.day;
    fresh.week = c.week;
    fresh.lastLoginDay = c.day;
    fresh.loginDays = 1;
    fresh.loginTimes = 1;
    fresh.openSites = eco_.initialSites;
    fresh.bulletGrade = 1;
    fresh.bestLevel = 1;
    if (located) {
      fresh.lng = lng;
      fresh.lat = lat;
      fresh.city = city;
    }
    const int64_t newUid = c.tx->insertPlayer(fresh);
    fresh.uid = newUid;
    Session s(c, fresh);
    s.p.mint = eco_.startMint;
    s.p.diamonds = eco_.startDiamonds;
    s.p.hearts = eco_.startHearts;
    for (int i = 0; i < 8; ++i) s.p.props[i] = eco_.startProps[i];
    for (const auto& m : eco_.welcomeMails) c.tx->insertMail({0, newUid, 0, m.senderText, m.type, m.content, c.now});
    s.save();
    uid = newUid;
  }
  auto rec = c.tx->player(*uid);
  if (!rec || rec->isBot) refuse("用户不存在");
  auto sPtr = std::make_shared<Session>(c, *rec);
  Session& s = *sPtr;
  refresh(s.p, c.now, c.day, c.week);
  if (s.p.lastLoginDay != c.day) {
    s.p.lastLoginDay = c.day;
    s.p.loginDays += 1;
    s.p.loginTimes = s.p.loginTimes % 7 + 1;
  }
  if (located) {
    s.p.lng = lng;
    s.p.lat = lat;
    s.p.city = city;
  }
  // Compensation is paid once, with the login that shows it.
  std::vector<std::string> shown;
  for (const auto& comp : eco_.compensation) {
    if (s.claimed("comp", comp.id, 0)) continue;
    s.addClaim("comp", comp.id, 0);
    pay(s, comp.rewards);
    std::string list = "x";
    for (const auto& r : comp.rewards) list += "*" + num(r.kind) + "/" + num(r.amount);
    shown.push_back(num(comp.id) + "$0$" + list + "$-2$0");
  }
  if (!shown.empty()) {
    compensation = num(static_cast<int64_t>(shown.size()));
    for (const auto& e : shown) compensation += "%" + e;
  }
  s.save();
  return later(sPtr, [this, compensation](Session& s) {
    return envelope(0, 1, "replayTime=" + num(s.replayTime()) + "&" + commonBlock(s, compensation));
  });
}

Game::Answer Game::editName(Ctx& c) {
  LOAD_SESSION(c, s);
  const std::string& name = c.text("uname");
  const int64_t img = c.integer("img", 1, 12);
  if (name.empty()) refuse("请输入昵称");
  if (name.size() > kMaxNameBytes) refuse("昵称不能超过5个字");
  if (!validUtf8(name) || hasReserved(name, "?&%$^*;=/#@~ ")) refuse("昵称含有不能使用的字符");
  for (const auto& w : eco_.bannedWords)
    if (name.find(w) != std::string::npos) refuse("含有敏感词,请重新输入");
  if (c.tx->nicknameTaken(name, s.p.uid)) refuse("这个昵称已经有人用了，换一个吧");
  s.p.nickname = name;
  s.p.img = num(img);
  s.save();
  return ready(envelope(6, 1, "uname=" + name + ";img=" + num(img)));
}

Game::Answer Game::thewReplay(Ctx& c) {
  LOAD_SESSION(c, s);
  s.save();
  return later(
      sPtr, [this](Session& s) { return envelope(16, 1, "replayTime=" + num(s.replayTime()) + "&" + commonBlock(s)); });
}

Game::Answer Game::buyProp(Ctx& c) {
  LOAD_SESSION(c, s);
  const int64_t id = c.integer("propId", -1, 100 + static_cast<int64_t>(eco_.heartGoods.size()));
  const int64_t mintGoods = static_cast<int64_t>(eco_.mintGoods.size());
  if (id == -1) {
    const int grade = static_cast<int>(s.p.bulletGrade);
    if (grade >= eco_.bulletMaxGrade) refuse("子弹已经是最高等级了");
    const int price =
        static_cast<int>(static_cast<float>(eco_.bulletPrices[grade - 1]) * static_cast<float>(eco_.bulletDiscount));
    s.spend(s.p.mint, price, "薄荷不足");
    s.p.bulletGrade += 1;
  } else if (id >= 1 && id <= mintGoods) {
    const Good& g = eco_.mintGoods[id - 1];
    s.spend(s.p.diamonds, g.price, "钻石不足");
    s.p.mint += g.amount;
  } else if (id >= 101) {
    const Good& g = eco_.heartGoods[id - 101];
    s.spend(s.p.diamonds, g.price, "钻石不足");
    s.p.hearts += g.amount;
  } else {
    refuse("没有这件商品");
  }
  s.save();
  return later(sPtr, [this](Session& s) { return envelope(1, 1, commonBlock(s)); });
}

Game::Answer Game::startGame(Ctx& c) {
  LOAD_SESSION(c, s);
  const std::string& text = c.text("prop");
  std::vector<int> props;
  bool bullet = false, doubled = false;
  if (!text.empty()) {
    for (const auto& item : split(text, '/')) {
      int64_t v = 0;
      if (!parseInt(item, v)) refuse("道具参数格式错误");
      if (v == 111 && !bullet)
        bullet = true;
      else if (v == 112 && !doubled)
        doubled = true;
      else if (v >= 21 && v <= 28 && std::find(props.begin(), props.end(), v) == props.end())
        props.push_back(static_cast<int>(v));
      else
        refuse("道具参数错误");
    }
  }
  if (bullet && doubled) refuse("一局只能选择一个推送加成");
  if (s.p.hearts < 1) refuse("爱心不足");
  const int grade = gradeForExperience(s.p.experience);
  // Owned props are used first, the rest bought with mint at today's price.
  for (int type : props) {
    for (const auto& def : eco_.props)
      if (def.type == type && grade < def.unlock) refuse("道具还未解锁");
    const int i = type - 21;
    if (s.p.props[i] > 0) {
      s.p.props[i] -= 1;
    } else {
      const int price = propPrice(type, c.weekday);
      if (price < 0) refuse("道具不存在");
      s.spend(s.p.mint, price, "薄荷不足");
    }
    s.p.used[i] += 1;
  }
  if (bullet) s.spend(s.p.diamonds, eco_.diamondPrices[1], "钻石不足");
  if (doubled) s.spend(s.p.diamonds, eco_.diamondPrices[0], "钻石不足");
  s.p.hearts -= 1;
  s.p.heartsSpentTotal += 1;
  s.p.weekVigour += 1;
  s.p.totalRounds += 1;
  s.p.roundsPeriod += 1;
  s.p.propsUsedTotal += static_cast<int64_t>(props.size());
  s.p.roundOpen = 1;
  s.p.roundProps = static_cast<int64_t>(props.size());
  s.p.multiplierOpen = 0;
  s.p.wheelAvailable = s.p.wheelFree = s.p.wheelPaid = s.p.wheelSpins = 0;
  s.save();
  return later(
      sPtr, [this](Session& s) { return envelope(15, 1, "replayTime=" + num(s.replayTime()) + "&" + commonBlock(s)); });
}

Game::Answer Game::endGame(Ctx& c) {
  LOAD_SESSION(c, s);
  auto fields = [&](const char* name, size_t count) {
    auto parts = split(c.text(name), '/');
    if (parts.size() != count) refuse(std::string("参数 ") + name + " 格式错误");
    std::vector<int64_t> v(count);
    for (size_t i = 0; i < count; ++i)
      if (!parseInt(parts[i], v[i]) || v[i] < 0 || v[i] > INT32_MAX) refuse(std::string("参数 ") + name + " 格式错误");
    return v;
  };
  const auto score = fields("scoreInfo", 5);
  const auto game = fields("gameMessage", 5);
  const auto task = fields("taskMessage", 4);
  const int64_t final = score[0];
  if (final > eco_.maxScore) refuse("成绩超出范围");
  const int64_t mintCubes = game[0], stage = game[1], combo = game[2];
  if (stage < 1 || stage > kMaxStage || mintCubes > 1000 || combo > 100000 || game[3] > 1)
    refuse("参数 gameMessage 超出范围");
  const int64_t petAttacks = task[1], specials = task[2], frenzies = task[3];
  if (petAttacks > 100000 || specials > 100000 || frenzies > 10000) refuse("参数 taskMessage 超出范围");
  if (!s.p.roundOpen) refuse("没有进行中的游戏");
  std::array<uint32_t, 4> checks{};
  if (!scoreKey_.checks(static_cast<int>(s.p.uid), static_cast<int>(s.p.totalRounds), static_cast<int>(final), checks))
    throw std::runtime_error("the round check hash failed");
  for (int i = 0; i < 4; ++i)
    if (int64_t{checks[i]} != score[i + 1]) refuse("成绩校验失败");

  s.p.roundOpen = 0;
  s.p.lastScore = final;
  s.p.multiplierOpen = 1;

  // The pets on the sites, in site order, decide the skill bonuses.
  std::vector<PetRecord> onSites;
  for (const auto& pet : s.ownedPets())
    if (pet.site >= 1 && pet.site <= 4) onSites.push_back(pet);
  std::sort(onSites.begin(), onSites.end(), [](const PetRecord& a, const PetRecord& b) { return a.site < b.site; });
  auto skill = [&](int kind) {
    for (const auto& pet : onSites) {
      const PetDef& d = eco_.pets[pet.petId - 1];
      if (d.skill == kind) return static_cast<int64_t>(d.skillBase + d.skillStep * (pet.level - 1));
    }
    return int64_t{0};
  };
  int64_t experience = final / 1000;
  if (int64_t bonus = skill(4)) experience = static_cast<int64_t>(experience * (1 + bonus / 100.0));
  const int oldGrade = gradeForExperience(s.p.experience);
  s.p.experience += experience;
  const int newGrade = gradeForExperience(s.p.experience);
  std::string levelUp = "0%0%0";
  if (newGrade > oldGrade) {
    int64_t diamonds = 0;
    for (int g = oldGrade + 1; g <= newGrade; ++g) diamonds += levelUpDiamonds(g);
    s.p.diamonds += diamonds;
    if (s.p.hearts < kHeartsByTime) {
      s.p.hearts = kHeartsByTime;
      s.p.heartSince = c.now;
    }
    levelUp = "1%" + num(diamonds) + "%" + num(newGrade);
  }
  s.p.mint += mintCubes * eco_.mintPerCube + skill(7) * (stage - 1);

  // Monsters beaten for the first time pay diamonds: every stage below the one reached.
  const int64_t firstNew = std::max<int64_t>(s.p.bestLevel, 1);
  std::string stages;
  int64_t count = 0, stageDiamonds = 0;
  for (int64_t st = firstNew; st < stage && st <= 30; ++st) {
    stages += (count ? "*" : "") + num(st);
    ++count;
    stageDiamonds += st % 5 == 0 ? eco_.diamondPrices[5] : eco_.diamondPrices[6];
  }
  s.p.diamonds += stageDiamonds;
  const std::string newLevel = num(count) + "%" + stages + "%" + num(stageDiamonds);

  s.p.totalScore += final;
  s.p.bestScore = std::max(s.p.bestScore, final);
  s.p.bestLevel = std::max(s.p.bestLevel, std::min<int64_t>(stage, 30));
  if (final > s.p.weekBestScore) {
    s.p.weekBestScore = final;
    s.p.weekBestLevel = std::min<int64_t>(stage, 30);
  }
  s.p.bestCombo = std::max(s.p.bestCombo, combo);
  s.p.dayBestScore = std::max(s.p.dayBestScore, final);
  s.p.dayMaxFrenzy = std::max(s.p.dayMaxFrenzy, frenzies);
  s.p.dayMaxProps = std::max(s.p.dayMaxProps, s.p.roundProps);
  s.p.dayMaxSpecial = std::max(s.p.dayMaxSpecial, specials);
  s.p.dayMaxCombo = std::max(s.p.dayMaxCombo, combo);
  s.p.frenzyTotal += frenzies;
  s.p.petAttacksTotal += petAttacks;
  s.p.specialTotal += specials;

  std::bernoulli_distribution turn(std::clamp(eco_.wheelChance, 0.0, 1.0));
  bool wheel;
  {
    std::lock_guard<std::mutex> lock(rngMutex_);
    wheel = turn(rng_);
  }
  std::string trun = "0%0%0";
  if (wheel) {
    s.p.wheelAvailable = 1;
    s.p.wheelFree = rollPrize();
    s.p.wheelPaid = rollPrize();
    s.p.wheelSpins = 0;
    trun = "1%" + num(s.p.wheelFree) + "%" + num(s.p.wheelPaid);
  }
  s.save();
  return later(sPtr, [this, trun, levelUp, newLevel](Session& s) {
    return envelope(14, 1, commonBlock(s) + "&trunType=" + trun + "&levelUp=" + levelUp + "&newLevel=" + newLevel);
  });
}

Game::Answer Game::turnTable(Ctx& c) {
  LOAD_SESSION(c, s);
  const int64_t type = c.integer("type", 0, 1);
  const int64_t reward = c.integer("reward", 1, 6);
  if (!s.p.wheelAvailable) refuse("现在没有转盘机会");
  if (type == 0) {
    if (s.p.wheelSpins != 0) refuse("免费转盘已经转过了");
    if (reward != s.p.wheelFree) refuse("转盘结果不符");
  } else {
    if (s.p.wheelSpins != 1) refuse(s.p.wheelSpins == 0 ? "请先转免费转盘" : "这局的转盘已经转完了");
    if (reward != s.p.wheelPaid) refuse("转盘结果不符");
    s.spend(s.p.diamonds, eco_.diamondPrices[4], "钻石不足");
  }
  s.p.wheelSpins += 1;
  const int amount = eco_.wheelContent[reward - 1];
  switch (reward) {
    case 1:
    case 5: s.p.mint += amount; break;
    case 3: s.p.diamonds += amount; break;
    default: s.p.props[eco_.wheelProps[reward / 2 - 1] - 21] += amount; break;
  }
  s.save();
  return later(sPtr, [this](Session& s) { return envelope(17, 1, commonBlock(s)); });
}

Game::Answer Game::scoreMultiplier(Ctx& c) {
  LOAD_SESSION(c, s);
  const int64_t score = c.integer("score", 0, INT32_MAX);
  if (!s.p.multiplierOpen) refuse("这局已经不能提升分数了");
  if (score != s.p.lastScore + s.p.lastScore / 10) refuse("分数不符");
  s.spend(s.p.diamonds, eco_.diamondPrices[2], "钻石不足");
  const int64_t gain = score - s.p.lastScore;
  s.p.multiplierOpen = 0;
  s.p.lastScore = score;
  s.p.totalScore += gain;
  s.p.bestScore = std::max(s.p.bestScore, score);
  if (score > s.p.weekBestScore) s.p.weekBestScore = score;
  s.p.dayBestScore = std::max(s.p.dayBestScore, score);
  s.save();
  return later(sPtr, [this](Session& s) { return envelope(20, 1, commonBlock(s)); });
}

Game::Answer Game::getReward(Ctx& c) {
  LOAD_SESSION(c, s);
  const int64_t type = c.integer("type", 1, 6);
  auto messageId = [&] { return c.integer("messageId", INT32_MIN, INT32_MAX); };
  switch (type) {
    case 1: {  // mails, one or several ids joined by ';'
      const auto ids = split(c.text("messageId"), ';');
      auto mails = s.mails();  // a copy: claimed mails leave the session's list as they go
      std::set<int64_t> seen;
      for (const auto& idText : ids) {
        int64_t id = 0;
        if (!parseInt(idText, id)) refuse("参数 messageId 格式错误");
        if (!seen.insert(id).second) refuse("邮件重复");
        auto it = std::find_if(mails.begin(), mails.end(), [&](const MailRecord& m) { return m.id == id; });
        if (it == mails.end()) refuse("邮件不存在或已领取");
        MailRecord& m = *it;
        int64_t amount = 0;
        switch (m.type) {
          case 1:
          case 2:
          case 3:
            if (!parseInt(m.content, amount) || amount < 0) amount = 0;
            pay(s, {{m.type == 1 ? 1 : m.type == 2 ? 2 : 3, static_cast<int>(amount)}});
            s.deleteMail(m.id);
            break;
          case -2:
          case -3: {
            if (m.content == "0") refuse("邮件奖励已领取");
            std::vector<RewardItem> items;
            auto pieces = split(m.senderText, '*');
            for (size_t k = 1; k < pieces.size() && !pieces[k].empty(); ++k) {
              auto kv = split(pieces[k], '/');
              int64_t kind = 0, a = 0;
              if (kv.size() == 2 && parseInt(kv[0], kind) && parseInt(kv[1], a))
                items.push_back({static_cast<int>(kind), static_cast<int>(a)});
            }
            pay(s, items);
            m.content = "0";
            s.updateMail(m);
            break;
          }
          default: s.deleteMail(m.id);
        }
      }
      break;
    }
    case 2: {  // tasks, the activity gift box and the weekly login reward
      const int64_t id = messageId();
      if (id == 1) {
        if (s.claimed("signin", 0, c.day)) refuse("今天的登录奖励已经领过了");
        s.addClaim("signin", 0, c.day);
        const int d = static_cast<int>(std::clamp<int64_t>(s.p.loginTimes, 1, 7));
        const int amount = eco_.dailySign[d - 1];
        pay(s, {{d == 7 ? 1 : d == 4 ? 3 : 2, amount}});
      } else if (id == 2) {
        if (s.claimed("giftbox", 0, c.day)) refuse("今天的活力礼盒已经领过了");
        if (s.p.vitality < eco_.vitalityTarget) refuse("活力还不够");
        s.addClaim("giftbox", 0, c.day);
        s.p.diamonds += eco_.diamondPrices.back();
      } else {
        const int64_t taskType = id - 100;
        const auto today = dailyTasks(s.p.uid, c.day);
        if (std::find(today.begin(), today.end(), taskType) == today.end()) refuse("今天没有这个任务");
        if (s.claimed("task", taskType, c.day)) refuse("任务奖励已经领过了");
        const TaskReward& r = eco_.taskRewards[taskType - 1];
        if (!taskDone(s.p, static_cast<int>(taskType), r.target)) refuse("任务还没有完成");
        s.addClaim("task", taskType, c.day);
        s.p.mint += r.mint;
        s.p.vitality = std::min<int64_t>(s.p.vitality + r.vitality, eco_.vitalityTarget);
      }
      break;
    }
    case 3: {  // achievements by id
      const int64_t id = messageId();
      int index = -1;
      for (size_t i = 0; i < eco_.achievements.size(); ++i)
        if (eco_.achievements[i].id == id) index = static_cast<int>(i);
      if (index < 0) refuse("成就不存在");
      if (s.claimed("ach", index, 0)) refuse("成就奖励已经领过了");
      if (!achievementReached(s.p, index)) refuse("成就还没有达成");
      s.addClaim("ach", index, 0);
      if (index % 2 == 0)
        s.p.mint += eco_.achievements[index].amount;
      else
        s.p.diamonds += eco_.achievements[index].amount;
      break;
    }
    case 4:  // the first share
      if (s.p.shared) refuse("分享奖励已经领过了");
      s.p.shared = 1;
      s.p.mint += eco_.shareRewardMint;
      break;
    case 5: {  // the answer to a buff notice
      const int64_t id = messageId();
      bool found = false;
      for (const auto& m : s.mails())
        if (m.id == id && m.type == -1) found = true;
      if (!found) refuse("邮件不存在或已读");
      s.deleteMail(id);
      break;
    }
    case 6: {  // weekly welfare
      const int64_t id = messageId();
      const WelfareDef* w = nullptr;
      bool recharge = false;
      for (const auto& e : eco_.rechargeWelfare)
        if (e.id == id) {
          w = &e;
          recharge = true;
        }
      for (const auto& e : eco_.vigourWelfare)
        if (e.id == id) w = &e;
      if (!w) refuse("福利不存在");
      if ((recharge ? s.p.weekRecharge : s.p.weekVigour) < w->threshold) refuse("还没有达到领取条件");
      if (s.claimed("welfare", id, c.week)) refuse("本周已经领过这个福利了");
      s.addClaim("welfare", id, c.week);
      pay(s, w->rewards);
      break;
    }
  }
  s.save();
  s.mails();
  return later(sPtr, [this](Session& s) { return envelope(2, 1, commonBlock(s) + "&emailInf=" + mailList(s)); });
}

Game::Answer Game::getGiftMessage(Ctx& c) {
  LOAD_SESSION(c, s);
  s.mails();
  return later(sPtr, [this](Session& s) { return envelope(4, 1, mailList(s)); });
}

Game::Answer Game::getRank(Ctx& c) {
  const int64_t type = c.integer("type", 1, 3);
  std::optional<PlayerRecord> viewer;
  if (type != 3 || c.param("uid")) {
    const int64_t uid = c.integer("uid", 1, INT32_MAX);
    viewer = c.tx->player(uid);
    if (!viewer || viewer->isBot) refuse("用户不存在");
    refresh(*viewer, c.now, c.day, c.week);
  }
  std::vector<PlayerRecord> list;
  auto byWeek = [](const PlayerRecord& a, const PlayerRecord& b) {
    return a.weekBestScore != b.weekBestScore ? a.weekBestScore > b.weekBestScore : a.uid < b.uid;
  };
  if (type == 3) {
    list = c.tx->ranking(RankOrder::BestScore, nullptr, 50);
  } else if (type == 2) {
    if (!viewer->city.empty() && viewer->city != "未知") {
      list = c.tx->ranking(RankOrder::WeekScore, &viewer->city, 50);
      // Neighbour rivals live in every city, a short walk from the player.
      for (auto bot : c.tx->bots()) {
        if (!bot.city.empty()) continue;
        bot.city = viewer->city;
        bot.lng += viewer->lng;
        bot.lat += viewer->lat;
        list.push_back(bot);
      }
      std::sort(list.begin(), list.end(), byWeek);
    }
  } else {
    for (const auto& bot : c.tx->bots())
      if (bot.botFriend) list.push_back(bot);
    for (const auto& f : c.tx->players(c.tx->friends(viewer->uid))) list.push_back(f);
    std::sort(list.begin(), list.end(), byWeek);
  }
  if (viewer && (type != 2 || !list.empty())) {
    auto own = std::find_if(list.begin(), list.end(), [&](const PlayerRecord& p) { return p.uid == viewer->uid; });
    if (own != list.end()) {
      *own = *viewer;  // the record as of now, after today's resets
    } else {
      if (list.size() >= 50) list.pop_back();
      list.push_back(*viewer);
      if (type == 3)
        std::stable_sort(list.begin(), list.end(),
                         [](const PlayerRecord& a, const PlayerRecord& b) { return a.bestScore > b.bestScore; });
      else
        std::stable_sort(list.begin(), list.end(), byWeek);
    }
  }
  if (list.size() > 50) list.resize(50);
  // The pets of every listed player and the viewer's gifts of the day, one query each.
  std::vector<int64_t> uids;
  for (const auto& p : list)
    if (!p.isBot) uids.push_back(p.uid);
  const auto petsBy = uids.empty() ? std::map<int64_t, std::vector<PetRecord>>{} : c.tx->petsOf(uids);
  std::vector<int64_t> gifted;
  if (type == 1) gifted = c.tx->giftsSentOn(viewer->uid, c.day);
  std::string out = num(static_cast<int64_t>(list.size()));
  for (const auto& p : list) {
    int petId = static_cast<int>(p.botPet);
    if (!p.isBot) {
      auto it = petsBy.find(p.uid);
      petId = it == petsBy.end() ? 0 : bestPet(it->second);
    }
    const bool gift =
        type == 1 && p.uid != viewer->uid && std::find(gifted.begin(), gifted.end(), p.uid) != gifted.end();
    out += "%" + rankingEntry(c, p, petId, gift);
  }
  return ready(envelope(5, 1, out));
}

Game::Answer Game::sendGift(Ctx& c) {
  LOAD_SESSION(c, s);
  const int64_t friendUid = c.integer("friendId", 1, INT32_MAX);
  if (friendUid == s.p.uid) refuse("不能给自己送爱心");
  auto f = c.tx->player(friendUid);
  if (!f) refuse("好友不存在");
  const auto mine = c.tx->friends(s.p.uid);
  const bool isFriend = (f->isBot && f->botFriend) || std::find(mine.begin(), mine.end(), friendUid) != mine.end();
  if (!isFriend) refuse("只能给好友送爱心");
  if (c.tx->giftSent(s.p.uid, friendUid, c.day)) refuse("今天已经给这位好友送过爱心了");
  c.tx->addGift(s.p.uid, friendUid, c.day);
  if (!f->isBot) {
    c.tx->insertMail({0, friendUid, s.p.uid, s.p.nickname.empty() ? "好友" : s.p.nickname, 3, "1", c.now});
    c.tx->addFriend(friendUid, s.p.uid);
  }
  s.save();
  return later(sPtr, [this](Session& s) { return envelope(9, 1, commonBlock(s)); });
}

Game::Answer Game::updateCoordinate(Ctx& c) {
  LOAD_SESSION(c, s);
  auto parts = split(c.text("coordinate"), ';');
  double lng = 0, lat = 0;
  if (parts.size() != 3 || !parseDouble(parts[0], lng) || !parseDouble(parts[1], lat)) refuse("坐标格式错误");
  if (std::fabs(lng) > 180 || std::fabs(lat) > 90) refuse("坐标超出范围");
  if (parts[2].size() > 60 || !validUtf8(parts[2]) || hasReserved(parts[2])) refuse("城市名称无效");
  s.p.lng = lng;
  s.p.lat = lat;
  s.p.city = parts[2];
  s.save();
  return later(sPtr, [this](Session& s) { return envelope(10, 1, commonBlock(s)); });
}

Game::Answer Game::rechargeInfo(Ctx& c) {
  const std::string& openid = c.text("openid");
  const std::string& orderId = c.text("orderid");
  const std::string& type = c.text("type");
  if (type != "set") refuse("参数 type 错误");
  if (!validOrderId(orderId)) refuse("订单号无效");
  const int64_t product = c.integer("prop", 0, static_cast<int64_t>(eco_.diamondGoods.size()) - 1);
  if (!eco_.sandboxPayments) refuse("支付验证未配置，无法入账");
  // The open id is the uid, or the user name of an account, as the payment host knows it.
  int64_t uid = 0;
  if (!parseInt(openid, uid)) {
    auto found = c.tx->findByUsername(openid);
    if (found.size() != 1) refuse("用户不存在");
    uid = found.front();
  }
  auto rec = c.tx->player(uid);
  if (!rec || rec->isBot) refuse("用户不存在");
  auto sPtr = std::make_shared<Session>(c, *rec);
  Session& s = *sPtr;
  refresh(s.p, c.now, c.day, c.week);
  if (auto existing = c.tx->order(orderId)) {
    if (existing->uid != uid || existing->product != product) refuse("订单号已被使用");
    s.save();  // a repeated order: the same answer, paid once
    return later(sPtr, [this](Session& s) { return envelope(7, 1, commonBlock(s)); });
  }
  const Good& g = eco_.diamondGoods[product];
  c.tx->insertOrder({orderId, uid, static_cast<int>(product), g.amount, c.now});
  s.p.diamonds += g.amount;
  s.p.weekRecharge += g.price;
  s.save();
  return later(sPtr, [this](Session& s) { return envelope(7, 1, commonBlock(s)); });
}

Game::Answer Game::buyPetInfo(Ctx& c) {
  LOAD_SESSION(c, s);
  const int64_t type = c.integer("type", 1, 3);
  const int64_t petId = c.integer("petId", type == 3 ? 0 : 1, type == 3 ? 0 : static_cast<int64_t>(eco_.pets.size()));
  if (type == 1) {
    if (s.pet(static_cast<int>(petId))) refuse("已经拥有这只喵宠了");
    const PetDef& d = eco_.pets[petId - 1];
    if (static_cast<int>(s.ownedPets().size()) < d.needPets) refuse("拥有" + num(d.needPets) + "只喵宠才能购买");
    if (d.priceType == 2)
      s.spend(s.p.mint, d.price, "薄荷不足");
    else
      s.spend(s.p.diamonds, d.price, "钻石不足");
    PetRecord pet{static_cast<int>(petId), 1, 0};
    c.tx->savePet(s.p.uid, pet);
    s.ownedPets().push_back(pet);
  } else if (type == 2) {
    PetRecord* pet = s.pet(static_cast<int>(petId));
    if (!pet) refuse("还没有这只喵宠");
    const PetDef& d = eco_.pets[petId - 1];
    if (pet->level >= d.maxLevel) refuse("喵宠已经是最高等级了");
    s.spend(s.p.mint, d.upgradeBase + d.upgradeStep * (pet->level - 1), "薄荷不足");
    pet->level += 1;
    c.tx->savePet(s.p.uid, *pet);
  } else {
    if (s.p.openSites >= 4) refuse("所有位置都已开启");
    s.spend(s.p.diamonds, eco_.sitePrices[s.p.openSites], "钻石不足");
    s.p.openSites += 1;
  }
  s.save();
  return later(sPtr, [this, type](Session& s) {
    const std::string extra = petData(s, true);
    return envelope(12, 1, num(type == 1 ? 1 : type == 2 ? 2 : 3), &extra);
  });
}

Game::Answer Game::petJoin(Ctx& c) {
  LOAD_SESSION(c, s);
  const int64_t petId = c.integer("petId", 1, static_cast<int64_t>(eco_.pets.size()));
  const int64_t site = c.integer("site", 1, 4);
  const std::string& change = c.text("changePetId");
  PetRecord* pet = s.pet(static_cast<int>(petId));
  if (!pet) refuse("还没有这只喵宠");
  if (site > s.p.openSites) refuse("这个位置还没有开启");
  PetRecord* occupant = nullptr;
  for (auto& p : s.ownedPets())
    if (p.site == site) occupant = &p;
  // The client names the pet it saw on the site; a stale view is refused instead of guessed at.
  if (change.empty()) {
    if (occupant && occupant != pet) refuse("这个位置已经有喵宠了，请刷新后再试");
  } else {
    int64_t changeId = 0;
    if (!parseInt(change, changeId)) refuse("参数 changePetId 格式错误");
    if (!occupant || occupant->petId != changeId) refuse("位置信息已过期，请刷新后再试");
  }
  if (pet->site != site) {
    if (occupant) occupant->site = pet->site;  // swap, or back to the bench
    pet->site = static_cast<int>(site);
  }
  // Sites stay filled from site 1 up, so the k-th pet in site order stands on site k.
  std::vector<PetRecord*> deployed;
  for (auto& p : s.ownedPets())
    if (p.site > 0) deployed.push_back(&p);
  std::sort(deployed.begin(), deployed.end(), [](const PetRecord* a, const PetRecord* b) { return a->site < b->site; });
  for (size_t k = 0; k < deployed.size(); ++k) deployed[k]->site = static_cast<int>(k + 1);
  for (const auto& p : s.ownedPets()) c.tx->savePet(s.p.uid, p);
  s.save();
  return later(sPtr, [this](Session& s) { return envelope(13, 1, petData(s, false)); });
}

std::string Game::picture(const std::string& name) const {
  if (name.size() < 7 || name.size() > 64 || name.rfind("q_", 0) != 0 || name.substr(name.size() - 4) != ".png")
    return {};
  for (char ch : name.substr(0, name.size() - 4))
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return {};
  const bool notice = name.rfind("q_notice", 0) == 0;
  return makePicture(name, notice ? 560 : 128, notice ? 720 : 128, !notice);
}

}  // namespace quillet::server

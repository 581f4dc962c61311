// The pieces replies are made of, and the envelope around them.
#include "Replies.h"
#include "Game.h"
#include "Request.h"

#include <algorithm>

namespace quillet::server {

std::string Game::envelope(int head, int result, const std::string& content, const std::string* extra) {
  // Copied with room for the head, which then goes in front of it without growing it again.
  std::string copy;
  // The head takes at most 36 bytes: 5 for "head=", 11 for the longest int, 8 for "?result=", 11
  // again and the closing '?'. The 1 beside extra is for its own '?'.
  copy.reserve(content.size() + 48 + (extra ? extra->size() + 1 : 0));
  copy += content;
  return envelope(head, result, std::move(copy), extra);
}

// Takes over the content's buffer. Head 7, result 1 and content a=1 give head=7?result=1?a=1, and
// an extra follows after one more '?'.
std::string Game::envelope(int head, int result, std::string&& content, const std::string* extra) {
  // The content is most of a reply: the envelope's head goes in front of it where it is.
  char front[64] = "head=";
  char* at = std::to_chars(front + 5, front + 32, head).ptr;
  at = std::copy_n("?result=", 8, at);
  at = std::to_chars(at, front + 63, result).ptr;
  *at++ = '?';
  std::string out = std::move(content);
  out.insert(0, front, static_cast<size_t>(at - front));
  if (extra) {
    out += '?';
    out += *extra;
  }
  return out;
}

// A stored pic:cat becomes /pic/cat on the host named in the request; other texts go out as they
// are.
std::string Game::imgAddress(const Ctx& c, const std::string& img) const {
  if (img.rfind("pic:", 0) == 0) return "http://" + c.req.host + "/pic/" + img.substr(4);
  return img;
}

// Fields are told apart by position alone, so their order is fixed and even an empty one keeps its
// '%'. The last is written with put(), as no separator follows it.
void Game::userInfo(std::string& out, const Session& s) const {
  const PlayerRecord& p = s.p;
  auto field = [&out](int64_t v) {
    put(out, v);
    out += '%';
  };
  field(p.uid);
  out += p.nickname;
  out += '%';
  out += imgAddress(s.c, p.img);
  // The second '%' closes a field that is left empty.
  out += "%%";
  for (int64_t v : {p.experience, p.totalScore, p.vitality, p.mint, p.diamonds, p.hearts, p.roundsPeriod, p.totalRounds,
                    p.weekBestScore, p.weekBestLevel, p.bestScore, p.bestLevel, p.bestCombo})
    field(v);
  out += "0%0%0%0%";
  field(p.loginTimes);
  field(p.loginDays);
  for (int i = 0; i < 8; ++i) {
    if (i) out += '$';
    // Props are numbered from 21, as in currencyName(): a first prop with 3 in props and 1 in used
    // reads 21*3*1.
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
}

std::string Game::petData(Session& s, bool withBalances) {
  std::string out;
  out.reserve(2048);
  petData(out, s, withBalances);
  return out;
}

// Lists the pets in the order of eco_.pets, owned or not. An unowned pet is one ready-made text,
// which has to bring its own leading '%'; an owned one gets its id and site here and the rest from
// the text for its level.
void Game::petData(std::string& out, Session& s, bool withBalances) {
  if (withBalances) {
    put(out, s.p.diamonds);
    out += '%';
    put(out, s.p.mint);
    out += '%';
  }
  put(out, static_cast<int64_t>(eco_.pets.size()));
  for (size_t i = 0; i < eco_.pets.size(); ++i) {
    // Pet ids start at 1, so index 0 of eco_.pets is pet 1.
    const PetRecord* own = s.pet(static_cast<int>(i + 1));
    if (!own) {
      out += petUnowned_[i];
      continue;
    }
    const auto& levels = petOwned_[i];
    // Keeps a stored level inside the table: with 10 entries, level 12 reads as 9 and level 0 as
    // 1. The table needs at least two entries, since clamp requires its low bound not to exceed
    // the high one.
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
}

void Game::taskList(std::string& out, Session& s) {
  const auto types = dailyTasks(s.p.uid, s.c.day);
  // The 2 counts the gift box and sign-in entries written ahead of the day's tasks. An unclaimed
  // task of type 3 then reads 103$3$0.
  put(out, static_cast<int64_t>(types.size() + 2));
  out += "%2$-1$";
  put(out, s.claimed("giftbox", 0, s.c.day));
  out += "%1$1$";
  put(out, s.claimed("signin", 0, s.c.day));
  for (int t : types) {
    out += '%';
    put(out, 100 + t);
    out += '$';
    put(out, t);
    out += '$';
    put(out, s.claimed("task", t, s.c.day));
  }
}

void Game::achievementList(std::string& out, Session& s) {
  put(out, static_cast<int64_t>(eco_.achievements.size()));
  for (size_t i = 0; i < eco_.achievements.size(); ++i) {
    out += '%';
    put(out, eco_.achievements[i].id);
    out += '$';
    // The claim is keyed by the position in eco_.achievements, not by the id written above, so
    // reordering that list would hand players' claims to other achievements.
    put(out, s.claimed("ach", static_cast<int64_t>(i), 0));
  }
}

// loadForReply() does not fetch the mails. A reply written before the commit can therefore come
// here only if the rules already loaded them; otherwise the read throws NotYet.
std::string Game::mailList(Session& s) {
  const auto& mails = s.mails();
  std::string out;
  put(out, static_cast<int64_t>(mails.size()));
  for (const auto& m : mails) {
    out += '%';
    put(out, m.id);
    out += '$';
    put(out, m.senderId);
    out += '$';
    out += m.senderText;
    out += '$';
    put(out, m.type);
    out += '$';
    out += m.content;
  }
  return out;
}

// The texts run parallel to the ladder, and each ends just where the claimed flag belongs. Claims
// are looked up under the current week, so the flags start again with a new one.
void Game::welfareList(std::string& out, Session& s, bool recharge) {
  const auto& ladder = recharge ? eco_.rechargeWelfare : eco_.vigourWelfare;
  const auto& text = recharge ? rechargeWelfareText_ : vigourWelfareText_;
  if (ladder.empty()) {
    out += '0';
    return;
  }
  for (size_t i = 0; i < ladder.size(); ++i) {
    if (i) out += '%';
    out += text[i];
    put(out, s.claimed("welfare", ladder[i].id, s.c.week));
  }
}

// The count is closed by '*' and entries are joined by '^'. For kind 1 the content is a picture's
// name, completed here to an address on the request's host.
void Game::announcementList(std::string& out, const Ctx& c) const {
  put(out, static_cast<int64_t>(eco_.announcements.size()));
  out += '*';
  for (size_t i = 0; i < eco_.announcements.size(); ++i) {
    const auto& a = eco_.announcements[i];
    if (i) out += '^';
    put(out, a.kind);
    out += '$';
    put(out, static_cast<int64_t>(i + 1));
    out += "$$";
    if (a.kind == 1) {
      out += "http://";
      out += c.req.host;
      out += "/pic/";
    }
    out += a.content;
  }
}

// What this reads through the session (pets, unread count, claims of today, this week and period
// 0) is what loadForReply() has fetched. A further read added here must be loaded there too, or a
// reply written ahead of its commit throws NotYet.
std::string Game::commonBlock(Session& s, const std::string& compensation) {
  const PlayerRecord& p = s.p;
  const int64_t unread = s.unread();
  const int grade = static_cast<int>(p.bulletGrade);
  // Prices are indexed by the grade being left: going from 1 to 2 costs bulletPrices[0]. At the
  // top grade there is no next price and 0 is sent. The grade must be at least 1.
  const int upgrade = grade < eco_.bulletMaxGrade ? eco_.bulletPrices[grade - 1] : 0;
  std::string out;
  out.reserve(4096);
  out += "userInfo=";
  userInfo(out, s);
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
  petData(out, s, false);
  // No key or '&' is written here, so the block must bring its own.
  out += staticBlock_;
  out += "&taskList=";
  taskList(out, s);
  out += "&achievementList=";
  achievementList(out, s);
  out += "&bullentin=";
  announcementList(out, s.c);
  out += "&buffInfo=";
  out += buffText_[s.c.weekday];
  out += "&turntableInfo=";
  // Two flags, for the first spin and for any spin left: 1%1 before spinning, 0%1 after one spin,
  // 0%0 after two or when the wheel is not available.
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
  welfareList(out, s, true);
  out += "&vigourWelfareInfo=";
  welfareList(out, s, false);
  return out;
}

// Takes the player's record rather than a session, so it can describe players other than the one
// asking; c only supplies the host for the picture. Here score is the week's best and max_score
// the all-time best.
std::string Game::rankingEntry(const Ctx& c, const PlayerRecord& p, int petId, bool gift) const {
  return "uid=" + num(p.uid) + ";img=" + imgAddress(c, p.img) + ";uname=" + p.nickname + ";sex=" + num(p.sex) +
         ";score=" + num(p.weekBestScore) + ";play_level=" + num(p.weekBestLevel) +
         ";user_level=" + num(gradeForExperience(p.experience)) + ";lng=" + decimal(p.lng) + ";lat=" + decimal(p.lat) +
         ";city=" + p.city + ";max_score=" + num(p.bestScore) + ";max_level=" + num(p.bestLevel) +
         ";gift_type=" + (gift ? "1" : "0") + ";max_pet_id=" + num(petId);
}

}  // namespace quillet::server

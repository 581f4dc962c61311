/*
 * Loads a player's record, brings it up to the request's time and keeps it as the session that the
 * rules and the reply share; split() cuts texts at a separator.
 */
#include "Request.h"

#include <climits>

namespace quillet::server {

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
    // Only whole intervals count, and the remainder is kept: with 1 heart and 1500 seconds gone, k
    // is 2, hearts become 3 and heartSince moves on by 1200, leaving 300 towards the next.
    const int64_t k = (now - p.heartSince) / kHeartSeconds;
    if (k > 0) {
      p.hearts += std::min<int64_t>(k, kHeartsByTime - p.hearts);
      p.heartSince = p.hearts >= kHeartsByTime ? now : p.heartSince + k * kHeartSeconds;
    }
  }
}

Game::Session& Game::Ctx::session() { return session(integer("uid", 1, INT32_MAX)); }

Game::Session& Game::Ctx::session(int64_t uid) {
  auto rec = tx->player(uid);
  if (!rec || rec->isBot) refuse("用户不存在");
  held = std::make_shared<Session>(*this, std::move(*rec));
  refresh(held->p, now, day, week);
  return *held;
}

// Empty pieces are kept: "a,,b" gives three, and an empty text gives one empty piece.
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

}  // namespace quillet::server

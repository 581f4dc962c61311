// Accounts: logging in, the nickname and picture, the location.
#include "Game.h"
#include "Replies.h"
#include "Request.h"

#include <cmath>

namespace quillet::server {

// Handles a player's login, a change of nickname and picture, and a new location. Each request
// checks its required input before it touches the player record, then edits the record through a
// Session and saves it. Login creates an account the first time a channel and username pair is
// seen, then takes new and returning players down the same path. Login and the location update
// hand over a callback that builds the reply from a Session, while the name change builds its
// reply at once.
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
    // "116.4;39.9;Beijing" gives the three pieces needed; "116.4;39.9" gives two, and the login
    // goes on without a location.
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
    // "7" is kept as a picture number; "13" fails both branches and leaves "1".
    if (parseInt(*i, n) && n >= 1 && n <= 12)
      img = num(n);
    else if (i->rfind("http", 0) == 0 && i->size() <= 255 && !hasReserved(*i, "?&%$^*;#@~ "))
      img = *i;
  }
  int64_t sex = 0;
  if (const std::string* sx = c.param("sex")) {
    // The reset also covers a failed parse, whatever it left in sex.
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
    // The insert comes first because the session and the welcome mails need the new uid.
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
  Session& s = c.session(*uid);
  // A new account already carries today's day, so its first login isn't counted twice.
  if (s.p.lastLoginDay != c.day) {
    s.p.lastLoginDay = c.day;
    s.p.loginDays += 1;
    // Runs from 1 to 7 and round again: 6 becomes 7, 7 becomes 1. Missed days don't reset it.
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
    // Rewards of kind 1, amount 50 and kind 3, amount 2 give "x*1/50*3/2".
    for (const auto& r : comp.rewards) list += "*" + num(r.kind) + "/" + num(r.amount);
    shown.push_back(num(comp.id) + "$0$" + list + "$-2$0");
  }
  if (!shown.empty()) {
    // The count leads the entries, as in "2%first%second"; with nothing to show it stays "0".
    compensation = num(static_cast<int64_t>(shown.size()));
    for (const auto& e : shown) compensation += "%" + e;
  }
  s.save();
  return later(c, [this, compensation](Session& s) {
    return envelope(0, 1, "replayTime=" + num(s.replayTime()) + "&" + commonBlock(s, compensation));
  });
}

Game::Answer Game::editName(Ctx& c) {
  Session& s = c.session();
  const std::string& name = c.text("uname");
  const int64_t img = c.integer("img", 1, 12);
  if (name.empty()) refuse("请输入昵称");
  // This counts bytes, and a Chinese character takes three in UTF-8.
  if (name.size() > kMaxNameBytes) refuse("昵称不能超过5个字");
  // The reply below separates its fields with ";" and "=", so a name may hold neither.
  if (!validUtf8(name) || hasReserved(name, "?&%$^*;=/#@~ ")) refuse("昵称含有不能使用的字符");
  for (const auto& w : eco_.bannedWords)
    if (name.find(w) != std::string::npos) refuse("含有敏感词,请重新输入");
  if (c.tx->nicknameTaken(name, s.p.uid)) refuse("这个昵称已经有人用了，换一个吧");
  s.p.nickname = name;
  s.p.img = num(img);
  s.save();
  return ready(envelope(6, 1, "uname=" + name + ";img=" + num(img)));
}

Game::Answer Game::updateCoordinate(Ctx& c) {
  Session& s = c.session();
  auto parts = split(c.text("coordinate"), ';');
  double lng = 0, lat = 0;
  if (parts.size() != 3 || !parseDouble(parts[0], lng) || !parseDouble(parts[1], lat)) refuse("坐标格式错误");
  if (std::fabs(lng) > 180 || std::fabs(lat) > 90) refuse("坐标超出范围");
  // Checked before the first assignment, so a bad city leaves the old location whole.
  if (parts[2].size() > 60 || !validUtf8(parts[2]) || hasReserved(parts[2])) refuse("城市名称无效");
  s.p.lng = lng;
  s.p.lat = lat;
  s.p.city = parts[2];
  s.save();
  return later(c, [this](Session& s) { return envelope(10, 1, commonBlock(s)); });
}

}  // namespace quillet::server

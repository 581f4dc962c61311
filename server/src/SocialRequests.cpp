// Other players: the rankings, hearts sent to friends and the messages they bring.
#include "Game.h"
#include "Replies.h"
#include "Request.h"

#include <climits>

namespace quillet::server {

// The mails are asked for here for the effect on the session, as the result is dropped; the text
// of the answer is made in the callback.
Game::Answer Game::getGiftMessage(Ctx& c) {
  Session& s = c.session();
  s.mails();
  return later(c, [this](Session& s) { return envelope(4, 1, mailList(s)); });
}

// Type 1 ranks friends and type 2 the viewer's city, both by the week's best score; type 3 ranks
// everyone by best score. Only type 3 may come without a uid, which is why the other branches use
// viewer without testing it.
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
    // Equal scores go to the lower uid, so the order is the same on every request.
    return a.weekBestScore != b.weekBestScore ? a.weekBestScore > b.weekBestScore : a.uid < b.uid;
  };
  if (type == 3) {
    list = c.tx->ranking(RankOrder::BestScore, nullptr, 50);
  } else if (type == 2) {
    // Without a known city the list stays empty, and the viewer is not added to it further down,
    // so the answer is a count of 0.
    if (!viewer->city.empty() && viewer->city != "未知") {
      list = c.tx->ranking(RankOrder::WeekScore, &viewer->city, 50);
      // Neighbour rivals live in every city, a short walk from the player.
      for (auto bot : c.tx->bots()) {
        if (!bot.city.empty()) continue;
        bot.city = viewer->city;
        // A bot without a city stores its position as an offset: 0.01 beside a viewer at 120.50
        // becomes 120.51. The loop works on copies, so the stored bot keeps its offset for the
        // next viewer.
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
      // In a ranking of exactly 50 the last entry gives way, so a viewer far down the table still
      // appears, in 50th place. The sort after it is stable, so for type 3 the viewer comes after
      // others with the same best score.
      if (list.size() >= 50) list.pop_back();
      list.push_back(*viewer);
      if (type == 3)
        std::stable_sort(list.begin(), list.end(),
                         [](const PlayerRecord& a, const PlayerRecord& b) { return a.bestScore > b.bestScore; });
      else
        std::stable_sort(list.begin(), list.end(), byWeek);
    }
  }
  // Bots and friends are added without a limit, so the city and friend lists can exceed 50 here.
  if (list.size() > 50) list.resize(50);
  // The pets of every listed player and the viewer's gifts of the day, one query each.
  std::vector<int64_t> uids;
  for (const auto& p : list)
    if (!p.isBot) uids.push_back(p.uid);
  // Bots carry their pet in their own record, so a list of bots alone needs no query. A player
  // with no entry in the map is shown with pet 0.
  const auto petsBy = uids.empty() ? std::map<int64_t, std::vector<PetRecord>>{} : c.tx->petsOf(uids);
  std::vector<int64_t> gifted;
  if (type == 1) gifted = c.tx->giftsSentOn(viewer->uid, c.day);
  // The answer is the count followed by the entries, each after a percent sign, as in
  // 2%first%second.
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

// Records one gift per friend and day. The gift row is what giftSent finds on a second try, so it
// is written for bots as well, though they get no mail.
Game::Answer Game::sendGift(Ctx& c) {
  Session& s = c.session();
  const int64_t friendUid = c.integer("friendId", 1, INT32_MAX);
  if (friendUid == s.p.uid) refuse("不能给自己送爱心");
  auto f = c.tx->player(friendUid);
  if (!f) refuse("好友不存在");
  const auto mine = c.tx->friends(s.p.uid);
  // A bot counts as a friend through its own flag; a real player must be in the sender's friend
  // list.
  const bool isFriend = (f->isBot && f->botFriend) || std::find(mine.begin(), mine.end(), friendUid) != mine.end();
  if (!isFriend) refuse("只能给好友送爱心");
  if (c.tx->giftSent(s.p.uid, friendUid, c.day)) refuse("今天已经给这位好友送过爱心了");
  c.tx->addGift(s.p.uid, friendUid, c.day);
  if (!f->isBot) {
    c.tx->insertMail({0, friendUid, s.p.uid, s.p.nickname.empty() ? "好友" : s.p.nickname, 3, "1", c.now});
    // The link is also made in the other direction, so the receiver has the sender as a friend and
    // can send a heart back.
    c.tx->addFriend(friendUid, s.p.uid);
  }
  s.save();
  return later(c, [this](Session& s) { return envelope(9, 1, commonBlock(s)); });
}

}  // namespace quillet::server

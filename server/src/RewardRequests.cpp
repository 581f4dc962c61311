// Claiming rewards: mails, tasks, achievements, the first share, buff notices and welfare.
#include "Game.h"
#include "Replies.h"
#include "Request.h"

#include <climits>
#include <set>

namespace quillet::server {

// The type picks one branch. Each branch refuses what may not be claimed, marks the claim in the
// mail, the claim list or the player, and pays into s.p. A refusal leaves by exception, so
// s.save() at the end is reached only when the whole claim holds.
Game::Answer Game::getReward(Ctx& c) {
  Session& s = c.session();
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
        // The copied list keeps a mail after it is deleted from the session, so without this check
        // "7;7" would find mail 7 twice and pay it twice.
        if (!seen.insert(id).second) refuse("邮件重复");
        auto it = std::find_if(mails.begin(), mails.end(), [&](const MailRecord& m) { return m.id == id; });
        if (it == mails.end()) refuse("邮件不存在或已领取");
        MailRecord& m = *it;
        int64_t amount = 0;
        switch (m.type) {
          case 1:
          case 2:
          case 3:
            // Unreadable or negative content counts as 0 and the mail still goes. Passed on, a
            // negative amount would make pay() refuse, and the mail could not be claimed.
            if (!parseInt(m.content, amount) || amount < 0) amount = 0;
            pay(s, {{m.type == 1 ? 1 : m.type == 2 ? 2 : 3, static_cast<int>(amount)}});
            s.deleteMail(m.id);
            break;
          case -2:
          case -3: {
            // These mails stay in the list once paid, and content "0" is the mark that stops a
            // second claim.
            if (m.content == "0") refuse("邮件奖励已领取");
            std::vector<RewardItem> items;
            // What stands before the first '*' is not a reward, and the list ends at the first
            // empty piece. "text*1/50*2/300" pays 50 diamonds and 300 mint; a piece that is not
            // two numbers is skipped, not refused.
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
        // From the seventh login on, the reward stays that of day 7: loginTimes 9 reads
        // dailySign[6] and pays diamonds. Day 4 pays hearts and the other days mint.
        const int d = static_cast<int>(std::clamp<int64_t>(s.p.loginTimes, 1, 7));
        const int amount = eco_.dailySign[d - 1];
        pay(s, {{d == 7 ? 1 : d == 4 ? 3 : 2, amount}});
      } else if (id == 2) {
        if (s.claimed("giftbox", 0, c.day)) refuse("今天的活力礼盒已经领过了");
        if (s.p.vitality < eco_.vitalityTarget) refuse("活力还不够");
        s.addClaim("giftbox", 0, c.day);
        s.p.diamonds += eco_.diamondPrices.back();
      } else {
        // Task ids are the types of dailyTasks() plus 100: id 112 is type 12, rewarded from
        // taskRewards[11]. Finding the type in today's list also keeps that index between 9 and
        // 26.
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
      // The claim is keyed by position, not by id, and under day 0, so it holds for good.
      // Reordering eco_.achievements would tie old claims to other achievements.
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
      // Only a notice may be removed here; a reward mail named under this type would be deleted
      // unpaid.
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
  // Called for its loading: the reply lists the mails and may be written before the commit, when
  // it should not have to read the database.
  s.mails();
  return later(c, [this](Session& s) { return envelope(2, 1, commonBlock(s) + "&emailInf=" + mailList(s)); });
}

}  // namespace quillet::server

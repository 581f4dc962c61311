// Mails, tasks, achievements, shares, welfare, rankings and gifts.
#include "ServerTestSupport.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace quillet::server::test {
namespace {

// A fixture for what players claim, rank in and send each other, with one named player on the
// default purse of 3000 mint, 30 diamonds and 5 hearts. Tests bring the player to a condition by
// playing rounds or by writing the row with sql, then claim through getReward, whose type picks
// the kind of reward and whose messageId picks the item. Balances are read from the reply or from
// profile, which logs in again. Buffs are off, so amounts do not depend on the day of the run.
class SocialTest : public ServerTest {
 protected:
  int uid = 0;
  std::string u;
  void SetUp() override {
    ServerTest::SetUp();
    // Every task type every day, so a test can reach the one it needs.
    startServer(R"("tasksPerDay": 18, "buffs": [])");
    newPlayer(uid, "alice", "Alice");
    u = "uid=" + std::to_string(uid);
  }
  Reply profile() { return call("login", "channelId=desktop&username=alice"); }
  // Mail id by kind from a mail list text.
  static std::map<int, std::string> mailIds(const std::string& list) {
    // emplace keeps the first mail of each kind and drops later ones, so a player with two mails
    // of one kind shows only one here. Items without exactly five pieces are passed over.
    std::map<int, std::string> ids;
    auto items = split(list, '%');
    for (size_t i = 1; i < items.size(); ++i) {
      auto f = split(items[i], '$');
      if (f.size() == 5) ids.emplace(std::stoi(f[3]), f[0]);
    }
    return ids;
  }
};

TEST_F(SocialTest, WelcomeMailsOfEveryKindAreClaimedOnce) {
  Reply list = call("getGiftMessage", u);
  EXPECT_EQ(list.head, 4);
  auto ids = mailIds(list.content);
  for (int kind : {-3, -2, -1, 0, 1, 2, 3, 4, 5}) EXPECT_TRUE(ids.count(kind)) << kind;

  Reply gift = call("getReward", u + "&type=1&messageId=" + ids[1]);
  ASSERT_EQ(gift.result, 1) << gift.body;
  EXPECT_EQ(gift.head, 2);
  EXPECT_EQ(gift.userInt(8), 30 + 20);
  // A claimed gift leaves the list, unlike the activity mail further down, which stays with a
  // mark.
  EXPECT_FALSE(mailIds(gift.value("emailInf")).count(1));
  EXPECT_EQ(call("getReward", u + "&type=1&messageId=" + ids[1]).error(), "邮件不存在或已领取");

  // The buff notice is answered with its own type; a gift cannot be.
  EXPECT_EQ(call("getReward", u + "&type=5&messageId=" + ids[2]).result, 0);
  EXPECT_EQ(call("getReward", u + "&type=5&messageId=" + ids[-1]).result, 1);

  // Claim all: the mint and heart gifts and an activity mail in one request.
  Reply all = call("getReward", u + "&type=1&messageId=" + ids[2] + ";" + ids[3] + ";" + ids[-2]);
  ASSERT_EQ(all.result, 1) << all.body;
  // The sums run on from the first claim: mint 3000 to 6000, hearts 5 to 8, and diamonds from the
  // 50 held after the first gift to 60.
  EXPECT_EQ(all.userInt(7), 3000 + 2000 + 1000);
  EXPECT_EQ(all.userInt(9), 5 + 3);
  EXPECT_EQ(all.userInt(8), 30 + 20 + 10);
  EXPECT_EQ(all.prop(21).first, 2);
  // The activity mail stays, marked claimed.
  auto left = split(all.value("emailInf"), '%');
  // Starting from false makes the test fail both when the mail is unmarked and when it has
  // vanished from the list.
  bool activityClaimed = false;
  for (size_t i = 1; i < left.size(); ++i) {
    auto f = split(left[i], '$');
    if (f[0] == ids[-2]) activityClaimed = f[4] == "0";
  }
  EXPECT_TRUE(activityClaimed);
  EXPECT_EQ(call("getReward", u + "&type=1&messageId=" + ids[-2]).error(), "邮件奖励已领取");
  // One bad id spoils the whole claim: the good one is not paid either.
  const long long hearts = profile().userInt(9);
  EXPECT_EQ(call("getReward", u + "&type=1&messageId=" + ids[-3] + ";999999").result, 0);
  EXPECT_EQ(profile().userInt(9), hearts);
}

TEST_F(SocialTest, TasksPayWhenDoneOncePerDay) {
  EXPECT_EQ(call("getReward", u + "&type=2&messageId=110").error(), "任务还没有完成");
  ASSERT_EQ(call("startGame", u + "&prop=").result, 1);
  ASSERT_EQ(call("endGame", endQuery(uid, 1, 60000, 1)).result, 1);
  // Read after the round, because a finished round pays mint of its own that must not be counted
  // as the task's reward.
  const long long mint = profile().userInt(7);
  Reply done = call("getReward", u + "&type=2&messageId=110");  // a round over 50000 points
  ASSERT_EQ(done.result, 1) << done.body;
  EXPECT_EQ(done.userInt(7), mint + 200);
  EXPECT_EQ(done.userInt(6), 5);  // vitality
  auto tasks = split(done.value("taskList"), '%');
  // The entry is looked for anywhere in the list, so the test does not rely on the order of the
  // day's tasks.
  EXPECT_NE(std::find(tasks.begin(), tasks.end(), "110$10$1"), tasks.end());
  EXPECT_EQ(call("getReward", u + "&type=2&messageId=110").error(), "任务奖励已经领过了");
  EXPECT_EQ(call("getReward", u + "&type=2&messageId=112").error(), "任务还没有完成");
  // Every task type is on today's list, so 150 is refused as absent, whereas 112 is present but
  // not done.
  EXPECT_EQ(call("getReward", u + "&type=2&messageId=150").error(), "今天没有这个任务");

  // The gift box needs 30 vitality.
  EXPECT_EQ(call("getReward", u + "&type=2&messageId=2").error(), "活力还不够");
  // The one claimed task gave 5 vitality. Exactly 30 is written, so the box must open at the limit
  // itself and not only above it.
  sql("UPDATE players SET vitality = 30 WHERE uid = " + std::to_string(uid));
  Reply box = call("getReward", u + "&type=2&messageId=2");
  ASSERT_EQ(box.result, 1);
  // Nothing between the task's reply and this claim paid diamonds, so that reply serves as the
  // starting balance.
  EXPECT_EQ(box.userInt(8), done.userInt(8) + 10);
  EXPECT_EQ(call("getReward", u + "&type=2&messageId=2").result, 0);
}

// Claim type 2 covers more than tasks: messageId 1 is the login reward and 2 the gift box. The
// cases cover one day for each currency: day 1 pays 200 mint, day 4 pays 3 hearts and day 7 pays
// 10 diamonds.
TEST_F(SocialTest, TheLoginRewardPaysTheDaysKind) {
  struct Case {
    int day;
    int field;
    int amount;
  };
  for (const Case c : {Case{1, 7, 200}, Case{4, 9, 3}, Case{7, 8, 10}}) {
    // All cases run on the same real day with the same player, so the previous case's claim has to
    // be removed or the next one would be refused as a repeat.
    sql("DELETE FROM claims WHERE kind = 'signin'");
    sql("UPDATE players SET login_times = " + std::to_string(c.day) + " WHERE uid = " + std::to_string(uid));
    const Reply before = profile();
    Reply r = call("getReward", u + "&type=2&messageId=1");
    ASSERT_EQ(r.result, 1) << r.body;
    // The difference is compared because the player keeps what earlier cases paid.
    EXPECT_EQ(r.userInt(c.field) - before.userInt(c.field), c.amount) << "day " << c.day;
    EXPECT_EQ(call("getReward", u + "&type=2&messageId=1").result, 0);
  }
}

TEST_F(SocialTest, AchievementsShareAndWelfareAreClaimedOnceWhenReached) {
  EXPECT_EQ(call("getReward", u + "&type=3&messageId=1").error(), "成就还没有达成");
  // Seven login days cannot pass within a test, so the count is written directly. The refusal
  // before it and the success after it show that this count decides the claim.
  sql("UPDATE players SET login_days = 7 WHERE uid = " + std::to_string(uid));
  Reply a = call("getReward", u + "&type=3&messageId=1");
  ASSERT_EQ(a.result, 1);
  EXPECT_EQ(a.userInt(7), 3000 + 2000);
  EXPECT_EQ(split(a.value("achievementList"), '%')[1], "1$1");
  EXPECT_EQ(call("getReward", u + "&type=3&messageId=1").result, 0);
  EXPECT_EQ(call("getReward", u + "&type=3&messageId=9").error(), "成就不存在");

  Reply share = call("getReward", u + "&type=4");
  ASSERT_EQ(share.result, 1);
  EXPECT_EQ(share.value("fristShare"), "1");
  // The 5000 is the starting 3000 plus the achievement's 2000, so the order of these claims
  // matters to the figure.
  EXPECT_EQ(share.userInt(7), 5000 + 500);
  EXPECT_EQ(call("getReward", u + "&type=4").result, 0);

  EXPECT_EQ(call("getReward", u + "&type=6&messageId=101").error(), "还没有达到领取条件");
  // Each start spends one heart, so these five use up the whole starting stock.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(call("startGame", u + "&prop=").result, 1);
  // Written after the starts, so the count is exactly 10 whatever they added to it.
  sql("UPDATE players SET week_vigour = 10 WHERE uid = " + std::to_string(uid));
  const long long mint = profile().userInt(7);
  Reply w = call("getReward", u + "&type=6&messageId=101");
  ASSERT_EQ(w.result, 1) << w.body;
  EXPECT_EQ(w.userInt(7), mint + 1000);
  EXPECT_EQ(split(w.value("vigourWelfareInfo"), '%')[0], "101$10$2/1000$1");
  EXPECT_EQ(call("getReward", u + "&type=6&messageId=101").result, 0);
}

TEST_F(SocialTest, RankingsHoldRivalsAndThePlayersOwnEntry) {
  // Turns "2%uid=7;sex=1%uid=8;sex=0" into two maps and checks that the leading count matches the
  // entries that follow. Only the first equals sign divides a pair, so a value may contain
  // another.
  auto entries = [](const Reply& r) {
    std::vector<std::map<std::string, std::string>> out;
    auto items = split(r.content, '%');
    EXPECT_EQ(std::to_string(items.size() - 1), items[0]);
    for (size_t i = 1; i < items.size(); ++i) {
      std::map<std::string, std::string> e;
      for (const auto& kv : split(items[i], ';')) {
        auto eq = kv.find('=');
        e[kv.substr(0, eq)] = kv.substr(eq + 1);
      }
      out.push_back(e);
    }
    return out;
  };
  for (int type : {1, 2, 3}) {
    Reply r = call("getRank", "type=" + std::to_string(type) + "&" + u);
    ASSERT_EQ(r.result, 1) << r.body;
    EXPECT_EQ(r.head, 5);
    auto list = entries(r);
    EXPECT_GE(list.size(), 3u) << type;
    bool own = false;
    for (auto& e : list) {
      for (const char* key : {"uid", "img", "uname", "sex", "score", "play_level", "user_level", "lng", "lat", "city",
                              "max_score", "max_level", "gift_type", "max_pet_id"})
        EXPECT_TRUE(e.count(key)) << key;
      own = own || e["uid"] == std::to_string(uid);
      if (type == 2) {
        EXPECT_EQ(e["city"], "北京");
      }
    }
    EXPECT_TRUE(own) << type;
    // Rank order: this week's best for friends and city, all-time best for the world.
    const char* key = type == 3 ? "max_score" : "score";
    // Equal scores may stand next to each other; only a rise from one entry to the next is an
    // error.
    for (size_t i = 1; i < list.size(); ++i) EXPECT_GE(std::stoll(list[i - 1][key]), std::stoll(list[i][key]));
  }
  EXPECT_EQ(call("getRank", "type=3").result, 1);  // the world list needs no player
}

TEST_F(SocialTest, RankingsFollowTheRoundsOfManyPlayersAtOnce) {
  // Sixty players of one city play two rounds each from four connections at once, so that rounds
  // share commits and the lists must pick their fifty from more than fifty.
  constexpr int kPlayers = 60, kThreads = 4;
  // Thread t takes players t, t + 4, t + 8 and so on, so each plays fifteen and no player is
  // shared between connections.
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop changes it while the threads run. The rest is captured by
    // reference and stays alive until the joins below.
    threads.emplace_back([&, t] {
      httplib::Client c("127.0.0.1", server->port());
      c.set_keep_alive(true);
      auto ask = [&](const std::string& path) {
        // A request without a response becomes a Reply made from empty text instead of a read
        // through an empty result.
        auto r = c.Get(path.c_str());
        Reply reply(r ? r->body : "");
        if (reply.result != 1) ++failures;
        return reply;
      };
      for (int i = t; i < kPlayers; i += kThreads) {
        const std::string name = "sh" + std::to_string(i);
        const int id = static_cast<int>(ask("/logic/login.php?channelId=desktop&username=" + name).userInt(0));
        const std::string who = "uid=" + std::to_string(id);
        // The nickname matters to the comparison below, whose query leaves out players without
        // one.
        ask("/logic/editName.php?" + who + "&uname=" + name + "&img=1");
        ask("/logic/updateCoordinate.php?" + who + "&coordinate=121.47;31.23;%E4%B8%8A%E6%B5%B7");
        // Both scores fall between 1000 and 4999 and differ in order from player to player. Player
        // 1 gets 4919 and then 1729, so a lower second round must not replace the week's best.
        for (int score : {1000 + (i * 7919) % 4000, 1000 + (i * 104729) % 4000}) {
          // The result's check values include the round count, so it is taken from the start's own
          // reply and not assumed to be 1 or 2.
          const int rounds = static_cast<int>(ask("/logic/startGame.php?" + who + "&prop=").userInt(11));
          ask("/logic/endGame.php?" + endQuery(id, rounds, score));
        }
      }
    });
  }
  // Joining comes before the ASSERT because a failed ASSERT returns from the test, and destroying
  // a thread that is still joinable ends the program.
  for (auto& th : threads) th.join();
  ASSERT_EQ(failures.load(), 0);

  // The world's fifty best (checked after every test) and the city's, by this week's best.
  checkWorldRanking();
  // The viewer is one of the sixty, so a city ranking asked for by this uid is the one they all
  // moved to.
  const int viewer = static_cast<int>(call("login", "channelId=desktop&username=sh0").userInt(0));
  Reply city = call("getRank", "type=2&uid=" + std::to_string(viewer));
  ASSERT_EQ(city.result, 1) << city.body;
  const auto truth =
      queryUids("SELECT uid FROM players WHERE nickname <> '' AND city = '上海' ORDER BY week_best_score DESC, uid");
  std::vector<std::string> listed;  // the list without the neighbour rivals, who live in every city
  for (const auto& id : rankedUids(city))
    if (std::find(truth.begin(), truth.end(), id) != truth.end()) listed.push_back(id);
  // In a list of fifty, this leaves at most five places to rivals.
  ASSERT_GE(listed.size(), 45u);
  // The listed players must be exactly the head of the true order, with uid settling ties. One
  // missing or misplaced player shifts the rest and fails the comparison.
  EXPECT_EQ(listed, std::vector<std::string>(truth.begin(), truth.begin() + static_cast<long>(listed.size())));
}

TEST_F(SocialTest, HeartsGoToFriendsOnceADay) {
  Reply friends = call("getRank", "type=1&" + u);
  // Takes the first entry's first pair, which is "uid=" and a number, and keeps the number.
  const std::string rival = split(split(split(friends.content, '%')[1], ';')[0], '=')[1];
  ASSERT_NE(rival, std::to_string(uid));
  Reply sent = call("sendGift", u + "&friendId=" + rival);
  ASSERT_EQ(sent.result, 1) << sent.body;
  EXPECT_EQ(sent.head, 9);
  EXPECT_EQ(call("sendGift", u + "&friendId=" + rival).error(), "今天已经给这位好友送过爱心了");
  EXPECT_EQ(call("sendGift", u + "&friendId=" + std::to_string(uid)).result, 0);
  // A world rival that is no friend.
  const auto friendUids = rankedUids(friends);
  std::string stranger;
  for (const auto& w : rankedUids(call("getRank", "type=3&" + u)))
    if (w != std::to_string(uid) && std::find(friendUids.begin(), friendUids.end(), w) == friendUids.end())
      stranger = w;
  ASSERT_FALSE(stranger.empty());
  EXPECT_EQ(call("sendGift", u + "&friendId=" + stranger).error(), "只能给好友送爱心");

  int bob = 0;
  newPlayer(bob, "bob", "Bob");
  // The friendship is stored in one direction only, from alice to bob, and that is enough for her
  // to send.
  sql("INSERT INTO friends (uid, friend) VALUES (" + std::to_string(uid) + ", " + std::to_string(bob) + ")");
  ASSERT_EQ(call("sendGift", u + "&friendId=" + std::to_string(bob)).result, 1);
  auto ids = mailIds(call("getGiftMessage", "uid=" + std::to_string(bob)).content);
  ASSERT_TRUE(ids.count(3));
  // Bob's list has his welcome heart gift and Alice's; claim them all.
  Reply list = call("getGiftMessage", "uid=" + std::to_string(bob));
  std::string hearts;
  // The list is walked by hand because mailIds would keep only one of bob's two heart mails.
  for (const auto& item : split(list.content, '%')) {
    auto f = split(item, '$');
    if (f.size() == 5 && f[3] == "3") hearts += (hearts.empty() ? "" : ";") + f[0];
  }
  Reply claim = call("getReward", "uid=" + std::to_string(bob) + "&type=1&messageId=" + hearts);
  // 5 at the start, 3 from the welcome gift and 1 from alice make 9.
  EXPECT_EQ(claim.userInt(9), 5 + 3 + 1);
}

TEST_F(SocialTest, CoordinatesMoveThePlayerToAnotherCity) {
  Reply r = call("updateCoordinate", u + "&coordinate=121.47;31.23;%E4%B8%8A%E6%B5%B7");
  ASSERT_EQ(r.result, 1) << r.body;
  EXPECT_EQ(r.head, 10);
  EXPECT_EQ(r.user(24), "121.47*31.23*上海");
  Reply city = call("getRank", "type=2&" + u);
  EXPECT_NE(city.content.find("uname=花卷"), std::string::npos);
  // "%25" decodes to a percent sign, which separates the entries of a ranking, so a city name
  // containing one would break the lists it appears in.
  EXPECT_EQ(call("updateCoordinate", u + "&coordinate=1;2;a%25b").result, 0);
}

}  // namespace
}  // namespace quillet::server::test

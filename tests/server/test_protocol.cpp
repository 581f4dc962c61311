// Login, the common block, the nickname rules and the refusals every request shares.
#include "ServerTestSupport.h"

#include <chrono>
#include <set>

namespace quillet::server::test {
namespace {

// Sends requests to a freshly started server and checks the replies: the login block, the nickname
// rules, hearts returning over time, refusals and the served pictures. In the server tests,
// startServer comes first, newPlayer makes an account and hands back its uid, and call returns a
// Reply whose numbered user fields and named values are compared. Where a test needs time to have
// passed, it rewrites the player's row with sql between two requests instead of waiting. The score
// check at the end is a plain function and is tested without a server.
class ProtocolTest : public ServerTest {};

// Unix time in whole seconds from the system clock. The heart test subtracts an age from it and
// stores the result in heart_since, so the value must stay in seconds.
long long nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST_F(ProtocolTest, NewAccountHasEmptyNicknameStartingBalancesAndTheWholeBlock) {
  startServer();
  int uid = 0;
  Reply r = newPlayer(uid);
  EXPECT_EQ(r.head, 0);
  EXPECT_GT(uid, 0);
  EXPECT_EQ(r.user(1), "");  // the nickname editor opens
  EXPECT_EQ(r.userInt(7), 3000);
  EXPECT_EQ(r.userInt(8), 30);
  EXPECT_EQ(r.userInt(9), 5);
  EXPECT_EQ(r.userInt(21), 1);  // day 1 of the login cycle
  EXPECT_EQ(r.userInt(22), 1);
  EXPECT_EQ(r.user(24), "116.4*39.9*北京");
  EXPECT_EQ(r.prop(21), std::make_pair(1, 0));
  EXPECT_EQ(r.prop(26), std::make_pair(0, 0));
  EXPECT_EQ(r.value("replayTime"), "0");
  EXPECT_EQ(split(r.value("userInfo"), '%').size(), 33u);
  // Each key is searched for with its leading & and trailing =, so a key that is only the tail or
  // the beginning of a longer one does not count as found.
  for (const char* key :
       {"newMessage", "fristShare",     "bullentInfo",         "dailySign",        "taskJiangLi", "achievementData",
        "petInfo",    "zuanshiData",    "jianglibeishu",       "diamondList",      "coinList",    "thewList",
        "propList",   "taskList",       "achievementList",     "bullentin",        "buffInfo",    "turntableInfo",
        "disInfo",    "timeOutMessage", "reChargeWelfareInfo", "vigourWelfareInfo"})
    EXPECT_NE(r.content.find(std::string("&") + key + "="), std::string::npos) << key;
  EXPECT_EQ(r.value("newMessage"), "9");
  EXPECT_EQ(r.value("bullentInfo"), "1$1$100$10");

  // Pet data, format 1: 15 pets with 15 different skills, one open site, four site prices.
  auto pets = split(r.value("petInfo"), '%');
  // One count, fifteen pets and three closing entries make 19. This is an ASSERT because entries
  // up to index 18 are read below.
  ASSERT_EQ(pets.size(), 19u);
  EXPECT_EQ(pets[0], "15");
  std::set<std::string> skills;
  for (int i = 1; i <= 15; ++i) {
    auto f = split(pets[i], '$');
    ASSERT_EQ(f.size(), 12u);
    EXPECT_EQ(f[0], std::to_string(i));
    EXPECT_EQ(f[1], "0");
    skills.insert(f[7]);
  }
  // The set drops duplicates, so 15 entries mean that no two pets share a skill.
  EXPECT_EQ(skills.size(), 15u);
  EXPECT_EQ(pets[16], "1");
  EXPECT_EQ(split(pets[18], '$').size(), 4u);

  // Lists the client indexes: the diamond prices 0..6 and the gift box, 27 task rewards, 7 sign-in days.
  EXPECT_EQ(split(r.value("zuanshiData"), '%').size(), 9u);
  EXPECT_EQ(split(r.value("taskJiangLi"), '%')[0], "27");
  EXPECT_EQ(split(r.value("dailySign"), '%').size(), 7u);
  EXPECT_EQ(split(r.value("achievementData"), '%').size(), 8u);
  auto tasks = split(r.value("taskList"), '%');
  EXPECT_EQ(tasks[1], "2$-1$0");
  EXPECT_EQ(tasks[2], "1$1$0");
  // The notices follow the first '*' and are separated by '^'; within a notice '$' separates the
  // fields, and field 3 is the picture's address on this very server.
  auto notices = split(split(r.value("bullentin"), '*')[1], '^');
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(split(notices[1], '$')[3], server->baseUrl() + "/pic/q_notice_1.png");
}

TEST_F(ProtocolTest, SameAccountLogsInAgainAndCountsANewDay) {
  startServer();
  int uid = 0;
  newPlayer(uid);
  Reply again = call("login", "channelId=desktop&coordinate=;;&img=1&sex=0&username=alice");
  EXPECT_EQ(again.userInt(0), uid);
  EXPECT_EQ(again.userInt(22), 1);               // same day: no new login day
  EXPECT_EQ(again.user(24), "116.4*39.9*北京");  // an empty location keeps the old one
  // Moving the stored day back by one makes the next login look like the following day. With
  // login_times at 7 the cycle is at its end, so field 21 wraps to 1 while field 22 goes on from 1
  // to 2.
  sql("UPDATE players SET last_login_day = last_login_day - 1, login_times = 7 WHERE uid = " + std::to_string(uid));
  Reply next = call("login", "channelId=desktop&username=alice");
  EXPECT_EQ(next.userInt(22), 2);
  EXPECT_EQ(next.userInt(21), 1);  // the seven-day cycle starts over
  Reply other = call("login", "channelId=desktop&username=bob");
  EXPECT_NE(other.userInt(0), uid);
}

TEST_F(ProtocolTest, HeartsComeBackOneEveryTenMinutesUpToFive) {
  startServer();
  int uid = 0;
  newPlayer(uid);
  // Spend three hearts, then pretend the last one was spent 1300 s ago.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(call("startGame", "uid=" + std::to_string(uid) + "&prop=").result, 1);
  sql("UPDATE players SET heart_since = " + std::to_string(nowSeconds() - 1300) +
      " WHERE uid = " + std::to_string(uid));
  // Five hearts less three leaves two. 1300 s hold two full waits of 600 s, which gives four
  // hearts, and the 100 s left over leave 500 s until the next one.
  Reply r = call("thewReplay", "uid=" + std::to_string(uid));
  EXPECT_EQ(r.head, 16);
  EXPECT_EQ(r.userInt(9), 4);
  const int replay = std::stoi(r.value("replayTime"));
  // The lower bound leaves five seconds for the time that passes between writing the row and
  // answering the request.
  EXPECT_GE(replay, 495);
  EXPECT_LE(replay, 500);
  // 6000 s are ten waits, more than the missing hearts need: the count stops at five and no wait
  // remains.
  sql("UPDATE players SET heart_since = " + std::to_string(nowSeconds() - 6000) +
      " WHERE uid = " + std::to_string(uid));
  Reply full = call("login", "channelId=desktop&username=alice");
  EXPECT_EQ(full.userInt(9), 5);
  EXPECT_EQ(full.value("replayTime"), "0");
}

TEST_F(ProtocolTest, NicknameRulesRefuseWithAClearMessage) {
  startServer();
  int uid = 0, other = 0;
  // Bob has to take this name before the loop runs, since the last case asks for the same one.
  newPlayer(other, "bob", "%E5%B0%8F%E7%8C%AB");  // 小猫
  newPlayer(uid);
  const std::string u = "uid=" + std::to_string(uid) + "&img=3&uname=";
  struct Case {
    const char* name;
    const char* message;
  };
  // The names are percent-encoded as in a real query. %26 and %25 decode to & and %, which the
  // replies use as separators, so a nickname containing them would split a field in two.
  const Case cases[] = {
      {"%E4%B8%80%E4%BA%8C%E4%B8%89%E5%9B%9B%E4%BA%94%E5%85%AD", "昵称不能超过5个字"},  // six characters
      {"", "请输入昵称"},
      {"%E6%88%91%E6%98%AF%E7%AE%A1%E7%90%86%E5%91%98", "含有敏感词,请重新输入"},  // contains 管理员
      {"a%26b", "昵称含有不能使用的字符"},
      {"a%25b", "昵称含有不能使用的字符"},
      {"%E5%B0%8F%E7%8C%AB", "这个昵称已经有人用了，换一个吧"},
  };
  for (const auto& c : cases) {
    Reply r = call("editName", u + c.name);
    EXPECT_EQ(r.head, 6);
    EXPECT_EQ(r.result, 0) << c.name;
    EXPECT_EQ(r.error(), c.message) << c.name;
  }
  // Still empty, so none of the refused names was stored.
  EXPECT_EQ(call("login", "channelId=desktop&username=alice").user(1), "");
  // Five of these characters take 15 bytes in UTF-8, so the limit must count characters and not
  // bytes.
  Reply ok = call("editName", u + "%E4%B8%80%E4%BA%8C%E4%B8%89%E5%9B%9B%E4%BA%94");  // five characters
  EXPECT_EQ(ok.result, 1);
  EXPECT_EQ(ok.content, "uname=一二三四五;img=3");
  Reply after = call("login", "channelId=desktop&username=alice");
  EXPECT_EQ(after.user(1), "一二三四五");
  EXPECT_EQ(after.user(2), "3");
}

TEST_F(ProtocolTest, BadMissingOrOutOfRangeParametersAreRefusedWithTheRequestsHead) {
  startServer();
  int uid = 0;
  newPlayer(uid);
  const std::string u = "uid=" + std::to_string(uid);
  struct Case {
    const char* path;
    std::string query;
    int head;
  };
  // The head is that of the request, whatever the reason for the refusal. Some cases differ little
  // from valid ones: startGame is refused when prop is absent, though an empty prop= starts a
  // round in the heart test, and 21//22 fails on its empty middle item, 21/21 on the repeat.
  const Case cases[] = {
      {"login", "username=x", 0},
      {"login", "channelId=desktop&username=", 0},
      {"buyProp", u, 1},
      {"buyProp", u + "&propId=abc", 1},
      {"buyProp", u + "&propId=99", 1},
      {"buyProp", "uid=999999&propId=1", 1},
      {"buyProp", "uid=1&propId=1", 1},  // a computer-made rival is nobody's account
      {"getReward", u + "&type=9&messageId=1", 2},
      {"getReward", u + "&type=2", 2},
      {"getGiftMessage", "uid=-5", 4},
      {"getRank", "type=4", 5},
      {"getRank", "type=1", 5},
      {"editName", u + "&uname=abc", 6},
      {"rechargeInfo", "openid=" + std::to_string(uid) + "&orderid=o1&prop=9&type=set", 7},
      {"rechargeInfo", "openid=" + std::to_string(uid) + "&orderid=o%3B1&prop=1&type=set", 7},
      {"sendGift", u, 9},
      {"updateCoordinate", u + "&coordinate=1;2", 10},
      {"updateCoordinate", u + "&coordinate=500;2;x", 10},
      {"buyPetInfo", u + "&petId=16&type=1", 12},
      {"buyPetInfo", u + "&petId=1&type=4", 12},
      {"petJoin", u + "&petId=1&site=1", 13},
      {"endGame", u + "&scoreInfo=1/2/3&gameMessage=1/1/1/0/1&taskMessage=1/1/1/1", 14},
      {"endGame", u + "&scoreInfo=1/2/3/4/5&gameMessage=1/99/1/0/1&taskMessage=1/1/1/1", 14},
      {"startGame", u, 15},
      {"startGame", u + "&prop=21//22", 15},
      {"startGame", u + "&prop=21/21", 15},
      {"startGame", u + "&prop=29", 15},
      {"startGame", u + "&prop=111/112", 15},
      {"thewReplay", "uid=", 16},
      {"turnTable", u + "&type=0&reward=7", 17},
      {"scoreMultiplier", u, 20},
  };
  // Kept for comparison after the loop: an equal userInfo shows that no refused request changed a
  // balance or another field in it.
  const std::string before = call("login", "channelId=desktop&username=alice").value("userInfo");
  for (const auto& c : cases) {
    Reply r = call(c.path, c.query);
    EXPECT_EQ(r.result, 0) << c.path << "?" << c.query << " -> " << r.body;
    EXPECT_EQ(r.head, c.head) << c.path;
    EXPECT_FALSE(r.error().empty()) << c.path;
  }
  EXPECT_EQ(call("login", "channelId=desktop&username=alice").value("userInfo"), before);
  // An unknown request name gets an HTTP 404, unlike the refusals above, which come back as a
  // reply body with a result and a head.
  auto missing = http->Get("/logic/nothing.php");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(ProtocolTest, ServesTheAnnouncementAndRivalPicturesAndNothingElse) {
  startServer();
  for (const char* path : {"/pic/q_notice_1.png", "/pic/q_rival_1.png"}) {
    auto res = http->Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The eight bytes every PNG file begins with, so an error text sent with status 200 would not
    // pass.
    EXPECT_EQ(res->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  }
  // An unknown name, an encoded slash that would lead out of the picture folder, and a wrong
  // extension.
  for (const char* path : {"/pic/other.png", "/pic/..%2Fgame.db", "/pic/q_x.jpg"}) {
    auto res = http->Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404) << path;
  }
}

TEST(ScoreCheckTest, IsAKeyedHashOfUidRoundsAndScore) {
  const std::string a = scoreCheck(kDefaultScoreKey, 7, 3, 12345, 0);
  // Equal input must give an equal value, so neither time nor chance may enter the hash. The next
  // three lines each change one input: rounds, score, key.
  EXPECT_EQ(a, scoreCheck(kDefaultScoreKey, 7, 3, 12345, 0));
  EXPECT_NE(a, scoreCheck(kDefaultScoreKey, 7, 4, 12345, 0));
  EXPECT_NE(a, scoreCheck(kDefaultScoreKey, 7, 3, 12346, 0));
  EXPECT_NE(a, scoreCheck("another key", 7, 3, 12345, 0));
  for (int i = 0; i < 4; ++i) {
    // Parsed as long long so that a value beyond the 32-bit signed maximum, 2147483647, fails the
    // comparison below instead of overflowing.
    const long long v = std::stoll(scoreCheck(kDefaultScoreKey, 7, 3, 12345, i));
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 2147483647LL);
  }
  // The last argument picks one of four values, 0 to 3; the index just past them yields "0".
  EXPECT_EQ(scoreCheck(kDefaultScoreKey, 7, 3, 12345, 4), "0");
}

}  // namespace
}  // namespace quillet::server::test

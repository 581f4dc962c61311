// A round: its start with props and offers, the checked result, level-ups, the wheel and the
// score raise.
#include "ServerTestSupport.h"

namespace quillet::server::test {
namespace {

class RoundTest : public ServerTest {
 protected:
  int uid = 0;
  std::string u;
  void SetUp() override {
    ServerTest::SetUp();
    // No weekday buffs, so prices do not depend on the day the test runs; only colour balls owned.
    startServer(R"("buffs": [], "newPlayer": {"mint": 3000, "diamonds": 30, "hearts": 5, "props": {"21": 1}})");
    newPlayer(uid, "alice", "Alice");
    u = "uid=" + std::to_string(uid);
  }
  Reply profile() { return call("login", "channelId=desktop&username=alice"); }
};

TEST_F(RoundTest, StartUsesTheOwnedPropFirstAndBuysTheOtherAtTheDiscountedPrice) {
  Reply r = call("startGame", u + "&prop=21/22");
  ASSERT_EQ(r.result, 1) << r.body;
  EXPECT_EQ(r.head, 15);
  EXPECT_EQ(r.prop(21), std::make_pair(0, 1));
  EXPECT_EQ(r.prop(22), std::make_pair(0, 1));
  EXPECT_EQ(r.userInt(7), 3000 - 360);  // 400 x 0.9
  EXPECT_EQ(r.userInt(9), 4);
  EXPECT_EQ(r.userInt(11), 1);  // rounds played
  EXPECT_EQ(r.userInt(29), 2);  // props used
  EXPECT_EQ(r.userInt(32), 1);  // hearts spent
  EXPECT_EQ(r.value("replayTime"), "600");
}

TEST_F(RoundTest, PushOffersCostTheirDiamonds) {
  Reply bullet = call("startGame", u + "&prop=111");
  ASSERT_EQ(bullet.result, 1) << bullet.body;
  EXPECT_EQ(bullet.userInt(8), 30 - 6);
  Reply doubled = call("startGame", u + "&prop=21/112");
  ASSERT_EQ(doubled.result, 1) << doubled.body;
  EXPECT_EQ(doubled.userInt(8), 30 - 12);
}

TEST_F(RoundTest, AStartThatCannotBePaidChangesNothing) {
  const std::string before = profile().value("userInfo");
  Reply locked = call("startGame", u + "&prop=23");  // the bomb unlocks at level 2
  EXPECT_EQ(locked.result, 0);
  EXPECT_EQ(locked.error(), "道具还未解锁");
  EXPECT_EQ(profile().value("userInfo"), before);

  // Five starts with a bought alarm clock use up the hearts.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(call("startGame", u + "&prop=22").result, 1);
  EXPECT_EQ(call("startGame", u + "&prop=").error(), "爱心不足");
  Reply tired = profile();
  EXPECT_EQ(tired.userInt(9), 0);
  EXPECT_EQ(tired.userInt(7), 3000 - 5 * 360);

  // Hearts back (the clock ran long ago), then spend the mint down below one alarm clock.
  sql("UPDATE players SET heart_since = 1 WHERE uid = " + std::to_string(uid));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(call("startGame", u + "&prop=22").result, 1);
  const Reply poor = profile();
  ASSERT_EQ(poor.userInt(7), 120);
  // The owned colour ball would be used first, but the alarm clock cannot be paid: nothing moves.
  Reply r = call("startGame", u + "&prop=21/22");
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.error(), "薄荷不足");
  const Reply after = profile();
  EXPECT_EQ(after.value("userInfo"), poor.value("userInfo"));
  EXPECT_EQ(after.prop(21), std::make_pair(1, 0));
}

TEST_F(RoundTest, ResultIsAcceptedOnceWithMatchingCheckValues) {
  ASSERT_EQ(call("startGame", u + "&prop=").result, 1);
  // A result with check values made with another key is refused and the round stays open.
  std::string forged = "uid=" + std::to_string(uid) + "&scoreInfo=" + scoreInfo(uid, 1, 90000, "not the key") +
                       "&gameMessage=4/3/12/0/1&taskMessage=90/2/3/1";
  Reply bad = call("endGame", forged);
  EXPECT_EQ(bad.result, 0);
  EXPECT_EQ(bad.error(), "成绩校验失败");
  // The values of another round count (a replay of an old round's result) are refused too.
  EXPECT_EQ(call("endGame", endQuery(uid, 0, 90000)).result, 0);
  Reply ok = call("endGame", endQuery(uid, 1, 90000));
  ASSERT_EQ(ok.result, 1) << ok.body;
  EXPECT_EQ(ok.head, 14);
  EXPECT_EQ(ok.userInt(14), 90000);  // best score
  EXPECT_EQ(ok.userInt(12), 90000);  // this week
  EXPECT_EQ(ok.userInt(5), 90000);   // total
  EXPECT_EQ(ok.userInt(15), 3);      // best stage
  EXPECT_EQ(ok.userInt(4), 90);      // experience: score / 1000
  EXPECT_EQ(ok.userInt(7), 3000 + 4 * 10);
  EXPECT_EQ(ok.value("newLevel"), "2%1*2%2");  // monsters of stages 1 and 2 beaten for the first time
  EXPECT_EQ(ok.userInt(8), 30 + 2);
  EXPECT_EQ(ok.value("levelUp"), "0%0%0");
  // The next round beats stage 3 again: nothing is new.
  ASSERT_EQ(call("startGame", u + "&prop=").result, 1);
  Reply second = call("endGame", endQuery(uid, 2, 1000, 3));
  EXPECT_EQ(second.value("newLevel"), "0%%0");
}

// A client whose reply was lost resends the result it holds: it gets the first answer again, and
// the round is recorded once. Any other result for a closed round is refused.
TEST_F(RoundTest, TheSameResultSentAgainIsAnsweredAgainAndRecordedOnce) {
  ASSERT_EQ(call("startGame", u + "&prop=").result, 1);
  Reply first = call("endGame", endQuery(uid, 1, 90000));
  ASSERT_EQ(first.result, 1) << first.body;
  Reply again = call("endGame", endQuery(uid, 1, 90000));
  ASSERT_EQ(again.result, 1) << again.body;
  EXPECT_EQ(again.head, 14);
  for (const char* key : {"userInfo", "trunType", "levelUp", "newLevel"})
    EXPECT_EQ(again.value(key), first.value(key)) << key;
  EXPECT_EQ(profile().userInt(5), 90000);  // total score: counted once

  Reply other = call("endGame", endQuery(uid, 1, 80000));
  EXPECT_EQ(other.result, 0);
  EXPECT_EQ(other.error(), "没有进行中的游戏");
  // A new round forgets the old result: sending it then is not a resend.
  ASSERT_EQ(call("startGame", u + "&prop=").result, 1);
  EXPECT_EQ(call("endGame", endQuery(uid, 1, 90000)).error(), "成绩校验失败");
  checkLedger();
}

// The last hit reported with the result is paid with the price list's fourth diamond price; a
// player who cannot pay it has the result refused and the round stays open.
TEST_F(RoundTest, TheLastHitIsPaidWithTheResult) {
  auto withLastHit = [&](int rounds) {
    std::string q = endQuery(uid, rounds, 5000);
    q.replace(q.find("/12/0/1"), 7, "/12/1/1");
    return q;
  };
  ASSERT_EQ(call("startGame", u + "&prop=").result, 1);
  const int64_t diamonds = profile().userInt(8);
  const int price = 8;  // the default list's last-hit price
  Reply paid = call("endGame", withLastHit(1));
  ASSERT_EQ(paid.result, 1) << paid.body;
  EXPECT_EQ(paid.userInt(8), diamonds - price + 2);  // less the price, plus the two first kills
  checkLedger();
  // Three rounds with the bullet offer (6 each) leave 6 diamonds, less than the price.
  for (int round = 2; round <= 4; ++round) {
    ASSERT_EQ(call("startGame", u + "&prop=111").result, 1);
    if (round < 4) {
      ASSERT_EQ(call("endGame", endQuery(uid, round, 5000)).result, 1);
    }
  }
  ASSERT_EQ(profile().userInt(8), price - 2);
  Reply poor = call("endGame", withLastHit(4));
  EXPECT_EQ(poor.result, 0);
  EXPECT_EQ(poor.error(), "钻石不足");
  EXPECT_EQ(call("endGame", endQuery(uid, 4, 5000)).result, 1);
}

// A database made before the server kept the closed round's result gains its columns on start.
TEST_F(RoundTest, ADatabaseWithoutTheNewerColumnsIsUpgradedOnStart) {
  http.reset();
  server.reset();
  sql("ALTER TABLE players DROP COLUMN closed_result; ALTER TABLE players DROP COLUMN closed_reply;");
  startServer(R"("buffs": [])");
  ASSERT_EQ(call("startGame", u + "&prop=").result, 1);
  ASSERT_EQ(call("endGame", endQuery(uid, 1, 90000)).result, 1);
  EXPECT_EQ(call("endGame", endQuery(uid, 1, 90000)).result, 1);
  EXPECT_EQ(profile().userInt(5), 90000);
}

// Each field of a result is a fixed count of whole numbers parted by slashes; anything else is
// refused by the field's name and leaves the round open for the true result.
TEST_F(RoundTest, AMalformedResultFieldIsRefusedByNameAndTheRoundStaysOpen) {
  ASSERT_EQ(call("startGame", u + "&prop=").result, 1);
  const std::string good = scoreInfo(uid, 1, 9000);
  const struct {
    std::string score, game, task, error;
  } cases[] = {
      {good + "/1", "4/3/12/0/1", "9/2/3/1", "参数 scoreInfo 格式错误"},  // a piece too many
      {good + "/", "4/3/12/0/1", "9/2/3/1", "参数 scoreInfo 格式错误"},   // an empty last piece
      {good, "4/3/12/0", "9/2/3/1", "参数 gameMessage 格式错误"},         // a piece short
      {good, "4//12/0/1", "9/2/3/1", "参数 gameMessage 格式错误"},        // an empty piece inside
      {good, "4/3/12/0/1", "9/2/3/-1", "参数 taskMessage 格式错误"},      // below zero
      {good, "4/3/12/0/1", "9/2/3/2147483648", "参数 taskMessage 格式错误"},
      {good, "4/3/12/0/1", "9/2/3/1x", "参数 taskMessage 格式错误"},
      {good, "4/3/12/0/1", "", "参数 taskMessage 格式错误"},
      // INT32_MAX itself is a number; the rules then find it too many frenzies.
      {good, "4/3/12/0/1", "9/2/3/2147483647", "参数 taskMessage 超出范围"},
  };
  for (const auto& c : cases) {
    Reply r = call("endGame", u + "&scoreInfo=" + c.score + "&gameMessage=" + c.game + "&taskMessage=" + c.task);
    EXPECT_EQ(r.error(), c.error) << c.score << " " << c.game << " " << c.task;
  }
  Reply ok = call("endGame", u + "&scoreInfo=" + good + "&gameMessage=4/3/12/0/1&taskMessage=9/2/3/1");
  EXPECT_EQ(ok.result, 1) << ok.body;
}

// The server prepares the key's part of the hash once; keys longer than the hash's block are
// hashed first, so both lengths must check exactly as the client computes them.
TEST_F(ServerTest, ResultsAreCheckedWithTheConfiguredKeyOfAnyLength) {
  for (const std::string& key : {std::string("short key"), std::string(100, 'k')}) {
    scoreKey = key;
    server.reset();
    startServer();
    int uid = 0;
    newPlayer(uid, "kim");
    const std::string u = "uid=" + std::to_string(uid);
    ASSERT_EQ(call("startGame", u + "&prop=").result, 1);
    const std::string tail = "&gameMessage=4/3/12/0/1&taskMessage=9/2/3/1";
    EXPECT_EQ(call("endGame", u + "&scoreInfo=" + scoreInfo(uid, 1, 9000) + tail).error(), "成绩校验失败")
        << key.size();
    Reply ok = call("endGame", u + "&scoreInfo=" + scoreInfo(uid, 1, 9000, key) + tail);
    EXPECT_EQ(ok.result, 1) << key.size() << ": " << ok.body;
    checkLedger();
    server.reset();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
}

TEST_F(RoundTest, ALevelUpPaysItsDiamondsAndRefillsTheHearts) {
  ASSERT_EQ(call("startGame", u + "&prop=").result, 1);
  ASSERT_EQ(call("startGame", u + "&prop=").result, 1);  // a new start replaces the open round
  Reply r = call("endGame", endQuery(uid, 2, 3300000, 1));
  ASSERT_EQ(r.result, 1) << r.body;
  // 3300 experience: level 1 needs 1000 and level 2 needs 2267, so level 3, paying 3 + 4 diamonds.
  EXPECT_EQ(r.value("levelUp"), "1%7%3");
  EXPECT_EQ(r.userInt(8), 30 + 7);
  EXPECT_EQ(r.userInt(9), 5);
}

TEST_F(RoundTest, TheWheelPaysEachChosenPrizeOnceAndThePaidSpinCostsDiamonds) {
  EXPECT_EQ(call("turnTable", u + "&type=0&reward=1").error(), "现在没有转盘机会");
  ASSERT_EQ(call("startGame", u + "&prop=").result, 1);
  Reply end = call("endGame", endQuery(uid, 1, 1000, 1));
  auto turn = split(end.value("trunType"), '%');
  ASSERT_EQ(turn.size(), 3u);
  ASSERT_EQ(turn[0], "1");
  const int free = std::stoi(turn[1]), paid = std::stoi(turn[2]);
  EXPECT_EQ(call("turnTable", u + "&type=1&reward=" + std::to_string(paid)).result, 0);  // the free spin comes first
  EXPECT_EQ(call("turnTable", u + "&type=0&reward=" + std::to_string(free % 6 + 1)).error(), "转盘结果不符");
  const Reply before = profile();
  Reply first = call("turnTable", u + "&type=0&reward=" + std::to_string(free));
  ASSERT_EQ(first.result, 1) << first.body;
  EXPECT_EQ(first.head, 17);
  auto gained = [](const Reply& a, const Reply& b, int prize) -> long long {
    static const int props[] = {0, 0, 22, 0, 23, 0, 25};
    if (prize == 1 || prize == 5) return b.userInt(7) - a.userInt(7);
    if (prize == 3) return b.userInt(8) - a.userInt(8);
    return b.prop(props[prize]).first - a.prop(props[prize]).first;
  };
  const int content[] = {0, 500, 1, 5, 1, 1000, 1};
  EXPECT_EQ(gained(before, first, free), content[free]);
  EXPECT_EQ(call("turnTable", u + "&type=0&reward=" + std::to_string(free)).result, 0);
  Reply second = call("turnTable", u + "&type=1&reward=" + std::to_string(paid));
  ASSERT_EQ(second.result, 1) << second.body;
  const long long diamondsChange = second.userInt(8) - first.userInt(8);
  EXPECT_EQ(diamondsChange, (paid == 3 ? 5 : 0) - 5);
  if (paid != 3) {
    EXPECT_EQ(gained(first, second, paid), content[paid]);
  }
  EXPECT_EQ(call("turnTable", u + "&type=1&reward=" + std::to_string(paid)).result, 0);
}

TEST_F(RoundTest, NoWheelWhenTheChanceIsZero) {
  http.reset();
  server.reset();
  startServer(
      R"("buffs": [], "wheel": {"content": [1, 1, 1, 1, 1, 1], "props": [22, 23, 25], "weights": [1, 1, 1, 1, 1, 1], "chance": 0})");
  ASSERT_EQ(call("startGame", u + "&prop=").result, 1);
  EXPECT_EQ(call("endGame", endQuery(uid, 1, 1000, 1)).value("trunType"), "0%0%0");
}

TEST_F(RoundTest, TheScoreRaiseIsBoughtOncePerRound) {
  EXPECT_EQ(call("scoreMultiplier", u + "&score=110").result, 0);
  ASSERT_EQ(call("startGame", u + "&prop=").result, 1);
  ASSERT_EQ(call("endGame", endQuery(uid, 1, 999, 1)).result, 1);
  EXPECT_EQ(call("scoreMultiplier", u + "&score=1099").error(), "分数不符");
  Reply r = call("scoreMultiplier", u + "&score=1098");
  ASSERT_EQ(r.result, 1) << r.body;
  EXPECT_EQ(r.head, 20);
  EXPECT_EQ(r.userInt(14), 1098);
  EXPECT_EQ(r.userInt(5), 1098);
  EXPECT_EQ(r.userInt(8), 30 - 5);
  EXPECT_EQ(call("scoreMultiplier", u + "&score=1207").result, 0);
}

}  // namespace
}  // namespace quillet::server::test

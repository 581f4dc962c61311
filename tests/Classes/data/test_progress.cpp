// Daily tasks and achievements as plain rules: the four server lists, which counter judges which
// task, which task a claim picks, and when an achievement is reached and announced.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "data/GameDataManager.h"
#include "data/GameDataParser.h"
#include "data/UserSelf.h"

namespace {

using G = GameDataManager;
using P = GameDataParser;

// A reward table whose entry for type k has target 100 + k and mint 1000 + k.
std::vector<taskDataStru> rewardTable(int entries = TASK_LAST) {
  std::vector<taskDataStru> t;
  // Type k sits at index k - 1, and the pushed fields are target, k and mint. Type 16, for
  // example, is entry 15 with target 116 and mint 1016.
  for (int k = 1; k <= entries; ++k) t.push_back({100 + k, k, 1000 + k});
  return t;
}

}  // namespace

// ---------------------------------------------------------------- the four lists

TEST(ProgressLists, TaskList) {
  // The text starts with a count, followed by '%'-separated records of message id, type and paid
  // flag, which are separated by '$'.
  struct Case {
    const char* text;
    std::vector<Task> tasks;
  } cases[] = {
      {"2%501$10$0%502$16$1", {{501, 10, false}, {502, 16, true}}},
      {"1%7$-1$5", {{7, -1, true}}},  // any non-zero flag means paid
      {"0", {}},                      // the value of a missing key
      {"", {}},
      {"3%8$12$0", {{8, 12, false}, {0, 0, false}, {0, 0, false}}},  // a count past the entries
      {"1%x$12abc$", {{0, 12, false}}},                              // numbers stop at the first non-digit
      {"1%9", {{9, 0, false}}},                                      // a record with fewer positions
      {"1%4$11$0%5$12$0", {{4, 11, false}}},                         // entries past the count are ignored
  };
  for (const Case& c : cases) EXPECT_EQ(P::parseTasks(c.text), c.tasks) << c.text;
  // The announced count alone decides the size of the list, so it is capped. One record with a
  // count of 2147483647 gives 19999 entries instead of an attempt to allocate them all.
  EXPECT_EQ(P::parseTasks("2147483647%1$10$0").size(), 19999u);
}

TEST(ProgressLists, TaskRewardTable) {
  EXPECT_EQ(P::parseTaskRewards("2%100$10$500%3$5$200"), (std::vector<taskDataStru>{{100, 10, 500}, {3, 5, 200}}));
  // The count fixes the size here too: positions that are missing, and the whole second entry, are
  // filled with zeros.
  EXPECT_EQ(P::parseTaskRewards("2%100"), (std::vector<taskDataStru>{{100, 0, 0}, {0, 0, 0}}));
  EXPECT_TRUE(P::parseTaskRewards("0").empty());
}

TEST(ProgressLists, AchievementList) {
  EXPECT_EQ(P::parseAchievements("3%11$0%12$1%13$7"),
            (std::vector<AchievementInf>{{11, false}, {12, true}, {13, true}}));
  // The count is the leading number of the whole text.
  EXPECT_EQ(P::parseAchievements("1abc%11$1"), (std::vector<AchievementInf>{{11, true}}));
  EXPECT_TRUE(P::parseAchievements("0").empty());
  EXPECT_TRUE(P::parseAchievements("%11$1").empty());
}

TEST(ProgressLists, AchievementRewardTableHasEightEntriesWhateverArrives) {
  // Unlike the other three lists this one carries no count: its first entry starts at once. The
  // ninth entry has no place in the table of eight and is dropped.
  AchieveRewardTable t = P::parseAchieveRewards("1$100%2$20%3$300%4$40%5$500%6$60%7$700%8$80%9$999");
  for (int i = 0; i < kAchieveCount; ++i) {
    EXPECT_EQ(t[i].firstValue, i + 1);
    // Even indexes hold hundreds and odd ones tens, so index 1 expects 10 * 2 = 20 and index 2
    // expects 100 * 3 = 300. A shift by one entry would show.
    EXPECT_EQ(t[i].amount, (i % 2 == 0 ? 100 : 10) * (i + 1)) << i;
  }
  AchieveRewardTable shortOne = P::parseAchieveRewards("5$50%6");
  EXPECT_EQ(shortOne[0].amount, 50);
  EXPECT_EQ(shortOne[1].firstValue, 6);
  // The entry "6" has no second position, so its amount is 0 while its first value is still read.
  EXPECT_EQ(shortOne[1].amount, 0);
  for (int i = 2; i < kAchieveCount; ++i) EXPECT_EQ(shortOne[i].firstValue + shortOne[i].amount, 0);
  for (const achieveDataStru& e : P::parseAchieveRewards("0")) EXPECT_EQ(e.amount, 0);
}

// ---------------------------------------------------------------- counters and claims

TEST(TaskRules, EachTypeReadsItsOwnCounter) {
  // The six counters are filled in order with the numbers of types 10 to 15, so that the right
  // counter for a type returns the type itself.
  RoundCounters round{10, 11, 12, 13, 14, 15};
  UserSelf p;
  // From type 16 on, the counters come from the profile, and two neighbouring types share each
  // one. Every total is set to the even type of its pair.
  p.heartsSpentTotal = 16;
  p.specialCubesTotal = 18;
  p.frenzyTotal = 20;
  p.petAttacksTotal = 22;
  p.roundsThisPeriod = 24;
  p.propsUsedTotal = 26;
  p.totalRounds = 999;  // not the period's rounds
  for (int type = 10; type <= 15; ++type) EXPECT_EQ(G::taskCounter(type, round, p), type);
  // A pair shares one counter.
  for (int type = 16; type <= 27; ++type) EXPECT_EQ(G::taskCounter(type, round, p), type - type % 2) << type;
  // These types have no counter. A count of 0 alone would look like a task not yet begun, so
  // isJudgedTask is what tells the two apart.
  for (int type : {-1, 0, 1, 2, 9, 28, 1000}) {
    EXPECT_EQ(G::taskCounter(type, round, p), 0) << type;
    EXPECT_FALSE(G::isJudgedTask(type)) << type;
  }
  EXPECT_TRUE(G::isJudgedTask(10));
  EXPECT_TRUE(G::isJudgedTask(27));
}

TEST(TaskRules, WhichTaskAClaimPicks) {
  const auto table = rewardTable();  // target of type k: 100 + k
  UserSelf p;
  p.heartsSpentTotal = 117;  // type 16 needs 116, type 17 needs 117
  RoundCounters round;
  round.allScore = 110;      // type 10 needs exactly 110
  round.maxComoboNum = 114;  // type 15 needs 115
  struct Case {
    const char* what;
    std::vector<Task> tasks;
    // The result is an index into the task list and not a message id; -1 means there is nothing to
    // claim.
    int picked;
  } cases[] = {
      {"a counter equal to the target completes the task", {{1, 10, false}}, 0},
      {"a counter below the target does not", {{1, 15, false}}, -1},
      {"paid tasks are passed over", {{1, 10, true}, {2, 16, false}}, 1},
      {"the first completed task in list order", {{1, 15, false}, {2, 17, false}, {3, 16, false}}, 1},
      {"the gift box and the login reward are never claimed here", {{1, -1, false}, {2, 1, false}}, -1},
      {"types without a counter are carried, not judged", {{1, 0, false}, {2, 5, false}, {3, 28, false}}, -1},
      {"an empty list", {}, -1},
  };
  // A claim takes the first unpaid task in list order whose counter is at least its target. With
  // 117 hearts spent, types 16 and 17 are both complete, and the one standing earlier in the list
  // wins.
  for (const Case& c : cases) EXPECT_EQ(G::findTaskToClaim(c.tasks, table, round, p), c.picked) << c.what;

  // 16 and 17 share the hearts counter but each has its own target.
  p.heartsSpentTotal = 116;
  // With 116 hearts type 17 still lacks one, so the search goes past it to type 16 at index 1.
  EXPECT_EQ(G::findTaskToClaim({{1, 17, false}, {2, 16, false}}, table, round, p), 1);
  EXPECT_EQ(G::findTaskToClaim({{1, 17, false}}, table, round, p), -1);
}

TEST(TaskRules, ATypeBeyondTheRewardTableIsSkipped) {
  UserSelf p;
  // The counter is far above any target in the table, so a refusal can only come from the missing
  // entry.
  p.propsUsedTotal = 1000000;
  RoundCounters round;
  // Only 20 entries: type 26 has none, so its target is unknown.
  const auto shortTable = rewardTable(20);
  // Types count from 1, so a table of 20 entries serves types 1 to 20. Anything outside gets a
  // null pointer, which a caller has to test before reading the target.
  EXPECT_EQ(G::taskReward(26, shortTable), nullptr);
  EXPECT_EQ(G::taskReward(0, shortTable), nullptr);
  EXPECT_EQ(G::taskReward(-1, shortTable), nullptr);
  // An ASSERT, not an EXPECT, because the next line reads through the pointer and must not run
  // when it is null.
  ASSERT_NE(G::taskReward(20, shortTable), nullptr);
  EXPECT_EQ(G::taskReward(20, shortTable)->target, 120);
  EXPECT_EQ(G::findTaskToClaim({{1, 26, false}}, shortTable, round, p), -1);
  EXPECT_EQ(G::findTaskToClaim({{1, 26, false}}, {}, round, p), -1);
}

// ---------------------------------------------------------------- achievements

TEST(AchieveRules, ThresholdsAreStrictExceptOnTheScreenForProps) {
  struct Case {
    int index;
    // A plain function pointer is enough, since the lambdas capture nothing. Each one writes the
    // profile field that its achievement is judged by.
    void (*set)(UserSelf&, int);
    int value;
    // Whether the achievement is announced and whether the screen shows it as reached are separate
    // rules. They differ in one row here: at exactly 50 used props the screen says reached, but
    // the announcement waits for 51.
    bool announced;
    bool onScreen;
  } cases[] = {
      {0, [](UserSelf& p, int v) { p.lastLoginTimes = v; }, 6, false, false},
      {0, [](UserSelf& p, int v) { p.lastLoginTimes = v; }, 7, true, true},
      {1, [](UserSelf& p, int v) { p.lastLoginTimes = v; }, 27, false, false},
      {1, [](UserSelf& p, int v) { p.lastLoginTimes = v; }, 28, true, true},
      {2, [](UserSelf& p, int v) { p.totalScore = v; }, 30000000, false, false},
      {2, [](UserSelf& p, int v) { p.totalScore = v; }, 30000001, true, true},
      {3, [](UserSelf& p, int v) { p.totalScore = v; }, 300000000, false, false},
      {3, [](UserSelf& p, int v) { p.totalScore = v; }, 300000001, true, true},
      {4, [](UserSelf& p, int v) { p.totalRounds = v; }, 100, false, false},
      {4, [](UserSelf& p, int v) { p.totalRounds = v; }, 101, true, true},
      {5, [](UserSelf& p, int v) { p.totalRounds = v; }, 1000, false, false},
      {5, [](UserSelf& p, int v) { p.totalRounds = v; }, 1001, true, true},
      {6, [](UserSelf& p, int v) { p.setPropNums(21, 0, v); }, 49, false, false},
      {6, [](UserSelf& p, int v) { p.setPropNums(21, 0, v); }, 50, false, true},
      {6, [](UserSelf& p, int v) { p.setPropNums(21, 0, v); }, 51, true, true},
      {7, [](UserSelf& p, int v) { p.grade = v; }, 19, false, false},
      {7, [](UserSelf& p, int v) { p.grade = v; }, 20, true, true},
  };
  for (const Case& c : cases) {
    UserSelf p;
    p.grade = 0;
    c.set(p, c.value);
    // Progress is the raw count and is not cut off at the threshold, so 300000001 is returned as
    // it stands.
    EXPECT_EQ(G::achieveProgress(c.index, p), c.value) << c.index;
    EXPECT_EQ(G::isAchieveReached(c.index, p), c.announced) << c.index << " at " << c.value;
    EXPECT_EQ(G::isAchieveReachedOnScreen(c.index, p), c.onScreen) << c.index << " at " << c.value;
  }
  UserSelf p;
  // Indexes run from 0 to 7. On either side of that range nothing is reached, and the progress
  // past the end is 0.
  EXPECT_FALSE(G::isAchieveReached(-1, p));
  EXPECT_FALSE(G::isAchieveReached(8, p));
  EXPECT_EQ(G::achieveProgress(8, p), 0);
}

TEST(AchieveRules, PropsAchievementCountsTheUsedPropsOfTheRecordNotTheServerTotal) {
  UserSelf p;
  // This total comes from the server and feeds the tasks; the achievement ignores it, so even 5000
  // does not reach it.
  p.propsUsedTotal = 5000;
  EXPECT_FALSE(G::isAchieveReached(6, p));
  // The arguments are type, owned and used. Only the used numbers count: 20 + 31 = 51, one over
  // the limit, and the 3 owned are left out.
  p.setPropNums(21, 3, 20);
  p.setPropNums(27, 0, 31);
  EXPECT_EQ(G::achieveProgress(6, p), 51);
  EXPECT_TRUE(G::isAchieveReached(6, p));
}

TEST(AchieveRules, WhatIsAddedToTheQueue) {
  using Flags = std::array<bool, kAchieveCount>;
  const Flags all{true, true, true, true, true, true, true, true};
  const Flags none{};
  struct Case {
    const char* what;
    Flags reached, shown;
    std::vector<AchievementInf> status;
    // The queued numbers are achievements already waiting. They are left out of the result, which
    // holds just the new ones in ascending order.
    std::vector<int> queued, added;
  } cases[] = {
      {"reached, unseen and unpaid, ascending", {false, true, false, true}, none, {}, {}, {1, 3}},
      {"seen on this device", all, {true, false, true, true, true, true, true, true}, {}, {}, {1}},
      {"paid by the server", {true, true}, none, {{1, true}, {2, false}}, {}, {1}},
      {"a missing status entry reads unpaid",
       {false, false, false, false, false, false, false, true},
       none,
       {{1, true}},
       {},
       {7}},
      {"already waiting in the queue", {true, true, true}, none, {}, {1, 0}, {2}},
      {"nothing reached", none, none, {}, {}, {}},
  };
  // An achievement is added when it is reached, not yet shown, not paid and not queued. In the
  // queue case 0, 1 and 2 are reached and 1 and 0 are waiting, so only 2 is added.
  for (const Case& c : cases)
    EXPECT_EQ(G::achievementsToAnnounce(c.reached, c.shown, c.status, c.queued), c.added) << c.what;
}

TEST(TaskTexts, PairsShareATextAndRowlessTypesHaveNone) {
  EXPECT_STREQ(G::getTaskTextFormat(10), "玩家单局得分超过%s分");
  EXPECT_STREQ(G::getTaskTextFormat(11), "单局进入 %s 次狂暴状态");
  EXPECT_STREQ(G::getTaskTextFormat(24), "累计进行%s次游戏");
  for (int type = 16; type <= 27; type += 2) {
    // The null check is needed because EXPECT_STREQ treats two null pointers as equal, so a pair
    // without any text would pass the next line.
    ASSERT_NE(G::getTaskTextFormat(type), nullptr);
    EXPECT_STREQ(G::getTaskTextFormat(type), G::getTaskTextFormat(type + 1));
  }
  // Every text needs its %s, as that is where the number goes in; without it the player would not
  // see the target.
  for (int type = 10; type <= 27; ++type) EXPECT_NE(std::strstr(G::getTaskTextFormat(type), "%s"), nullptr);
  // Types without a text give a null pointer and not an empty string, so callers have to check
  // before formatting.
  for (int type : {-1, 1, 0, 9, 28}) EXPECT_EQ(G::getTaskTextFormat(type), nullptr);
}

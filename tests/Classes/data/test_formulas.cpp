// The scoring and progression formulas: exact integer results, as shown on screen and sent to the
// server.
#include <gtest/gtest.h>

#include <climits>

#include "AppHarness.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "data/UserSelf.h"

using G = GameDataManager;

TEST(Formulas, ExperienceEachLevelNeeds) {
  struct Case {
    // need covers that one level alone, not a running sum from level 1.
    int grade, need;
  } cases[] = {{0, 0}, {1, 1000}, {2, 2267}, {3, 4393}, {4, 7451}, {5, 11498}, {6, 16578}, {10, 47908}};
  for (const Case& c : cases) EXPECT_EQ(G::upLevelneedExpericeByGrade(c.grade), c.need) << c.grade;
  // Absurd levels saturate instead of overflowing.
  EXPECT_EQ(G::upLevelneedExpericeByGrade(INT_MAX), INT_MAX);
  // A negative level needs nothing; the result must not go below zero.
  EXPECT_EQ(G::upLevelneedExpericeByGrade(-5), 0);
}

TEST(Formulas, ExperienceToReachTheNextLevel) {
  struct Case {
    // total is the sum of the single needs from level 1 up to grade: 1000 + 2267 + 4393 = 7660 for
    // level 3. Levels of 0 or less give 0.
    int grade, total;
  } cases[] = {{-3, 0}, {0, 0}, {1, 1000}, {2, 3267}, {3, 7660}, {5, 26609}};
  for (const Case& c : cases) EXPECT_EQ(G::getlastAllNeedExperceByGrade(c.grade), c.total) << c.grade;
  // The running sum has to stop at INT_MAX as well, since adding up that many needs would overflow
  // an int.
  EXPECT_EQ(G::getlastAllNeedExperceByGrade(INT_MAX), INT_MAX);
}

TEST(Formulas, ProgressInsideALevel) {
  struct Case {
    int grade, experience;
    // experience is the player's whole experience, so the needs of the earlier levels come off
    // first: at level 2, 1012 - 1000 = 12, and 12 / 2267 = 0.53 % rounds to 1.
    float percent;
  } cases[] = {
      {1, 0, 0},    {1, 500, 50}, {1, 994, 99},  {1, 995, 90},  // 99.5 % rounds to 100: shown as 90
      {1, 999, 90}, {2, 1000, 0}, {2, 2133, 50},                // 1133 / 2267 = 49.98 %
      {2, 1012, 1}, {0, 10, 0},                                 // a level without need has no bar
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(G::getPercentExperceByGrade(c.grade, c.experience), c.percent) << c.grade << " " << c.experience;
}

TEST(Formulas, ProgressReadsTheProfilesExperience) {
  AppHarness::Options o;
  o.launch = false;
  AppHarness app(o);
  // The fifth field, 1500, is the experience. The level 2 checked below appears nowhere in the
  // text; it follows from 1000 <= 1500 < 3267.
  UserManager::shareManager()->freshUserData("7%cat%3%0%1500");
  EXPECT_EQ(UserManager::shareManager()->getUserInfo().grade, 2);
  // (1500 - 1000) / 2267 = 22.06 %
  EXPECT_FLOAT_EQ(G::getPercentExperceByGrade(2), 22.0f);
}

TEST(Formulas, LevelFromExperience) {
  // With level needs of 100 and 200: 299 is level 2, 300 level 3.
  auto need = [](int level) { return level * 100; };
  EXPECT_EQ(UserSelf::levelForExperience(99, need), 1);
  // Reaching the sum exactly already counts as the next level.
  EXPECT_EQ(UserSelf::levelForExperience(100, need), 2);
  EXPECT_EQ(UserSelf::levelForExperience(299, need), 2);
  EXPECT_EQ(UserSelf::levelForExperience(300, need), 3);
  // With the game's own needs.
  struct Case {
    // The borders are the running totals: 3266 is still level 2, 3267 = 1000 + 2267 opens level 3,
    // and 26609, the needs of levels 1 to 5, opens level 6.
    int experience, level;
  } cases[] = {{0, 1}, {999, 1}, {1000, 2}, {3266, 2}, {3267, 3}, {26609, 6}};
  for (const Case& c : cases) EXPECT_EQ(UserManager::getGrdeCalByExprice(c.experience), c.level) << c.experience;
}

TEST(Formulas, BestStagesAreCappedAtTheLastBoss) {
  AppHarness::Options o;
  o.launch = false;
  AppHarness app(o);
  // Position 13 is this week's best stage, 15 the best stage of all time.
  UserManager::shareManager()->freshUserData("7%cat%3%0%0%0%0%0%0%0%0%0%0%45%0%45");
  // Both fields carry 45 and are cut to 30, the highest stage a profile may report.
  EXPECT_EQ(UserManager::shareManager()->getUserInfo().weekBestLevel, 30);
  EXPECT_EQ(UserManager::shareManager()->getUserInfo().bestLevel, 30);
  UserManager::shareManager()->freshUserData("7%cat%3%0%0%0%0%0%0%0%0%0%0%29%0%30");
  // Values up to and including 30 pass unchanged, and the two fields are read independently.
  EXPECT_EQ(UserManager::shareManager()->getUserInfo().weekBestLevel, 29);
  EXPECT_EQ(UserManager::shareManager()->getUserInfo().bestLevel, 30);
}

TEST(Formulas, DiamondsForALevelUp) {
  struct Case {
    // The reward grows faster than the level: level plus one fits up to level 3, but level 5 gives
    // 7 and level 20 gives 28.
    int grade, crystals;
  } cases[] = {{1, 2}, {2, 3}, {3, 4}, {5, 7}, {10, 13}, {20, 28}};
  for (const Case& c : cases) EXPECT_EQ(G::uplevelGetCrytalNums(c.grade), c.crystals) << c.grade;
}

TEST(Formulas, BulletAttackByGrade) {
  struct Case {
    // From level 2 on the attack is 2 * (grade - 1), so level 10 gives 18. Level 1 would come out
    // as 0 by that rule and gives 1 instead.
    int grade, attack;
  } cases[] = {{1, 1}, {2, 2}, {3, 4}, {4, 6}, {10, 18}};
  for (const Case& c : cases) EXPECT_EQ(G::getBulletATKbyGrade(c.grade), c.attack) << c.grade;
}

TEST(Formulas, LevelBonusOnTheRoundScore) {
  struct Case {
    // The bonus is level percent of the score, rounded down: 10 % of 12345 is 1234.5, giving 1234.
    // Above level 30 it stays at 30 %.
    int level, score, bonus;
  } cases[] = {
      {10, 12345, 1234},   {1, 99, 0},          {1, 100, 1},  {30, 100000, 30000},
      {31, 100000, 30000}, {80, 100000, 30000}, {0, 5000, 0}, {10, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(G::addScoreByLevel(c.level, c.score), c.bonus) << c.level << " " << c.score;
}

TEST(Formulas, MonsterHitPoints) {
  struct Case {
    // Hit points are 2200 per stage, doubled on multiples of 5 (stage 5: 11000 * 2) and ten times
    // as high on stage 30 (66000 * 10). Stage 31 falls back to the plain 31 * 2200 = 68200.
    int stage, hp;
  } cases[] = {{1, 2200},   {2, 4400},    {3, 6600},   {4, 8800},    {5, 22000},
               {10, 44000}, {25, 110000}, {29, 63800}, {30, 660000}, {31, 68200}};
  for (const Case& c : cases) EXPECT_EQ(G::calculateMonsterHp(c.stage), c.hp) << c.stage;
}

TEST(Formulas, ExperienceAndComboScores) {
  EXPECT_EQ(G::addExperienByScore(0), 0);
  EXPECT_EQ(G::addExperienByScore(999), 0);
  // One point of experience per full 1000 of score; the rest is dropped.
  EXPECT_EQ(G::addExperienByScore(123456), 123);

  struct Case {
    // perClear is 100 per combo, starting at 3 and held at 3000 from 30 on. atEnd is 1000 for each
    // combo after the first and has no such cap: 45 gives 44000.
    int combo, perClear, atEnd;
  } cases[] = {{0, 0, 0},         {1, 0, 0},         {2, 0, 1000},     {3, 300, 2000},
               {29, 2900, 28000}, {30, 3000, 29000}, {45, 3000, 44000}};
  for (const Case& c : cases) {
    EXPECT_EQ(G::addScoreByCommb(c.combo), c.perClear) << c.combo;
    EXPECT_EQ(G::addScoreByMaxCombo(c.combo), c.atEnd) << c.combo;
  }
  // (INT_MAX - 1) * 1000 does not fit an int, so the result saturates.
  EXPECT_EQ(G::addScoreByMaxCombo(INT_MAX), INT_MAX);
}

#pragma once
// The daily tasks and the eight achievements as the server lists them, and the counters the
// client judges them by. Plain values: the catalogue hands out copies.
#include <array>

// Task types with a meaning of their own; 10..27 are the ones judged against a counter.
enum TASKTYPE : int {
  TASK_ACTIVITY_BOX = -1,  // the activity gift box
  TASK_WEEK_LOGIN = 1,     // the weekly login reward
  TASK_ROUND_SCORE = 10,
  TASK_ROUND_FRENZY = 11,
  TASK_ROUND_PROPS = 12,
  TASK_ROUND_SPECIAL = 13,
  TASK_ROUND_CLEARED = 14,
  TASK_ROUND_COMBO = 15,
  TASK_HEARTS_SPENT = 16,   // 16, 17
  TASK_SPECIAL_TOTAL = 18,  // 18, 19
  TASK_FRENZY_TOTAL = 20,   // 20, 21
  TASK_PET_ATTACKS = 22,    // 22, 23
  TASK_ROUNDS_PERIOD = 24,  // 24, 25
  TASK_PROPS_TOTAL = 26,    // 26, 27
  TASK_LAST = 27,
};

// One daily task, in the server's order.
struct Task {
  int messageId = 0;  // sent back when the task is claimed
  int taskType = 0;   // also picks the task's entry in the reward table
  bool rewarded = false;
  bool operator==(const Task&) const = default;
};

// Entry k (counted from 1) of the task reward table belongs to task type k.
struct taskDataStru {
  int target = 0;    // what the task's counter must reach
  int vitality = 0;  // shown; the server credits it
  int mint = 0;      // the amount of the claim
  bool operator==(const taskDataStru&) const = default;
};

// The server's status of achievement i, at position i of its list.
struct AchievementInf {
  int achieveId = 0;
  bool rewarded = false;
  bool operator==(const AchievementInf&) const = default;
};

// Entry i of the achievement reward table.
struct achieveDataStru {
  int firstValue = 0;  // carried as the server sends it; the client does not read it
  int amount = 0;      // mint for the even achievements, diamonds for the odd ones
};

constexpr int kAchieveCount = 8;
using AchieveRewardTable = std::array<achieveDataStru, kAchieveCount>;

// What the round that ended last counted, for the one-round tasks (10..15). The round director
// records its counters when the round ends and the settlement its total score.
struct RoundCounters {
  int allScore = 0;        // the settlement's total score
  int crazyNum = 0;        // frenzy entries
  int toolCubeNum = 0;     // prop cubes used
  int specialCubeNum = 0;  // special cubes that appeared
  int cubeClearNum = 0;    // cubes cleared
  int maxComoboNum = 0;    // the highest combo
};

#pragma once
// The catalogue the server sends with its replies: what the shops sell, the props and their
// unlock levels, today's buffs and discounts, the lucky wheel, the diamond prices, the daily
// sign-in, what the last round unlocked, and the announcements, mails, welfare ladders and
// compensation block. Screens read copies; only the claim context, the heart countdown and a few
// per-login flags are written from outside the reply handlers.
//
// The scoring and progression formulas live here too, as static functions every screen shares,
// since the same numbers are shown on screen and sent to the server.
#include <array>
#include <string>
#include <vector>

#include "data/GameDataTypes.h"
#include "data/ProgressTypes.h"

class UserSelf;

class GameDataManager {
 public:
  static GameDataManager* sharedManager();
  // Deletes the catalogue (application shutdown).
  static void destroy();

  // --- Shops, props, buffs, discounts, lucky wheel ---
  // A type other than 0, 1, 2 reads list 0 and writes nothing.
  void setGoodsInfo(int type, const std::string& text);
  std::vector<Good> getGoodsInfo(int type) const;
  void setProsInf(const std::string& text);
  // The first entry of that type; without one the first entry of the list; a record of zeros
  // when the list is empty.
  PropsInf getProsInf(int type) const;
  std::vector<PropsInf> getProsList() const { return props_; }
  // 1 for a prop the list does not hold.
  int getUnlockGrade(int type) const;
  // True for a prop the list does not hold, or when the player's level reaches its unlock level.
  bool isUnLock(int type) const;
  void setBufferInf(const std::string& text);
  // Type 0, value 0, inactive for a buff the list does not hold.
  bufferInf getBufferInf(int type) const;
  std::vector<bufferInf> getBufferList() const { return buffers_; }
  void initDiscountInfo(const std::string& text);
  float getZiDanDiscount() const { return discount_.bullet; }
  float getDaoJuDiscount() const { return discount_.prop; }
  void setluckInf(const std::string& text);
  std::vector<int> getWheelContent() const;
  std::vector<int> getPropConfig() const;
  LuckInfo getLuckInf() const { return luck_; }

  // --- Prices, sign-in, what the last round brought ---
  void setFrameZuanShiInfo(const std::string& text);
  std::vector<int> getFrameZuanShiInfo() const { return zuanShi_; }
  // Entry `index` of the diamond price list, 0 when the list is shorter.
  int getZuanShiByIndex(int index) const;
  // The last entry (the reward of the daily activity gift box), 0 for an empty list.
  int getLastZuanShi() const;
  void setDailySignInfo(const std::string& text);
  std::array<int, 7> getDailySignInfo() const { return dailySign_; }
  void setTurnInfo(const std::string& text);
  TurnInfo getTurnInfo() const { return turnInfo_; }
  void setUpLevel(const std::string& text);
  UpLevelInfo getUpLevel() const { return upLevel_; }
  void setmonster(const std::string& text);
  NewStageInfo getmonster() const { return newStage_; }
  void setJiangliBeishu(const std::string& text);
  int getJiangliBeishu() const { return jiangliBeishu_; }

  // --- The claim context: what the next reward reply shows ---
  // Frame kind (FRAMETYPE) and reason (REWARDTYPE) of the message frame, held as their numbers.
  void setLingQuFrameType(int frameType) { lingQuFrameType_ = frameType; }
  int getLingQuFrameType() const { return lingQuFrameType_; }
  void setLingQuRewardType(int rewardType) { lingQuRewardType_ = rewardType; }
  int getLingQuRewardType() const { return lingQuRewardType_; }
  void setLingQuNum(int num) { lingQuNum_ = num; }
  int getLingQuNum() const { return lingQuNum_; }

  // --- Heart clock, login, ranking kind ---
  // Seconds until the next heart; -100 until the server or a spent heart starts the clock.
  void setLoveTime(int seconds) { loveTime_ = seconds; }
  int getLoveTime() const { return loveTime_; }
  // 0: the application goes to the background now; 1: that moment has been accounted for.
  void setEnterBackgroundTime(int mode);
  // The loading scene logs in by itself once per process.
  void setAutoLogin(bool done) { autoLogin_ = done; }
  bool getAutoLogin() const { return autoLogin_; }
  void setRankingType(int type) { rankingType_ = type; }
  int getRankingType() const { return rankingType_; }
  // A ranking reply replaces the list of the current ranking type and posts "rankFresh". Head
  // pictures not on the device yet are fetched.
  void setRankingInfo(const char* text);
  // A copy of that list; empty for a type other than 1, 2, 3.
  std::vector<Friend> getRankingInfo(int type) const;
  // A downloaded picture has been stored as `file`: the profile's head takes it when it is the
  // head asked for, and then the first entry of the current ranking list with that address. True
  // when one of them took it (otherwise it is the announcement's picture).
  bool setHeadPicName(const std::string& address, const std::string& file);
  // The address is the profile's head picture or one of a ranking entry's.
  bool isHeadPicture(const std::string& address) const;
  // The player's result of a round moves into the city and then the world list, so the ranking
  // panel is right before the next download.
  void setRankingAfterGameOver(int score, int level);
  void freshCityRanking(int score, int level);
  void freshWorldRanking(int score, int level);
  // The player's place after a round in a list ranked by `key` (score or max_score): the own
  // entry leaves when `mine` beats it, `mine` goes before the first entry it reaches, and the list
  // keeps at most 50 entries. False (the list untouched) when the own entry already holds as much.
  static bool insertRankedEntry(std::vector<Friend>& list, const Friend& mine, int Friend::*key);
  // Logging in again: ranking kind 2, the next announcements are taken, the compensation of the
  // last login no longer holds.
  void loadingAgin();

  // Every catalogue key of one reply's content ("key=value" pairs by '&'), in the server's order.
  void freshGameData(const std::string& content);

  // --- Announcements, mails, welfare, compensation ---
  // Only the first "bullentin" after a login is taken.
  void setAnnouncementPic(const std::string& text);
  bool IsHaveAnnouncement() const { return !announcements_.empty(); }
  // Announcements are shown from the last one back.
  int getAnnounceType() const;
  announmentInf getAnnouncementPic() const;
  void removeAnnouncement();
  bool getAnnouncementFlag() const { return announcementFlag_; }
  void setEmailInfo(const std::string& text);
  std::vector<EmailInfo> getEmailInfo() const { return emails_; }
  // A type other than 0 and 1 writes nothing.
  void setWelfareInfo(int type, const std::string& text);
  // List 0 for a type other than 0 and 1.
  std::vector<WELFARETINFO> getWelfareInfo(int type) const;
  std::vector<WELFAREPROP> getEveryWelfare(const std::string& text) const;
  void addActivityInfo(const std::string& text);
  void addActivity(const ACTIVITY& block) { activity_ = block; }
  ACTIVITY getActivityInfo() const { return activity_; }
  // The "timeOutMessage" value of a reply: a compensation arrives, or the last one is kept until
  // the next login.
  void setTimeOutMessage(const std::string& text);
  bool getCompensationFlag() const { return compensationFlag_; }

  // --- Daily tasks and achievements ---
  // Each replaces its list wholesale. A null text reads as the value of a missing key.
  void setTaskInfo(const char* text);
  void setTaskJiangliInfo(std::string text);
  void setAchievement(const char* text);
  void setAchieveJiangliInfo(std::string text);
  std::vector<Task> getTaskInfo() const { return tasks_; }
  std::vector<taskDataStru> getTaskJiangliInfo() const { return taskRewards_; }
  std::vector<AchievementInf> getAchievement() const { return achievements_; }
  AchieveRewardTable getAchieveJiangliInfo() const { return achieveRewards_; }
  // The `amount` of achievement `index`, 0 outside 0..7.
  int getAchieveJiangli(int index) const;
  // The `rewarded` flag of the first weekly login task (type 1), 0 without one.
  int getWeekLoadIsRaward() const;

  // The scrambled form in which a round keeps the values a memory editor would go for. The
  // scramble changes with every process; UnLock(Lock(v)) == v for every int.
  static int Lock(int value);
  static int UnLock(int locked);

  // The one-round counters of the round that ended last (zeros until one has).
  void setRoundCounters(const RoundCounters& counters) { roundCounters_ = counters; }
  RoundCounters getRoundCounters() const { return roundCounters_; }
  // The current value of a task type's counter (the last round's, or the profile's cumulative
  // one); 0 for a type that is not judged.
  int getTaskCounter(int taskType) const;

  // Claims the first completed, unpaid task of the list, if any: one claim per call. The claim's
  // reward frame calls this again when it closes, so completed tasks are paid one after another.
  void FinishTask();
  // Queues every achievement reached since it was last announced on this device, and shows the
  // first of them.
  void showAchieveComplete();
  // Shows the announcement at the head of the queue and takes it off.
  void checkAchieve();
  std::vector<int> getAchieveQueue() const { return achieveQueue_; }
  // Whether the announcement of achievement `index` has been shown to player `uid` on this device.
  static bool getAchieveShown(int uid, int index);

  // --- Task and achievement rules (plain functions of the lists and counters) ---
  // Types 10..27 have a counter; the others are carried but never judged.
  static bool isJudgedTask(int taskType);
  static int taskCounter(int taskType, const RoundCounters& round, const UserSelf& profile);
  // The reward table entry of a task type (entry k for type k, counted from 1); null when the
  // table has none for it.
  static const taskDataStru* taskReward(int taskType, const std::vector<taskDataStru>& table);
  // The position of the task FinishTask claims, -1 when none qualifies. A task whose type has no
  // reward entry cannot be judged and is skipped.
  static int findTaskToClaim(const std::vector<Task>& tasks, const std::vector<taskDataStru>& table,
                             const RoundCounters& round, const UserSelf& profile);
  // The counter achievement `index` is judged by (the %d of its progress text); 0 outside 0..7.
  static int achieveProgress(int index, const UserSelf& profile);
  // Reached as the announcement judges it: strictly above the threshold.
  static bool isAchieveReached(int index, const UserSelf& profile);
  // Reached as the achievement screen shows it: the same, except that 50 props used already
  // count for achievement 6.
  static bool isAchieveReachedOnScreen(int index, const UserSelf& profile);
  // The indexes to add to the announcement queue, ascending: reached, not shown on this device,
  // not paid by the server, and not queued already. Missing status entries read as unpaid.
  static std::vector<int> achievementsToAnnounce(const std::array<bool, kAchieveCount>& reached,
                                                 const std::array<bool, kAchieveCount>& shown,
                                                 const std::vector<AchievementInf>& status,
                                                 const std::vector<int>& queued);
  // The task text of a type, in the game's GBK with %s for the target; null for a type without a row.
  static const char* getTaskTextFormat(int taskType);

  // --- Names ---
  // True when the name holds a word of "GameFont/minggan.xml" anywhere (read on every call).
  bool sensitiveWord(const std::string& name) const;

  // --- Formulas ---
  // Round half up means: add 0.5 in double precision and truncate toward zero.
  static int upLevelneedExpericeByGrade(int grade);
  static int getlastAllNeedExperceByGrade(int grade);
  // Progress inside `grade` in percent from the profile's total experience; a bar that would be
  // full shows 90.
  static float getPercentExperceByGrade(int grade);
  static float getPercentExperceByGrade(int grade, int totalExperience);
  static int uplevelGetCrytalNums(int grade);
  static int getBulletATKbyGrade(int bulletGrade);
  static int addScoreByLevel(int level, int score);
  static int calculateMonsterHp(int stage);
  static int addExperienByScore(int score);
  static int addScoreByCommb(int combo);
  static int addScoreByMaxCombo(int combo);

 private:
  GameDataManager() = default;
  ~GameDataManager() = default;
  GameDataManager(const GameDataManager&) = delete;
  GameDataManager& operator=(const GameDataManager&) = delete;

  static GameDataManager* s_instance;

  std::array<std::vector<Good>, 3> goods_;
  std::vector<PropsInf> props_;
  std::vector<bufferInf> buffers_;
  DiscountInfo discount_;
  LuckInfo luck_;
  std::vector<int> zuanShi_;
  std::array<int, 7> dailySign_{};
  TurnInfo turnInfo_;
  UpLevelInfo upLevel_;
  NewStageInfo newStage_;
  int jiangliBeishu_ = 0;

  int lingQuFrameType_ = 0;
  int lingQuRewardType_ = 0;
  int lingQuNum_ = 0;
  int loveTime_ = -100;
  bool autoLogin_ = false;
  int rankingType_ = RANKING_CITY;
  std::array<std::vector<Friend>, 3> rankings_;  // friends, city, world

  std::vector<announmentInf> announcements_;
  bool announcementFlag_ = true;
  std::vector<EmailInfo> emails_;
  std::array<std::vector<WELFARETINFO>, 2> welfare_;
  ACTIVITY activity_;
  bool compensationFlag_ = false;

  std::vector<Task> tasks_;
  std::vector<taskDataStru> taskRewards_;
  std::vector<AchievementInf> achievements_;
  AchieveRewardTable achieveRewards_{};
  RoundCounters roundCounters_;
  std::vector<int> achieveQueue_;
};

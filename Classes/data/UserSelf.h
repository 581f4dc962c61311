#pragma once
// The player's account as the server last sent it, and the reading of its text records. The
// reading is kept free of the engine (no store, no files) so it can be exercised on its own.
#include <array>
#include <functional>
#include <string>

// One prop's counts inside the record.
struct UserPropNums {
  int owned = 0;
  int used = 0;
};

class UserSelf {
 public:
  // The prop types in the order the record keeps their counts.
  static constexpr std::array<int, 8> kPropOrder = {21, 22, 23, 24, 28, 25, 26, 27};
  // Slot of a prop type in `props`, -1 for a type outside 21..28.
  static int propSlot(int propType);

  int uid = -1;
  std::string headPicSpec;
  std::string nickName;
  int sex = 0;
  std::string headPicFile;
  // Owned 1 for 21, 22, 23, 24, 25, 28 and 0 for 26, 27 until the server says otherwise.
  std::array<UserPropNums, 8> props = {{{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {0, 0}}};
  int grade = 1;
  int experience = 0;
  int mints = 0;
  int crystals = 0;
  int hearts = 0;
  int loginTimes = 1;
  int lastLoginTimes = 0;
  int bestScore = 0;
  int bestLevel = 1;
  int weekBestScore = 0;
  int weekBestLevel = 0;
  int totalScore = 0;
  int vitality = 0;
  int roundsThisPeriod = 0;
  int totalRounds = 0;
  int bulletGrade = 1;
  int bulletAttack = 10;
  int bulletUpgradePrice = 100;
  int bulletMaxGrade = 0;
  float longitude = 0;
  float latitude = 0;
  std::string cityName;
  int weekRecharge = 0;
  int weekVigour = 0;
  int specialCubesTotal = 0;
  int frenzyTotal = 0;
  int petAttacksTotal = 0;
  int heartsSpentTotal = 0;
  int propsUsedTotal = 0;

  // Experience a level needs to reach the next one.
  using LevelNeed = std::function<int(int level)>;
  // The level reached with `experience` in total: from level 1, every level whose need is
  // covered is paid and passed. A need of 0 or less ends the climb (nothing can be paid for it).
  static int levelForExperience(int experience, const LevelNeed& need);

  // Overwrites the record from a "userInfo" text ('%' positions). Sets `headPicSpec` but leaves
  // `headPicFile` alone: which file shows the head depends on the device (see UserManager).
  // Prop types the prop list does not mention keep their counts.
  void readUserInfo(const std::string& text, const LevelNeed& need);
  // Longitude, latitude and city from the location field ("lon*lat*city").
  void readLocation(const std::string& field);
  // The four bullet fields from a "bullentInfo" text ("grade$attack$price$maxGrade").
  void readBulletInfo(const std::string& text);

  // Both counts of a prop; other types are ignored.
  void setPropNums(int propType, int owned, int used);
  int propOwned(int propType) const;
  int propsUsedSum() const;
};

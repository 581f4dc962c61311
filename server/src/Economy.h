#pragma once
// What the server decides: prices, rewards, lists and chances. Loaded from JSON; the built-in
// defaults are a JSON document of the same shape, and a configuration file replaces the
// top-level entries it names.
#include <array>
#include <string>
#include <vector>

namespace quillet::server {

struct Good {
  int id = 0, amount = 0, price = 0;
};
struct PropDef {
  int type = 0, price = 0, unlock = 1;
};
struct BuffDef {
  int type = 0;
  double value = 0;
  std::vector<int> weekdays;
};  // 1 = Monday .. 7 = Sunday
struct TaskReward {
  int target = 0, vitality = 0, mint = 0;
};
struct AchievementDef {
  int id = 0, amount = 0;
};
struct RewardItem {
  int kind = 0, amount = 0;
};  // 1 diamonds, 2 mint, 3 hearts, 21..28 props
struct PetDef {
  std::string name;
  int skill = 0;
  double skillBase = 0, skillStep = 0;
  int attackBase = 0, attackStep = 0, maxLevel = 10, priceType = 2, price = 0;
  int upgradeBase = 0, upgradeStep = 0, needPets = 0;
};
struct WelfareDef {
  int id = 0, threshold = 0;
  std::vector<RewardItem> rewards;
};
struct MailDef {
  int type = 0;
  std::string senderText, content;
};
struct AnnouncementDef {
  int kind = 0;
  std::string content;
};  // kind 1: content is a picture name
struct CompensationDef {
  int id = 0;
  std::vector<RewardItem> rewards;
};
struct RivalDef {
  std::string name, img, city;  // empty city: a neighbour in every player's city
  double lng = 0, lat = 0;
  int weekScore = 0, weekLevel = 1, bestScore = 0, bestLevel = 1, experience = 0, petId = 0, sex = 0;
  bool friendOfAll = false;
};

struct Economy {
  int startMint = 0, startDiamonds = 0, startHearts = 0;
  std::array<int, 8> startProps{};  // owned count by prop 21..28
  std::vector<Good> diamondGoods, mintGoods, heartGoods;
  std::vector<PropDef> props;
  std::vector<BuffDef> buffs;
  double bulletDiscount = 1.0, propDiscount = 1.0;
  std::vector<int> diamondPrices;  // the "zuanshiData" list; the last entry pays the activity gift box
  std::array<int, 7> dailySign{};
  int tasksPerDay = 6;
  std::vector<TaskReward> taskRewards;       // entry k-1 for task type k, up to 27
  std::vector<AchievementDef> achievements;  // exactly 8
  std::vector<PetDef> pets;
  std::array<int, 4> sitePrices{};
  int initialSites = 1;
  std::array<int, 6> wheelContent{};
  std::array<int, 3> wheelProps{};
  std::array<int, 6> wheelWeights{};
  double wheelChance = 0.5;
  int bulletMaxGrade = 10;
  std::vector<int> bulletPrices;  // entry g-1: mint to go from grade g to g+1
  std::vector<WelfareDef> rechargeWelfare, vigourWelfare;
  std::vector<MailDef> welcomeMails;
  std::vector<AnnouncementDef> announcements;
  std::vector<CompensationDef> compensation;
  std::vector<RivalDef> rivals;
  std::vector<std::string> bannedWords;
  int shareRewardMint = 500;
  int mintPerCube = 10;
  int vitalityTarget = 30;
  int rewardMultiplier = 1;
  int maxScore = 50000000;
  int dayOffsetSeconds = 8 * 3600;  // the game's day starts at midnight in China
  bool sandboxPayments = true;

  // Parses the built-in defaults, then applies the file (if any). Returns false with a message
  // when the file cannot be read or holds a value of the wrong shape.
  static bool load(const std::string& path, Economy& out, std::string* error);
  // The same with the entries of `text` (a JSON object) applied after the file's.
  static bool load(const std::string& path, const std::string& text, Economy& out, std::string* error);
  static const char* defaultsJson();
};

// The client's progression formulas; the server must agree with them to the unit.
int needExperience(int grade);
int gradeForExperience(long long experience);
int levelUpDiamonds(int grade);
int bulletAttack(int grade);

}  // namespace quillet::server

/*
 * Turns the server's separated account texts into typed fields and answers questions about levels
 * and prop counts. A reader splits its text, pads the pieces to the number it needs and converts
 * them, so a short text yields zeros and empty strings instead of reading out of range.
 * readUserInfo handles the whole record and splits two of its fields further, into prop counts and
 * location. Prop counts are reached through propSlot, which ties a prop type to its place in the
 * array.
 */
#include "data/UserSelf.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "Base/GameUtils.h"

namespace {

// The record's positions ('%').
enum UserInfoPos {
  kPosUid = 0,
  kPosNickName = 1,
  kPosHeadPic = 2,
  // Position 3 is not read here, and neither are 16 to 20.
  kPosExperience = 4,
  kPosTotalScore = 5,
  kPosVitality = 6,
  kPosMints = 7,
  kPosCrystals = 8,
  kPosHearts = 9,
  kPosRoundsThisPeriod = 10,
  kPosTotalRounds = 11,
  kPosWeekBestScore = 12,
  kPosWeekBestLevel = 13,
  kPosBestScore = 14,
  kPosBestLevel = 15,
  kPosLoginTimes = 21,
  kPosLastLoginTimes = 22,
  kPosPropList = 23,
  kPosLocation = 24,
  kPosSex = 25,
  kPosWeekVigour = 26,
  kPosWeekRecharge = 27,
  kPosFrenzyTotal = 28,
  kPosPropsUsedTotal = 29,
  kPosSpecialCubesTotal = 30,
  kPosPetAttacksTotal = 31,
  kPosHeartsSpentTotal = 32,
  // One more than the last position. readUserInfo pads to this size, so it must grow with any
  // position added after 32.
  kPosCount = 33,
};

// Stage 30 is the last boss: no record can be past it.
constexpr int kLastStage = 30;

int num(const std::string& s) { return std::atoi(s.c_str()); }

}  // namespace

// The slot is not simply type minus 21: type 28 sits in slot 4 and type 25 in slot 5, so indexing
// must go through here.
int UserSelf::propSlot(int propType) {
  for (size_t i = 0; i < kPropOrder.size(); ++i)
    if (kPropOrder[i] == propType) return static_cast<int>(i);
  return -1;
}

// With needs of 100 for level 1 and 200 for level 2, a total of 250 pays 100, keeps 150 and stops
// at level 2; exactly 300 reaches level 3. A negative total stays at level 1. The loop ends
// because each pass takes at least 1 from what is left. `need` must hold a callable, as an empty
// std::function throws.
int UserSelf::levelForExperience(int experience, const LevelNeed& need) {
  int level = 1;
  long long left = experience;
  while (true) {
    int n = need(level);
    if (n <= 0 || left < n) break;
    left -= n;
    ++level;
  }
  return level;
}

void UserSelf::readUserInfo(const std::string& text, const LevelNeed& need) {
  // Take every position out first: the prop list and the location are split again below, and
  // the split table holds one text at a time.
  std::vector<std::string> f = GetAllStr(text, '%');
  // Padding keeps each lookup through `at` in range; pieces beyond the known positions stay and
  // are ignored.
  f.resize(std::max<size_t>(f.size(), kPosCount));
  auto at = [&f](int pos) -> const std::string& { return f[static_cast<size_t>(pos)]; };

  uid = num(at(kPosUid));
  nickName = at(kPosNickName);
  headPicSpec = at(kPosHeadPic);
  experience = num(at(kPosExperience));
  grade = levelForExperience(experience, need);
  totalScore = num(at(kPosTotalScore));
  vitality = num(at(kPosVitality));
  mints = num(at(kPosMints));
  crystals = num(at(kPosCrystals));
  hearts = num(at(kPosHearts));
  roundsThisPeriod = num(at(kPosRoundsThisPeriod));
  totalRounds = num(at(kPosTotalRounds));
  weekBestScore = num(at(kPosWeekBestScore));
  // A stage of 45 is stored as 30; there is no lower bound.
  weekBestLevel = std::min(num(at(kPosWeekBestLevel)), kLastStage);
  bestScore = num(at(kPosBestScore));
  bestLevel = std::min(num(at(kPosBestLevel)), kLastStage);
  loginTimes = num(at(kPosLoginTimes));
  lastLoginTimes = num(at(kPosLastLoginTimes));

  // The prop list is the record's only '$' field, so its entry count is the record's '$' count
  // plus one; entries past the field's own pieces read empty, and an empty entry names no prop.
  const std::vector<std::string> items = GetAllStr(at(kPosPropList), '$');
  // For "21*3*1$28*2*0" there are two entries: type 21 gets 3 owned and 1 used, type 28 gets 2 and
  // 0. The loop is also bounded by the pieces returned.
  size_t entries = 1;
  for (char c : text)
    if (c == '$') ++entries;
  for (size_t k = 0; k < entries && k < items.size(); ++k) {
    if (items[k].empty()) continue;
    std::vector<std::string> e = GetAllStr(items[k], '*');
    // Missing counts become 0, so "22*5" means 5 owned and none used. If a type is listed twice,
    // the later entry wins.
    e.resize(3);
    setPropNums(num(e[0]), num(e[1]), num(e[2]));
  }

  readLocation(at(kPosLocation));
  sex = num(at(kPosSex));
  weekVigour = num(at(kPosWeekVigour));
  weekRecharge = num(at(kPosWeekRecharge));
  frenzyTotal = num(at(kPosFrenzyTotal));
  propsUsedTotal = num(at(kPosPropsUsedTotal));
  specialCubesTotal = num(at(kPosSpecialCubesTotal));
  petAttacksTotal = num(at(kPosPetAttacksTotal));
  heartsSpentTotal = num(at(kPosHeartsSpentTotal));
}

// Missing parts reset the coordinates to 0 and the city to empty; the old location is not kept.
void UserSelf::readLocation(const std::string& field) {
  std::vector<std::string> f = GetAllStr(field, '*');
  f.resize(3);
  longitude = static_cast<float>(std::atof(f[0].c_str()));
  latitude = static_cast<float>(std::atof(f[1].c_str()));
  cityName = f[2];
}

// Missing pieces become 0, not the starting values given in the class: "3$25" sets grade 3 and
// attack 25, with price and highest grade 0.
void UserSelf::readBulletInfo(const std::string& text) {
  std::vector<std::string> f = GetAllStr(text, '$');
  f.resize(4);
  bulletGrade = num(f[0]);
  bulletAttack = num(f[1]);
  bulletUpgradePrice = num(f[2]);
  bulletMaxGrade = num(f[3]);
}

void UserSelf::setPropNums(int propType, int owned, int used) {
  int slot = propSlot(propType);
  if (slot < 0) return;
  props[static_cast<size_t>(slot)] = {owned, used};
}

int UserSelf::propOwned(int propType) const {
  int slot = propSlot(propType);
  return slot < 0 ? 0 : props[static_cast<size_t>(slot)].owned;
}

// Summed in a wider type because eight int counts can exceed an int: two counts of 2000000000 make
// 4000000000, which is returned as INT_MAX.
int UserSelf::propsUsedSum() const {
  long long sum = 0;
  for (const UserPropNums& p : props) sum += p.used;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

#include "pets_shops/PetManager.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Base/GameUtils.h"
#include "data/GameDataParser.h"

namespace {

PetManager* gPets = nullptr;

constexpr int kSites = 4;

// One pet record: its fields are '$'-separated, in wire order.
PETDATA readPet(const std::string& record) {
  PETDATA p;
  if (record.empty()) return p;
  std::vector<std::string> f = GetAllStr(record, '$');
  f.resize(12);
  p.petId = GameDataParser::readInt(f[0]);
  p.isOwned = GameDataParser::readFlag(f[1]);
  p.site = GameDataParser::readInt(f[2]);
  p.attack = GameDataParser::readInt(f[3]);
  p.level = GameDataParser::readInt(f[4]);
  p.priceType = GameDataParser::readInt(f[5]);
  p.price = GameDataParser::readInt(f[6]);
  p.skillType = static_cast<PETSKILLTYPE>(GameDataParser::readInt(f[7]));
  p.skillValue = GameDataParser::readFloat(f[8]);
  p.name = f[9];
  p.maxLevel = GameDataParser::readInt(f[10]);
  p.needPetNum = GameDataParser::readInt(f[11]);
  return p;
}

}  // namespace

PetManager* PetManager::shareManager() {
  if (!gPets) gPets = new PetManager();
  return gPets;
}

void PetManager::destroy() {
  delete gPets;
  gPets = nullptr;
}

void PetManager::freshPetData(const std::string& text, int format) {
  if (format != 1 && format != 2) return;
  // Format 2 carries the diamond and mint balances in front; the reply handler reads those.
  // Without them both formats are the same counted list, followed by the sites and prices.
  std::string body = text;
  if (format == 2) {
    size_t first = text.find('%');
    size_t second = first == std::string::npos ? first : text.find('%', first + 1);
    body = second == std::string::npos ? std::string() : text.substr(second + 1);
  }
  const int announced = GameDataParser::readInt(GetStrByIndex(body, 0, '%'));
  // A count larger than the records present reads the missing ones as records of zeros, as far
  // as the split table reaches.
  const std::vector<std::string> records = GameDataParser::countedEntries(body, '%');
  const int n = static_cast<int>(records.size());
  const std::string sites = GetStrByIndex(body, n + 1, '%');
  const std::string prices = GetStrByIndex(body, n + 3, '%');

  ownedPets.clear();
  allPets.clear();
  deployedPets.clear();
  petCount = announced;
  allPets.reserve(records.size());
  int owned = 0;
  for (const std::string& record : records) {
    PETDATA p = readPet(record);
    allPets.push_back(p);
    if (!p.isOwned) continue;
    ownedPets.push_back(p);
    ++owned;
    if (p.site != 0) deployedPets.push_back(p);
  }

  const int open = GameDataParser::readInt(sites);
  std::vector<int> price = GameDataParser::readNumbers(prices, '$', kSites);
  for (int i = 0; i < kSites; ++i) pointPrices[static_cast<size_t>(i)] = price[static_cast<size_t>(i)];
  setPointNum(open);
  setHasPetNum(owned);
}

std::vector<PETDATA> PetManager::getPetInfo() const {
  const PETDATA* bySite[kSites] = {};
  for (const PETDATA& p : deployedPets)
    if (p.site >= 1 && p.site <= kSites) bySite[p.site - 1] = &p;  // the later record wins
  std::vector<PETDATA> out;
  for (const PETDATA* p : bySite)
    if (p) out.push_back(*p);
  return out;
}

std::vector<PETDATA> PetManager::getHasNoPetInfo() const {
  std::vector<PETDATA> out;
  for (const PETDATA& p : ownedPets) {
    bool deployed = false;
    for (const PETDATA& d : deployedPets)
      if (d.petId == p.petId) deployed = true;
    if (!deployed) out.push_back(p);
  }
  return out;
}

int PetManager::getPointPrice(int i) const {
  if (i < 0 || i >= kSites) return 0;
  return pointPrices[static_cast<size_t>(i)];
}

int PetManager::skillNum(float value) {
  // Out-of-range floats have no int value; a server sending one gets the nearest that exists.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

std::string PetManager::getSkillDescription(const PETDATA& pet) {
  // Same order as PETSKILLTYPE; the game's texts are GBK until shown.
  static const char* const kFormats[] = {
      nullptr,
      "消除粉色方块额外获得%d分",
      "开局就能出现%d个特殊方块",
      "成功发到此宠物攻击时，获得已有分数的%d%%",
      "额外获得%d%%的经验加成",
      "使用喵宠攻击打败BOSS时，获得%d个薄荷",
      "消除橙色方块或黄色方块额外获得%d分",
      "打败一只怪物，能得到%d个薄荷",
      "额外获得%d%%的分数加成",
      "成功发动此喵宠攻击时，获得%d个薄荷",
      "增加%.1f秒狂暴持续时间",
      "所有喵宠发动攻击时，额外造成%d点伤害",
      "游戏时间延长%d%%",
      "有%d%%的几率阻止BOSS攻击，持续2秒",
      "提升所有喵宠%d%%攻击力",
      "子弹伤害提高%d%%",
  };
  const int kind = pet.skillType;
  // A kind this client does not know has nothing it could say either.
  if (pet.skillValue == 0.0f || kind < PETSKILL_PINK_SCORE || kind > PETSKILL_BULLET_DAMAGE) return a2u("无");
  char text[256];
  if (kind == PETSKILL_FRENZY_TIME)
    std::snprintf(text, sizeof text, kFormats[kind], static_cast<double>(pet.skillValue));
  else
    std::snprintf(text, sizeof text, kFormats[kind], skillNum(pet.skillValue));
  return a2u(text);
}

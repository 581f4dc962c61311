// The pet catalogue: both pet data formats, what a damaged text reads as, the lists the shop
// and the round take from it, and the skill texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppHarness.h"
#include "pets_shops/PetManager.h"

namespace {

struct PetSpec {
  int id = 0, owned = 0, site = 0, attack = 0, level = 1, priceType = 2, price = 0, skill = 0;
  std::string value = "0", name = "pet", maxLevel = "10", need = "0";
};

// One pet record in wire order: id, owned, site, attack, level, price type, price, skill,
// skill value, name, max level, pets needed.
std::string record(const PetSpec& p) {
  return std::to_string(p.id) + "$" + std::to_string(p.owned) + "$" + std::to_string(p.site) + "$" +
         std::to_string(p.attack) + "$" + std::to_string(p.level) + "$" + std::to_string(p.priceType) + "$" +
         std::to_string(p.price) + "$" + std::to_string(p.skill) + "$" + p.value + "$" + p.name + "$" + p.maxLevel +
         "$" + p.need;
}

// A format-1 text: count, records, open sites, an unread field, the four site prices.
std::string format1(const std::vector<PetSpec>& pets, int openSites, const std::string& prices = "50$100$200$300") {
  std::string t = std::to_string(pets.size());
  for (const PetSpec& p : pets) t += "%" + record(p);
  return t + "%" + std::to_string(openSites) + "%%" + prices;
}

std::vector<int> ids(const std::vector<PETDATA>& list) {
  std::vector<int> out;
  for (const PETDATA& p : list) out.push_back(p.petId);
  return out;
}

// The lists must always agree with each other, whatever text produced them.
void expectInvariants(const PetManager& m) {
  std::vector<int> owned, deployed;
  for (const PETDATA& p : m.getAllPetInfo())
    if (p.isOwned) {
      owned.push_back(p.petId);
      if (p.site != 0) deployed.push_back(p.petId);
    }
  EXPECT_EQ(ids(m.getHasPetInfo()), owned);
  EXPECT_EQ(ids(m.getDeployedPets()), deployed);
  EXPECT_EQ(m.getHasPetNum(), static_cast<int>(owned.size()));
}

class Pets : public ::testing::Test {
 protected:
  AppHarness app{AppHarness::Options{.launch = false}};
  PetManager* pets = PetManager::shareManager();
};

}  // namespace

TEST_F(Pets, EmptyCatalogueInBothFormats) {
  const std::string f1 = "0%1%%50$100$200$300";
  for (const auto& [text, format] : std::vector<std::pair<std::string, int>>{{f1, 1}, {"120%3000%" + f1, 2}}) {
    SCOPED_TRACE(text);
    pets->freshPetData(format1({{.id = 1, .owned = 1, .site = 1}}, 3, "1$2$3$4"), 1);  // something to replace
    pets->freshPetData(text, format);
    EXPECT_TRUE(pets->getAllPetInfo().empty());
    EXPECT_TRUE(pets->getHasPetInfo().empty());
    EXPECT_TRUE(pets->getPetInfo().empty());
    EXPECT_EQ(pets->getPetCount(), 0);
    EXPECT_EQ(pets->getPointNum(), 1);
    EXPECT_EQ(pets->getHasPetNum(), 0);
    EXPECT_EQ(pets->getPointPrice(0), 50);
    EXPECT_EQ(pets->getPointPrice(1), 100);
    EXPECT_EQ(pets->getPointPrice(2), 200);
    EXPECT_EQ(pets->getPointPrice(3), 300);
    EXPECT_EQ(pets->getPointPrice(4), 0);
    EXPECT_EQ(pets->getPointPrice(-1), 0);
  }
}

TEST_F(Pets, RecordFieldsInWireOrder) {
  PetSpec s{.id = 1, .owned = 1, .site = 2, .attack = 350, .level = 4, .priceType = 1, .price = 900, .skill = 10};
  s.value = "1.5";
  s.name = "Mimi";
  s.maxLevel = "12";
  s.need = "3";
  const std::string text = format1({s}, 2);
  for (int format : {1, 2}) {
    pets->freshPetData(format == 1 ? text : "120%3000%" + text, format);
    auto all = pets->getAllPetInfo();
    ASSERT_EQ(all.size(), 1u);
    const PETDATA& p = all[0];
    EXPECT_EQ(p.petId, 1);
    EXPECT_TRUE(p.isOwned);
    EXPECT_EQ(p.site, 2);
    EXPECT_EQ(p.attack, 350);
    EXPECT_EQ(p.level, 4);
    EXPECT_EQ(p.priceType, 1);
    EXPECT_EQ(p.price, 900);
    EXPECT_EQ(p.skillType, PETSKILL_FRENZY_TIME);
    EXPECT_FLOAT_EQ(p.skillValue, 1.5f);
    EXPECT_EQ(p.name, "Mimi");
    EXPECT_EQ(p.maxLevel, 12);
    EXPECT_EQ(p.needPetNum, 3);
    EXPECT_EQ(pets->getPointNum(), 2);
    EXPECT_EQ(pets->getPetCount(), 1);
  }
}

TEST_F(Pets, AnyNonZeroOwnedFlagOwns) {
  pets->freshPetData("3%1$7%2$0%3$-1%1%%0$0$0$0", 1);
  EXPECT_EQ(ids(pets->getHasPetInfo()), (std::vector<int>{1, 3}));
  expectInvariants(*pets);
}

TEST_F(Pets, SiteOrderAndStringOrder) {
  struct Case {
    const char* what;
    std::vector<PetSpec> pets;
    std::vector<int> deployedInString, bySite, notDeployed;
  };
  const std::vector<Case> cases = {
      {"sites 2, 1, 3",
       {{.id = 1, .owned = 1, .site = 2}, {.id = 2, .owned = 1, .site = 1}, {.id = 3, .owned = 1, .site = 3}},
       {1, 2, 3},
       {2, 1, 3},
       {}},
      {"sites 1 and 3 only",
       {{.id = 1, .owned = 1, .site = 3}, {.id = 2, .owned = 1, .site = 0}, {.id = 3, .owned = 1, .site = 1}},
       {1, 3},
       {3, 1},
       {2}},
      // Outside 1..4: still deployed, but it takes no part in rounds.
      {"site 5", {{.id = 1, .owned = 1, .site = 5}, {.id = 2, .owned = 1, .site = 4}}, {1, 2}, {2}, {}},
      {"the later of two on one site",
       {{.id = 1, .owned = 1, .site = 2}, {.id = 2, .owned = 1, .site = 2}},
       {1, 2},
       {2},
       {}},
      // A site on a pet the player does not own places nothing.
      {"not owned", {{.id = 1, .owned = 0, .site = 1}, {.id = 2, .owned = 1, .site = 0}}, {}, {}, {2}},
      {"nothing deployed", {{.id = 1, .owned = 1}, {.id = 2}}, {}, {}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pets->freshPetData(format1(c.pets, 4), 1);
    EXPECT_EQ(ids(pets->getDeployedPets()), c.deployedInString);
    EXPECT_EQ(ids(pets->getPetInfo()), c.bySite);
    EXPECT_EQ(ids(pets->getHasNoPetInfo()), c.notDeployed);
    expectInvariants(*pets);
  }
}

TEST_F(Pets, DeployingTakesAPetOffTheChoice) {
  std::vector<PetSpec> list = {{.id = 1, .owned = 1, .site = 1}, {.id = 2, .owned = 1, .site = 0}};
  pets->freshPetData(format1(list, 2), 1);
  EXPECT_EQ(ids(pets->getHasNoPetInfo()), std::vector<int>{2});
  list[1].site = 2;
  pets->freshPetData(format1(list, 2), 1);
  EXPECT_TRUE(pets->getHasNoPetInfo().empty());
  EXPECT_EQ(ids(pets->getPetInfo()), (std::vector<int>{1, 2}));
}

TEST_F(Pets, DamagedTextsReadAsZeros) {
  struct Case {
    const char* what;
    std::string text;
    int petCount, records, owned, openSites, price0;
  };
  const std::string full = record({.id = 1, .owned = 1, .site = 1, .attack = 30});
  const std::vector<Case> cases = {
      // The second record stops after its owned flag; the site fields are gone.
      {"cut inside a record", "2%" + full + "%2$1", 2, 2, 2, 0, 0},
      {"count above the records present", "4%" + full, 4, 4, 1, 0, 0},
      {"non-numbers", "x%y%%z$1", 0, 0, 0, 0, 0},
      {"negative count", "-3%1%%5$5$5$5", -3, 0, 0, 1, 5},
      {"empty", "", 0, 0, 0, 0, 0},
      {"only separators", std::string(100000, '%'), 0, 0, 0, 0, 0},
      {"prices cut short", "0%2%%40$60", 0, 0, 0, 2, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pets->freshPetData(c.text, 1);
    EXPECT_EQ(pets->getPetCount(), c.petCount);
    auto all = pets->getAllPetInfo();
    EXPECT_EQ(static_cast<int>(all.size()), c.records);
    EXPECT_EQ(pets->getHasPetNum(), c.owned);
    EXPECT_EQ(pets->getPointNum(), c.openSites);
    EXPECT_EQ(pets->getPointPrice(0), c.price0);
    expectInvariants(*pets);
  }
  // What the cut record still says is kept; the rest is zero and the name empty.
  pets->freshPetData("2%" + full + "%2$1", 1);
  PETDATA cut = pets->getAllPetInfo().at(1);
  EXPECT_EQ(cut.petId, 2);
  EXPECT_TRUE(cut.isOwned);
  EXPECT_EQ(cut.site, 0);
  EXPECT_EQ(cut.attack, 0);
  EXPECT_EQ(cut.skillType, PETSKILL_NONE);
  EXPECT_EQ(cut.name, "");
  EXPECT_EQ(cut.maxLevel, 0);
  // Records announced but absent are records of zeros.
  pets->freshPetData("4%" + full, 1);
  for (size_t k : {1u, 2u, 3u}) {
    EXPECT_EQ(pets->getAllPetInfo().at(k).petId, 0);
    EXPECT_FALSE(pets->getAllPetInfo().at(k).isOwned);
  }
}

TEST_F(Pets, HugeCountStaysBounded) {
  pets->freshPetData("2147483647%" + record({.id = 1, .owned = 1, .site = 1}), 1);
  EXPECT_EQ(pets->getPetCount(), 2147483647);
  // Past the split table nothing more can be read: that is as far as the zero records go.
  EXPECT_EQ(pets->getAllPetInfo().size(), 19999u);
  EXPECT_EQ(pets->getHasPetNum(), 1);
  expectInvariants(*pets);
}

TEST_F(Pets, OtherFormatsChangeNothing) {
  pets->freshPetData(format1({{.id = 1, .owned = 1, .site = 1}}, 2), 1);
  for (int format : {0, 3, -1}) pets->freshPetData("0%0%%0$0$0$0", format);
  EXPECT_EQ(pets->getAllPetInfo().size(), 1u);
  EXPECT_EQ(pets->getPointNum(), 2);
  EXPECT_EQ(pets->getPointPrice(3), 300);
}

TEST_F(Pets, ParseLeavesThePendingRequestAlone) {
  pets->pendingNum = 3;
  pets->freshPetData(format1({{.id = 1}}, 1), 2);
  EXPECT_EQ(pets->pendingNum, 3);
}

TEST_F(Pets, SettersReplaceOneListOnly) {
  pets->freshPetData(format1({{.id = 1, .owned = 1, .site = 1}, {.id = 2, .owned = 1}}, 2), 1);
  PETDATA extra;
  extra.petId = 9;
  extra.site = 2;
  pets->setPetInfo({extra});
  EXPECT_EQ(ids(pets->getPetInfo()), std::vector<int>{9});
  EXPECT_EQ(ids(pets->getAllPetInfo()), (std::vector<int>{1, 2}));
  pets->setAllPetInfo({});
  EXPECT_TRUE(pets->getAllPetInfo().empty());
  EXPECT_EQ(pets->getHasPetNum(), 2);
}

TEST(PetSkills, Descriptions) {
  struct Case {
    int kind;
    float value;
    const char8_t* text;
  };
  const std::vector<Case> cases = {
      {1, 20, u8"消除粉色方块额外获得20分"},
      {2, 3, u8"开局就能出现3个特殊方块"},
      {3, 5, u8"成功发到此宠物攻击时，获得已有分数的5%"},
      {4, 10, u8"额外获得10%的经验加成"},
      {5, 50, u8"使用喵宠攻击打败BOSS时，获得50个薄荷"},
      {6, 15, u8"消除橙色方块或黄色方块额外获得15分"},
      {7, 2, u8"打败一只怪物，能得到2个薄荷"},
      {8, 12.9f, u8"额外获得12%的分数加成"},
      {9, 30, u8"成功发动此喵宠攻击时，获得30个薄荷"},
      {10, 1.5f, u8"增加1.5秒狂暴持续时间"},
      {10, 2, u8"增加2.0秒狂暴持续时间"},
      {11, 100, u8"所有喵宠发动攻击时，额外造成100点伤害"},
      {12, 5, u8"游戏时间延长5%"},
      {13, 25, u8"有25%的几率阻止BOSS攻击，持续2秒"},
      {14, 8, u8"提升所有喵宠8%攻击力"},
      {15, 7.99f, u8"子弹伤害提高7%"},
      {8, 0, u8"无"},
      {10, 0, u8"无"},
      {0, 5, u8"无"},
      {16, 5, u8"无"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    PETDATA p;
    p.skillType = static_cast<PETSKILLTYPE>(c.kind);
    p.skillValue = c.value;
    EXPECT_EQ(PetManager::getSkillDescription(p), reinterpret_cast<const char*>(c.text));
  }
}

TEST(PetSkills, SkillNumTruncatesInsideInt) {
  EXPECT_EQ(PetManager::skillNum(12.9f), 12);
  EXPECT_EQ(PetManager::skillNum(-1.5f), -1);
  EXPECT_EQ(PetManager::skillNum(3e20f), 2147483647);
  EXPECT_EQ(PetManager::skillNum(-3e20f), -2147483647 - 1);
  EXPECT_EQ(PetManager::skillNum(std::stof("nan")), 0);
}

// Monsters, bullets and pets in a running round: the monster of each stage, bullets flying from
// the board into it, kills raising the stage, and the pets' leap with its carry-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/GameUtils.h"
#include "Base/SceneManager.h"
#include "Base/SceneTypes.h"
#include "GameTestSupport.h"
#include "data/GameDataManager.h"
#include "eng/Director.h"
#include "eng/Sprite.h"
#include "pets_shops/PetManager.h"
#include "round/BulletBase.h"
#include "round/CubeBase.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/MonsterBase.h"
#include "round/MonsterHomeUI.h"
#include "round/PetBase.h"

namespace {

PETDATA pet(int id, int attack, int site, PETSKILLTYPE skill = PETSKILL_NONE, float value = 0) {
  PETDATA p;
  p.petId = id;
  p.attack = attack;
  p.site = site;
  p.isOwned = true;
  p.skillType = skill;
  p.skillValue = value;
  return p;
}

// A round started the way the ready board starts one, with the given battle line-up, run until
// the count-down is over.
class MonsterRound : public ::testing::Test {
 protected:
  void startRound(const std::vector<PETDATA>& lineUp = {}, const std::vector<int>& props = {}) {
    PetManager::shareManager()->setPetInfo(lineUp);
    director()->setToolVec(props);
    app.advance(0.1);
    SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
    ASSERT_TRUE(app.advanceUntil([&] { return director()->getGameState() == ROUND_PLAYING; }, 5));
  }

  GameDirector* director() const { return GameDirector::sharedManager(); }
  MonsterHomeUI* area() const { return GameUI::sharedManager()->getMonsterUI(); }
  MonsterBase* monster() const { return area()->getMonster(); }

  // Where a cube of the board's bottom row stands: bullets start there.
  static eng::Vec2 boardPoint() { return {360, 200}; }

  // Fires n bullets at once, the last one as the tapped cube's, and lets them all land.
  void fire(int n, bool lastIsMain = false) {
    for (int i = 0; i < n; ++i) {
      auto bullet = BulletBase::createBullet(boardPoint());
      ASSERT_TRUE(bullet);
      bullet->setIsMainBullet(lastIsMain && i == n - 1);
      GameUI::sharedManager()->addChild(bullet, 2);
      bullet->shootAction();
    }
    app.advance(2.5);
  }

  CubeMatrixUI* board() const { return GameUI::sharedManager()->getCubeUI(); }

  // Column 0 all blue over a green and pink chequer: the only group on the board is that column.
  void layBlueFirstColumn() {
    ASSERT_TRUE(app.advanceUntil([&] { return board()->getCubeArray().size() == 56; }, 3));
    for (const auto& cube : board()->getCubeArray())
      cube->initCubeColor(cube->getLocateX() == 0 ? 2 : 3 + (cube->getLocateX() + cube->getLocateY()) % 2);
  }

  // The player taps the blue column: eight cubes go.
  void clearFirstColumn() {
    CubeBase* bottom = board()->getCubeBaseByLocate(0, 0);
    ASSERT_TRUE(bottom);
    const int before = director()->getCubeClearNum();
    ASSERT_TRUE(app.tap(bottom));
    ASSERT_EQ(director()->getCubeClearNum() - before, 8);
  }

  int petCubesOnBoard() const {
    int n = 0;
    for (const auto& cube : board()->getCubeArray()) n += cube->getIsPetCube() ? 1 : 0;
    return n;
  }

  int effectCount(const std::string& file) const {
    std::vector<std::string> played = app.audio("playEffect");
    return static_cast<int>(std::count_if(played.begin(), played.end(),
                                          [&](const std::string& s) { return s.find(file) != std::string::npos; }));
  }

  AppHarness app;
};

TEST_F(MonsterRound, StageOneMonsterStandsAtZeroAndFallsToTheNextBullet) {
  startRound();
  MonsterBase* first = monster();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->getMonsterType(), 1);
  EXPECT_EQ(first->getMonsterHP(), 2200);
  EXPECT_TRUE(first->getChildByTag(MonsterBase::kPictureTag));
  EXPECT_TRUE(first->getChildByTag(MonsterBase::kHpBarTag));
  EXPECT_EQ(first->getPosition(), MonsterHomeUI::getTheMonsterPosition());

  // 220 bullets of attack 10 leave it at exactly 0: still alive.
  const int scoreBefore = director()->getTotalScore();
  fire(110);
  EXPECT_EQ(first->getMonsterCurrentHp(), 1100);
  EXPECT_NEAR(first->getHpBar()->getPercentage(), 50, 0.01);
  fire(110);
  EXPECT_EQ(monster(), first);
  EXPECT_EQ(first->getMonsterCurrentHp(), 0);
  EXPECT_EQ(director()->getCurrentGuanKa(), 1);
  EXPECT_EQ(effectCount("guaiwuaida"), 0);

  // The 221st kills it: the stage goes up, its full hit points score, the next one is twice as strong.
  fire(1, true);
  ASSERT_NE(monster(), first);
  EXPECT_EQ(director()->getCurrentGuanKa(), 2);
  EXPECT_EQ(monster()->getMonsterType(), 2);
  EXPECT_EQ(monster()->getMonsterHP(), 4400);
  EXPECT_EQ(monster()->getMonsterCurrentHp(), 4400);
  EXPECT_EQ(director()->getTotalScore() - scoreBefore, 2200);
  EXPECT_EQ(effectCount("guaiwuaida"), 1);
  // The dead one spins away and leaves the area; one monster is left.
  app.advance(1.2);
  int monsters = 0;
  for (const auto& child : area()->getChildren()) monsters += dynamic_cast<MonsterBase*>(child.get()) ? 1 : 0;
  EXPECT_EQ(monsters, 1);
}

TEST_F(MonsterRound, MonstersOfLaterStagesRepeatThePicturesAboveTheLastBoss) {
  startRound();
  struct Case {
    int stage, type, hp;
    bool boss;
  };
  for (const Case& c : {Case{5, 5, 22000, true}, Case{25, 25, 110000, true}, Case{30, 30, 660000, true},
                        Case{31, 1, 68200, false}, Case{35, 5, 154000, true}, Case{61, 1, 134200, false}}) {
    SCOPED_TRACE(c.stage);
    auto m = MonsterBase::createMonster(c.stage);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getMonsterType(), c.type);
    EXPECT_EQ(m->getMonsterHP(), c.hp);
    EXPECT_EQ(m->getMonsterCurrentHp(), c.hp);
    EXPECT_EQ(m->isBoss(), c.boss);
    EXPECT_FLOAT_EQ(m->getPicture()->getScale(), c.boss ? 1.2f : 1.0f);
  }
  EXPECT_EQ(a2u(MonsterBase::monsterName(1)), U8(u8"老鼠"));
  EXPECT_EQ(a2u(MonsterBase::monsterName(28)), U8(u8"银背猩猩"));
  EXPECT_EQ(a2u(MonsterBase::monsterName(30)), U8(u8"虎"));
  EXPECT_EQ(a2u(MonsterBase::monsterName(31)), U8(u8"老鼠"));
  EXPECT_EQ(a2u(MonsterBase::monsterName(35)), U8(u8"螳螂"));
}

TEST_F(MonsterRound, BulletAttackTakesThePushedBulletThePetSkillAndTheBuff) {
  startRound();
  struct Case {
    bool pushed;
    int skill15;
    bool buff;
    int attack;
  };
  // Profile attack 10: +5 pushed, then + skill %, then + 10 %, each truncated.
  for (const Case& c : {Case{false, 0, false, 10}, Case{true, 0, false, 15}, Case{false, 50, false, 15},
                        Case{true, 50, false, 22}, Case{false, 0, true, 11}, Case{true, 50, true, 24}}) {
    SCOPED_TRACE(c.attack);
    director()->setTuiSongZiDan(c.pushed);
    director()->setPetVec(c.skill15 ? std::vector<PETDATA>{pet(4, 100, 1, PETSKILL_BULLET_DAMAGE, c.skill15 + 0.7f)}
                                    : std::vector<PETDATA>{});
    GameDataManager::sharedManager()->setBufferInf(c.buff ? "1%2$1$0.1" : "");
    auto bullet = BulletBase::createBullet(boardPoint());
    ASSERT_TRUE(bullet);
    EXPECT_EQ(bullet->getAttack(), c.attack);
    EXPECT_EQ(bullet->getBulletGrade(), 1);
  }
  director()->setTuiSongZiDan(false);
}

TEST_F(MonsterRound, SuperBulletHitsDoubleOnlyInTheFirstFrenzy) {
  startRound({}, {25});
  ASSERT_TRUE(director()->getIsSuperBullet());
  fire(10);
  EXPECT_EQ(monster()->getMonsterCurrentHp(), 2100);  // no frenzy yet: plain hits

  for (int i = 0; i < 8; ++i) director()->addComoNum();
  ASSERT_TRUE(director()->getIsCrazyIng());
  fire(10);
  EXPECT_EQ(monster()->getMonsterCurrentHp(), 1900);

  ASSERT_TRUE(app.advanceUntil([&] { return !director()->getIsCrazyIng(); }, 12));
  app.advance(1.5);  // the combo runs out
  for (int i = 0; i < 8; ++i) director()->addComoNum();
  ASSERT_TRUE(director()->getIsCrazyIng());
  fire(10);
  EXPECT_EQ(monster()->getMonsterCurrentHp(), 1800);
}

TEST_F(MonsterRound, PetLeapCarriesItsBlowOverSeveralMonstersWithoutKillScore) {
  startRound({pet(2, 30000, 1)});
  ASSERT_TRUE(area()->getPet());
  EXPECT_EQ(area()->getPet()->getPetType(), 2);
  EXPECT_EQ(area()->getPet()->getPosition(), PetBase::getPetPosition());
  app.advance(1.5);
  EXPECT_TRUE(area()->getPet()->getChildByTag(PetBase::kHaloTag));

  // 30000 at stage 1 fells 2200, 4400, 6600 and 8800 and leaves the stage 5 boss with 14000 of 22000.
  const int scoreBefore = director()->getTotalScore();
  director()->petAtteckMonster(boardPoint());
  EXPECT_EQ(director()->getPetAttackNum(), 1);
  app.advance(1.9);
  EXPECT_EQ(director()->getCurrentGuanKa(), 5);
  ASSERT_TRUE(monster());
  EXPECT_EQ(monster()->getMonsterType(), 5);
  EXPECT_EQ(monster()->getMonsterCurrentHp(), 14000);
  EXPECT_EQ(area()->getChainCount(), 4);
  EXPECT_EQ(monster()->getZOrder(), 0);
  EXPECT_EQ(director()->getTotalScore(), scoreBefore);

  // The pet leaves, the boss steps back to its place and nobody follows.
  app.advance(1.5);
  EXPECT_FALSE(area()->getPet());
  EXPECT_EQ(area()->getChainCount(), 0);
  EXPECT_EQ(monster()->getZOrder(), MonsterHomeUI::kBaseMonsterZ);
  EXPECT_EQ(monster()->getPosition(), MonsterHomeUI::getTheMonsterPosition());
  EXPECT_EQ(director()->getCurrentPet(), 0);
}

TEST_F(MonsterRound, PetBlowOnABossDealsTheRestToTheNextMonster) {
  // Skill 11 adds its value to the blow: 29000 + 1000 against the 22000 boss of stage 5.
  startRound({pet(2, 29000, 1, PETSKILL_EXTRA_DAMAGE, 1000)});
  for (int i = 0; i < 4; ++i) {
    director()->guankaUpgrad();
    area()->initCurrentMonster();
  }
  app.advance(1.2);
  ASSERT_EQ(monster()->getMonsterType(), 5);
  const int scoreBefore = director()->getTotalScore();
  director()->petAtteckMonster(boardPoint());
  app.advance(1.9);
  EXPECT_EQ(director()->getCurrentGuanKa(), 6);
  EXPECT_EQ(monster()->getMonsterCurrentHp(), 13200 - 8000);
  EXPECT_EQ(area()->getChainCount(), 1);
  EXPECT_EQ(director()->getTotalScore(), scoreBefore);
}

TEST_F(MonsterRound, KillsPayTheMintSkillsAndBossesTheirOwn) {
  // Skill 7: 3 mint a monster; skill 5: 4 more for a boss.
  startRound({pet(2, 30000, 1, PETSKILL_MONSTER_MINT, 3), pet(6, 12000, 2, PETSKILL_BOSS_MINT, 4)});
  fire(221);
  app.advance(1.2);
  EXPECT_EQ(director()->getCurrentBoHe(), 3);

  // 30000 fells stages 2, 3 and 4 (4400 + 6600 + 8800) and leaves the boss with 11800.
  director()->petAtteckMonster(boardPoint());
  app.advance(3.5);
  EXPECT_EQ(director()->getCurrentGuanKa(), 5);
  EXPECT_EQ(director()->getCurrentBoHe(), 3 + 3 * 3);

  // The second pet's 12000 fells the boss: 3 for the monster, 4 for the boss.
  director()->petAtteckMonster(boardPoint());
  app.advance(3.5);
  EXPECT_EQ(director()->getCurrentGuanKa(), 6);
  EXPECT_EQ(monster()->getMonsterCurrentHp(), 13200 - 200);
  EXPECT_EQ(director()->getCurrentBoHe(), 3 + 3 * 3 + 3 + 4);
}

TEST_F(MonsterRound, ScoreShareAndAttackMintPayOnlyForThePetOfThatType) {
  startRound({pet(3, 100, 1, PETSKILL_SCORE_SHARE, 10), pet(9, 100, 2, PETSKILL_ATTACK_MINT, 7), pet(5, 100, 3)});
  director()->addScore(12345, SCORE_CUBE);
  director()->petAtteckMonster(boardPoint());
  app.advance(6);
  // 10 x (12345 / 100).
  EXPECT_EQ(director()->getTotalScore(), 12345 + 1230);
  EXPECT_EQ(director()->getCurrentBoHe(), 0);

  director()->petAtteckMonster(boardPoint());
  app.advance(6);
  EXPECT_EQ(director()->getCurrentBoHe(), 7);
  EXPECT_EQ(director()->getTotalScore(), 12345 + 1230);

  // A pet of another type pays neither, though the round holds both skills.
  director()->petAtteckMonster(boardPoint());
  app.advance(6);
  EXPECT_EQ(director()->getCurrentBoHe(), 7);
  EXPECT_EQ(director()->getTotalScore(), 12345 + 1230);
}

TEST_F(MonsterRound, EveryThreeHundredClearedCubesAPetCubeDropsAndItsPetLeaps) {
  startRound({pet(1, 500, 1), pet(7, 200, 2)});
  layBlueFirstColumn();
  director()->addCubeClearNum(292);
  EXPECT_FALSE(director()->getIsCreateCubePet());
  clearFirstColumn();  // the 300th cleared cube
  // The emptied column gets the pet cube, which falls straight to the bottom row and attacks.
  ASSERT_TRUE(app.advanceUntil([&] { return petCubesOnBoard() == 1; }, 1));
  EXPECT_FALSE(area()->getIsCouldCount());
  ASSERT_TRUE(app.advanceUntil([&] { return director()->getPetAttackNum() == 1; }, 1));
  EXPECT_EQ(petCubesOnBoard(), 0);

  // Cubes cleared while the first pet is away do not count towards the next pet cube.
  app.advance(0.5);
  layBlueFirstColumn();
  clearFirstColumn();
  EXPECT_EQ(director()->getPetCubeProgress() % 300, 0);
  app.advance(2.5);
  // The pet's blow and the sixteen bullets of both columns.
  EXPECT_EQ(monster()->getMonsterCurrentHp(), 2200 - 500 - 16 * 10);

  // The second pet comes in and counting starts again from nothing.
  ASSERT_TRUE(app.advanceUntil([&] { return area()->getPet() && area()->getPet()->getPetType() == 7; }, 2));
  EXPECT_TRUE(area()->getIsCouldCount());
  app.advance(1.0);
  layBlueFirstColumn();
  clearFirstColumn();
  EXPECT_EQ(director()->getPetCubeProgress(), 8);
  EXPECT_FALSE(director()->getIsCreateCubePet());

  // The last pet's cube: after it no pet is left and counting stays off.
  app.advance(0.5);
  director()->addCubeClearNum(284);
  layBlueFirstColumn();
  clearFirstColumn();
  ASSERT_TRUE(app.advanceUntil([&] { return director()->getPetAttackNum() == 2; }, 1));
  app.advance(3.0);
  EXPECT_FALSE(area()->getPet());
  EXPECT_EQ(director()->getCurrentPet(), 1);
  EXPECT_FALSE(area()->getIsCouldCount());
  director()->addCubeClearNum(300);
  EXPECT_FALSE(director()->getIsCreateCubePet());
}

TEST_F(MonsterRound, WithoutPetsNoPetCubeEverDrops) {
  startRound();
  EXPECT_FALSE(area()->getPet());
  layBlueFirstColumn();
  director()->addCubeClearNum(292);
  clearFirstColumn();
  EXPECT_FALSE(director()->getIsCreateCubePet());
  app.advance(1.0);
  EXPECT_EQ(petCubesOnBoard(), 0);
  EXPECT_EQ(director()->getPetAttackNum(), 0);
}

TEST_F(MonsterRound, NothingOfTheFightMovesWhileTheRoundIsInTheBackground) {
  startRound({pet(2, 1000, 1)});
  for (int i = 0; i < 5; ++i) {
    auto bullet = BulletBase::createBullet(boardPoint());
    GameUI::sharedManager()->addChild(bullet, 2);
    bullet->shootAction();
  }
  director()->petAtteckMonster(boardPoint());
  app.advance(0.5);
  app.enterBackground();
  ASSERT_EQ(director()->getGameState(), ROUND_PAUSED);
  app.advance(5);
  app.enterForeground();
  app.advance(1);
  EXPECT_EQ(monster()->getMonsterCurrentHp(), 2200);
  ASSERT_TRUE(area()->getPet());

  // Continued from the pause box: the bullets land, then the pet's blow.
  director()->resureGame();
  app.advance(1.1);
  EXPECT_EQ(monster()->getMonsterCurrentHp(), 2200 - 5 * 10);
  app.advance(0.5);
  EXPECT_EQ(monster()->getMonsterCurrentHp(), 2200 - 5 * 10 - 1000);
}

TEST_F(MonsterRound, HealNeverPassesTheMaximum) {
  startRound();
  fire(50);
  ASSERT_EQ(monster()->getMonsterCurrentHp(), 1700);
  monster()->addHP(300);
  EXPECT_EQ(monster()->getMonsterCurrentHp(), 2000);
  monster()->addHP(20000);
  EXPECT_EQ(monster()->getMonsterCurrentHp(), 2200);
}

}  // namespace

// A pet with the start-special skill brings its special cubes at the ready phase: they drop in
// from the spawn row of the first columns and land with the board.
TEST_F(MonsterRound, ThePetsStartSpecialCubesDropIntoTheFirstColumnsAtTheReadyPhase) {
  startRound({pet(2, 100, 1, PETSKILL_START_SPECIAL, 3.9f)});
  ASSERT_TRUE(app.advanceUntil([&] { return board()->getCubeArray().size() >= 56; }, 5));
  app.advance(2);
  std::vector<int> columns;
  for (const auto& cube : board()->getCubeArray())
    if (cube->getIsSpecialCube()) columns.push_back(cube->getLocateX());
  std::sort(columns.begin(), columns.end());
  // The skill's value counts truncated: three cubes, in columns 0, 1 and 2.
  EXPECT_EQ(columns, (std::vector<int>{0, 1, 2}));
}

// Every arrival shakes the board twice up and down by ten points and leaves it where it was.
TEST_F(MonsterRound, ANewMonsterShakesTheBoardTwiceWhenItLands) {
  startRound();
  app.advance(1);  // the first monster's own arrival is over
  eng::Node* main = board()->getMainNode();
  const eng::Vec2 rest = main->getPosition();
  // 221 bullets of 10 kill the stage-1 monster; the next one jumps in and lands.
  for (int i = 0; i < 221; ++i) {
    auto bullet = BulletBase::createBullet(boardPoint());
    GameUI::sharedManager()->addChild(bullet, 2);
    bullet->shootAction();
  }
  float low = rest.y, high = rest.y;
  int dips = 0;
  bool down = false;
  for (int f = 0; f < 150; ++f) {
    app.frame();
    const eng::Vec2 p = main->getPosition();
    EXPECT_EQ(p.x, rest.x);
    low = std::min(low, p.y);
    high = std::max(high, p.y);
    if (p.y < rest.y - 5 && !down) ++dips;
    down = p.y < rest.y - 5;
  }
  ASSERT_EQ(director()->getCurrentGuanKa(), 2);
  EXPECT_NEAR(low, rest.y - 10, 0.01);
  EXPECT_NEAR(high, rest.y + 10, 0.01);
  EXPECT_EQ(dips, 2);
  EXPECT_EQ(main->getPosition(), rest);
}

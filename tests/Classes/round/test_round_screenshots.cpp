// A round drawn by the real SDL backend off-screen (dummy video driver, software renderer), played
// with mouse taps through the backend, and saved under screenshots/ in the build tree for a person
// to look at: the ready banner, play, a boss's laser, a frenzy with a special cube's beams, a
// pet's leap and time up with the last ten seconds' warning. The checks here hold what the pictures must show: the
// monster above the board, the strip's numbers inside the strip and clear of each other, the banners on top.
#ifdef QUILLET_HAVE_SDL
#include <gtest/gtest.h>

#include <string>

#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "RoundScreenshotTestSupport.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/LabelAtlas.h"
#include "eng/Sprite.h"
#include "round/AnimotePack.h"
#include "round/CubeBase.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/MonsterBase.h"
#include "round/MonsterHomeUI.h"
#include "round/PetBase.h"
#include "round/StataBox.h"

namespace {

class RoundOnScreen : public RoundScreenshotTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(launchOffScreen("round"));
    UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {11, "3"}}));
  }
};

TEST_F(RoundOnScreen, ReadyPlayFrenzyBossPetAndTimeUp) {
  advance(4.5);
  SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_LOADING);
  ASSERT_TRUE(advanceUntil([] { return gd()->getGameState() == ROUND_READY && gd()->getReadyTime() >= 1400; }, 3));
  ASSERT_NE(ui()->getChildByTag(GameUI::kTagReady), nullptr);
  shot("round_ready.png");

  // The layout the pictures rely on: the monster stands above the board, the strip's numbers
  // inside the strip and apart.
  eng::Rect boardFrame = board()->getChildByTag(CubeMatrixUI::kTagFrame)->worldBoundingBox();
  MonsterBase* monster = ui()->getMonsterUI()->getMonster();
  ASSERT_NE(monster, nullptr);
  EXPECT_GT(monster->getPicture()->worldBoundingBox().minY(), boardFrame.maxY());
  StataBox* box = ui()->getStateBox();
  eng::Rect strip = box->getStrip()->worldBoundingBox();
  EXPECT_GT(box->getTimeBar()->worldBoundingBox().minY(), boardFrame.maxY());

  // Play: a valid group tapped, its bullets on the way and the combo number up.
  ASSERT_TRUE(advanceUntil([] { return gd()->getGameState() == ROUND_PLAYING; }, 2));
  ASSERT_TRUE(advanceUntil([this] { return boardSettled(); }, 3));
  layOut({"BGPRYBG", "GPRYBGP", "RYBGPRY", "PRYBGPR", "GPRYBGP", "YBGPRYB", "BBBRGGY", "PRYBGPR"});
  frame();
  tapCell(0, 1);
  advance(0.25);
  EXPECT_EQ(gd()->getCurrentComoNum(), 1);
  EXPECT_GT(gd()->getTotalScore(), 0);
  eng::Rect score = box->getScoreLabel()->worldBoundingBox();
  eng::Rect mint = box->getBoHeLabel()->worldBoundingBox();
  EXPECT_TRUE(strip.containsPoint({score.minX(), score.midY()}) && strip.containsPoint({score.maxX(), score.midY()}));
  EXPECT_LT(score.maxX(), mint.minX());
  shot("round_play.png");

  // A boss: stage 5 comes in, and a tap on a lone cube makes it fire its laser at the board.
  for (int i = 0; i < 4; ++i) gd()->guankaUpgrad();
  ui()->getMonsterUI()->initCurrentMonster();
  advance(2.5);
  ASSERT_TRUE(ui()->getMonsterUI()->getMonster()->isBoss());
  ASSERT_TRUE(advanceUntil([this] { return boardSettled(); }, 3));
  layOut({"PPPPPPP", "GGGGGGG", "BBBBBBB", "YYYYYYY", "RRRBRRR", "PPPPPPP", "GGGGGGG", "BBBBBBB"});
  board()->setIsCouldShoot();
  frame();
  tapCell(3, 3);
  ASSERT_TRUE(advanceUntil([] { return hasPicture(ui(), "jiguang1.png"); }, 1));
  advance(0.15);
  shot("round_boss_laser.png");

  // Frenzy: eight quick clears of the bottom stripe, then a special cube's beams.
  advance(1.0);
  ASSERT_TRUE(advanceUntil([this] { return boardSettled(); }, 3));
  layOut({"PPPPPPP", "GGGGGGG", "BBBBBBB", "YYYYYYY", "RRRRRRR", "PPPPPPP", "GGGGGGG", "BBBBBBB"});
  frame();
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(advanceUntil([this] { return boardSettled(); }, 0.8)) << i;
    tapCell(3, 0);
  }
  ASSERT_TRUE(gd()->getIsCrazyIng());
  ASSERT_NE(ui()->getChildByTag(AnimotePack::kTagFlameLeft), nullptr);
  ASSERT_TRUE(advanceUntil([this] { return boardSettled(); }, 2));
  CubeBase* special = nullptr;
  for (const auto& c : board()->getCubeArray())
    if (c->getIsNormalCube() && c->getLocateX() == 3 && c->getLocateY() == 3) special = c.get();
  ASSERT_NE(special, nullptr);
  special->changeToCubeSpecial();
  advance(1.05);  // its flicker
  tapCube(special);
  advance(0.05);
  EXPECT_TRUE(hasPicture(ui(), "z_jiguang", true));
  shot("round_frenzy_beams.png");

  // A pet waits at the top left; its pet cube landed, so it leaps at the monster.
  advance(1.5);
  PETDATA pet;
  pet.petId = 1;
  pet.attack = 3000;
  gd()->setPetVec({pet});
  gd()->setCurrentPet(0);
  ui()->getMonsterUI()->initCurrentPet();
  advance(1.2);
  ASSERT_NE(ui()->getMonsterUI()->getPet(), nullptr);
  gd()->petAtteckMonster(board()->getCubePositonByLocate(2, 0));
  // It waits 1.5 s, leaps in 0.3 s and strikes: caught at the monster with its attack flash.
  advance(2.0);
  shot("round_pet_leap.png");

  // The last ten seconds: the edges and the bar blink; then time is up and its banner holds the
  // middle of the screen.
  gd()->addCurrentCutTime(10100 - gd()->getCurrentCutTime());
  ASSERT_TRUE(advanceUntil([] { return gd()->getCurrentCutTime() < 10000; }, 1));
  EXPECT_TRUE(hasPicture(ui(), "GameFont/z_shijianbuzuheng1.png"));
  ASSERT_TRUE(advanceUntil([] { return ui()->getChildByTag(GameUI::kTagTimeUp) != nullptr; }, 12));
  advance(1.3);
  EXPECT_EQ(box->getTimeLabel()->getString(), "0");
  shot("round_time_up.png");
}

}  // namespace
#endif

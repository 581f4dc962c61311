// The stage map drawn by the real SDL backend off-screen and saved under screenshots/ in the build
// tree for a person to look at: the end of a round on stage 4 and on stage 12, and the map opened
// from the main menu on the player's best stage. The checks hold what the pictures must show: the
// last beaten stage on screen, the bases inside the screen's width, the way back reachable.
#ifdef QUILLET_HAVE_SDL
#include <gtest/gtest.h>

#include <string>

#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "ScreenshotTestSupport.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/Label.h"
#include "eng/Menu.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/MonsterAccount.h"
#include "round/MonsterBottom.h"
#include "round/MonsterMap.h"
#include "ui/BaseClipping.h"

namespace {

class MapOnScreen : public ScreenshotTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(launchOffScreen("map"));
    UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {11, "3"}, {15, "9"}}));
    advance(4.5);
  }
  // The end of a round on `stage`: the round screen opens the map at the round's stage, and its
  // show plays out.
  MonsterMap* roundMap(int stage) {
    if (SceneManager::sharedManager()->getCurrentScene() != SCENE_GAME) {
      SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_LOADING);
      advance(0.2);
    }
    GameDirector* gd = GameDirector::sharedManager();
    while (gd->getCurrentGuanKa() < stage) gd->guankaUpgrad();
    GameUI::sharedManager()->showMap();
    auto* map = dynamic_cast<MonsterMap*>(GameUI::sharedManager()->getChildByTag(GameUI::kTagMap));
    EXPECT_NE(map, nullptr);
    if (map) {
      EXPECT_EQ(map->getReachedStage(), stage);
    }
    advance(0.2 * stage + 1.5);
    return map;
  }
  // Every base's picture and name inside the screen's width.
  static void expectInsideTheWidth(MonsterMap* map) {
    for (int s = 1; s <= MonsterMap::kStages; ++s) {
      eng::Rect r = map->getBase(s)->worldBoundingBox();
      EXPECT_GE(r.minX(), 0) << s;
      EXPECT_LE(r.maxX(), 720) << s;
      if (eng::Label* name = map->getBase(s)->getNameLabel()) {
        EXPECT_LE(name->worldBoundingBox().maxX(), 720) << s;
      }
    }
  }
  static bool onScreen(const eng::Node* n) {
    eng::Rect r = n->worldBoundingBox();
    return r.minY() >= 0 && r.maxY() <= 1280 && r.minX() >= 0 && r.maxX() <= 720;
  }
};

TEST_F(MapOnScreen, TheEndOfARoundOnStageFourAndOnStageTwelve) {
  MonsterMap* map = roundMap(4);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(onScreen(map->getBase(3)));
  EXPECT_TRUE(onScreen(map->getBase(4)));
  expectInsideTheWidth(map);
  shot("map_round_stage4.png");
  map = roundMap(12);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(onScreen(map->getBase(11)));
  EXPECT_TRUE(onScreen(map->getBase(12)->getMonster()));
  shot("map_round_stage12.png");
}

TEST_F(MapOnScreen, FromTheMainMenuOnTheBestStage) {
  SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
  advance(1.5);
  SceneManager::sharedManager()->showMap();
  advance(0.5);
  MonsterMap* map = nullptr;
  for (auto& c : eng::Director::getInstance()->getRunningScene()->getChildren())
    if (auto* m = dynamic_cast<MonsterMap*>(c.get())) map = m;
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getReachedStage(), 9);
  EXPECT_TRUE(onScreen(map->getBase(9)));
  ASSERT_NE(map->getBackMenu(), nullptr);
  EXPECT_TRUE(onScreen(map->getBackMenu()->getChildByTag(MonsterMap::kTagBackButton)) ||
              map->getBackMenu()->getChildByTag(MonsterMap::kTagBackButton)->worldBoundingBox().minX() > -5);
  shot("map_main_menu.png");
}

// The settlement's strip alone over the round screen, a round ended on stage 12 with the best
// stage 9: the rewards rising over the fallen figures, the boss marks, the one that hops.
TEST_F(MapOnScreen, TheStageStripOfARoundOnStageTwelve) {
  SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_LOADING);
  advance(0.2);
  GameDirector* gd = GameDirector::sharedManager();
  while (gd->getCurrentGuanKa() < 12) gd->guankaUpgrad();
  auto strip = BaseClipping::create();
  strip->setPosition(360, 640);
  eng::Director::getInstance()->getRunningScene()->addChild(strip, 100);
  strip->clippingAction(12);
  advance(2.6);
  const eng::Rect backing = strip->getBacking()->worldBoundingBox();
  // The figure the round ended on stands whole inside the backing, the two before it beside it.
  const eng::Rect last = strip->getFigure(12)->worldBoundingBox();
  EXPECT_TRUE(backing.containsPoint(last.origin) && backing.containsPoint({last.maxX(), last.maxY()}));
  for (int s = 10; s <= 11; ++s) {
    const eng::Rect f = strip->getFigure(s)->worldBoundingBox();
    EXPECT_TRUE(backing.containsPoint({f.midX(), f.midY()})) << s;
  }
  shot("strip_round_stage12.png");
}

}  // namespace
#endif

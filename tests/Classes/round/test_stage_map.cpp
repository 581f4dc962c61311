// The stage map as the player meets it: at the end of a round, where the monsters beaten topple
// one after another and the map scrolls to the last of them, and from the main menu, where it
// opens on the best stage, follows the finger within its limits and goes back the way it came.
#include <gtest/gtest.h>

#include <string>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "data/UserManager.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/TextureCache.h"
#include "headless/HeadlessBackend.h"
#include "lobby/MainBeginBoard.h"
#include "round/MonsterBase.h"
#include "round/MonsterBottom.h"
#include "round/MonsterMap.h"

namespace {

SceneManager* sm() { return SceneManager::sharedManager(); }

std::string monsterPicture(int s) { return "z_monster" + std::to_string(s) + ".png"; }
std::string silhouette(int s) { return "zy_monster" + std::to_string(s) + ".png"; }

// The map at the end of a round on `stage`, on the round's scene as the round screen adds it.
class MapAfterARound : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.advance(4.5);
    sm()->replaceWithScene(SCENE_GAME, SCENE_LOADING);
    app_.advance(0.15);
  }
  MonsterMap* open(int stage) {
    auto map = MonsterMap::create();
    app_.scene()->addChild(map, 100);
    map->setJieDian(stage);
    return map.get();
  }
  // Where the base of `stage` is on screen.
  static float screenY(MonsterMap* map, int stage) {
    return map->getContainer()->convertToWorldSpace(map->getBase(stage)->getPosition()).y;
  }
  AppHarness app_;
};

TEST_F(MapAfterARound, TheThirtyBasesStandOnTheRoadWithNumberMonsterOrSilhouette) {
  MonsterMap* map = open(1);
  EXPECT_EQ(map->getReachedStage(), 1);
  ASSERT_NE(map->getContainer(), nullptr);
  EXPECT_EQ(map->getChildByTag(MonsterMap::kTagContainer), map->getContainer());
  EXPECT_EQ(map->getBackMenu(), nullptr);  // no way back inside a round
  // The five pictures, 1.25 times their size, stacked upwards from the screen's centre.
  for (int n = 1; n <= 5; ++n) {
    auto* picture = map->getContainer()->getChildByTag<eng::Sprite>(n);
    ASSERT_NE(picture, nullptr) << n;
    EXPECT_EQ(picture->getPictureName(), MonsterMap::pictureName(n));
    EXPECT_FLOAT_EQ(picture->getScale(), 1.25f);
    EXPECT_EQ(picture->getPosition(), eng::Vec2(360, 640 + (5 - n) * 1280.0f)) << n;
  }
  const eng::Size w = map->getContainer()->getChildByTag(1)->getContentSize();
  for (int s = 1; s <= 30; ++s) {
    SCOPED_TRACE(s);
    MonsterBottom* base = map->getBase(s);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->getPictureName(), "h_pass_num.png");
    EXPECT_EQ(base->getNumber()->getString(), std::to_string(s));
    EXPECT_EQ(base->getNumber()->getCharMapFile(), "GameFont/sz_up.png");
    EXPECT_EQ(base->getWinMark(), nullptr);
    const bool boss = s % 5 == 0;
    EXPECT_FLOAT_EQ(base->getMonster()->getScale(), boss ? 1.0f : 0.6f);
    const eng::Size b = base->getContentSize();
    if (s == 1) {
      EXPECT_EQ(base->getMonster()->getPictureName(), monsterPicture(1));
      EXPECT_EQ(base->getMonster()->getPosition(), eng::Vec2(0.5f * b.width, 1.15f * b.height));
      ASSERT_NE(base->getNameLabel(), nullptr);
      EXPECT_EQ(base->getNameLabel()->getString(), U8(u8"老鼠"));
      ASSERT_NE(base->getShadow(), nullptr);
      EXPECT_EQ(base->getShadow()->getPictureName(), "z_shadow.png");
    } else {
      EXPECT_EQ(base->getMonster()->getPictureName(), silhouette(s));
      EXPECT_EQ(base->getMonster()->getPosition(), eng::Vec2(0.5f * b.width, (boss ? 1.35f : 1.2f) * b.height));
      EXPECT_EQ(base->getNameLabel(), nullptr);
      EXPECT_EQ(base->getShadow(), nullptr);
    }
  }
  // The table, scaled 1.25: stage 1 near the bottom of picture 5, stage 30 near the top of picture 1.
  EXPECT_EQ(MonsterMap::stageFraction(1), eng::Vec2(0.506f * 1.25f, 0.026f * 1.25f));
  EXPECT_EQ(map->basePosition(12), eng::Vec2(w.width * 0.625f * 1.25f, 5 * w.height * 0.42f * 1.25f));
  EXPECT_EQ(map->getBase(30)->getPosition(), eng::Vec2(w.width * 0.416f * 1.25f, 5 * w.height * 0.965f * 1.25f));
  // Nothing to show: no topple and no scroll.
  app_.advance(2);
  for (int s = 1; s <= 30; ++s) EXPECT_EQ(map->getBase(s)->getMonster()->getRotation(), 0) << s;
  EXPECT_EQ(map->getContainer()->getPosition(), eng::Vec2(0, 0));
}

TEST_F(MapAfterARound, ARoundEndedOnStageFourTopplesOneToThreeAndScrollsToThreeInEightTenths) {
  MonsterMap* map = open(4);
  for (int s = 1; s <= 30; ++s) {
    MonsterBottom* base = map->getBase(s);
    EXPECT_EQ(base->getWinMark() != nullptr, s < 4) << s;
    EXPECT_EQ(base->getMonster()->getPictureName(), s <= 4 ? monsterPicture(s) : silhouette(s)) << s;
  }
  EXPECT_EQ(map->getBase(3)->getNameLabel()->getString(), U8(u8"金鱼"));
  EXPECT_EQ(map->getBase(4)->getNameLabel()->getString(), U8(u8"蝴蝶"));
  const float start[3] = {map->getBase(1)->getMonster()->getPositionY(), map->getBase(2)->getMonster()->getPositionY(),
                          map->getBase(3)->getMonster()->getPositionY()};
  // 0.1 s apart: at 0.05 s only the first is falling.
  app_.advance(0.05);
  EXPECT_GT(map->getBase(1)->getMonster()->getRotation(), 0);
  EXPECT_EQ(map->getBase(2)->getMonster()->getRotation(), 0);
  app_.advance(0.1);
  EXPECT_GT(map->getBase(2)->getMonster()->getRotation(), 0);
  EXPECT_EQ(map->getBase(3)->getMonster()->getRotation(), 0);
  // The scroll is half way at 0.4 s and ends at 0.8 s with stage 3 at the screen's centre.
  app_.advance(0.25);
  const float target = 640 - map->getBase(3)->getPositionY();
  EXPECT_NEAR(map->getContainer()->getPositionY(), target / 2, 6);
  app_.advance(0.4);
  EXPECT_NEAR(map->getContainer()->getPositionY(), target, 0.01f);
  EXPECT_NEAR(screenY(map, 3), 640, 0.01f);
  // Each fall takes a second: a quarter turn, ending a tenth of its height lower.
  app_.advance(0.5);
  for (int s = 1; s <= 3; ++s) {
    eng::Sprite* m = map->getBase(s)->getMonster();
    EXPECT_FLOAT_EQ(m->getRotation(), 90) << s;
    EXPECT_NEAR(m->getPositionY(), start[s - 1] - 0.1f * m->getContentSize().height * 0.6f, 0.01f) << s;
  }
  EXPECT_EQ(map->getBase(4)->getMonster()->getRotation(), 0);
}

TEST_F(MapAfterARound, TheShowRunsForTheStageModuloThirtyAboveTheLastBoss) {
  struct Case {
    int stage, shown;
  };
  for (Case c : {Case{35, 5}, Case{30, 30}, Case{31, 1}, Case{60, 0}, Case{3, 3}}) {
    SCOPED_TRACE(c.stage);
    EXPECT_EQ(MonsterMap::showStage(c.stage), c.shown);
    MonsterMap* map = open(c.stage);
    // Every stage below the round's own stage was beaten, whatever the show.
    for (int s = 1; s <= 30; ++s) EXPECT_EQ(map->getBase(s)->getWinMark() != nullptr, s < c.stage) << s;
    app_.advance(0.2 * c.shown + 0.1 * c.shown + 1.1);
    for (int s = 1; s <= 30; ++s)
      EXPECT_FLOAT_EQ(map->getBase(s)->getMonster()->getRotation(), s < c.shown ? 90 : 0) << s;
    if (c.shown >= 4) {
      // The last boss is shown 130 below its base.
      const float below = c.shown == 30 ? 130 : 0;
      EXPECT_NEAR(screenY(map, c.shown - 1), 640 + below, 0.01f);
    } else {
      EXPECT_EQ(map->getContainer()->getPositionY(), 0);
    }
    map->removeFromParent();
  }
}

TEST_F(MapAfterARound, TheMapTakesNoTouchesInARound) {
  MonsterMap* map = open(6);
  EXPECT_FALSE(map->isTouchEnabled());
  app_.advance(2);
  const float y = map->getContainer()->getPositionY();
  app_.backend().queue(eng::ScriptedInput::touch(eng::ScriptedInput::Began, 1, {360, 600}));
  app_.backend().queue(eng::ScriptedInput::touch(eng::ScriptedInput::Moved, 1, {360, 300}));
  app_.backend().queue(eng::ScriptedInput::touch(eng::ScriptedInput::Ended, 1, {360, 300}));
  app_.advance(0.1);
  EXPECT_EQ(map->getContainer()->getPositionY(), y);
}

// The map opened from the main menu through the scene manager, on the player's best stage.
class MapFromTheMainMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    // The main board stands in as a probe: it records the shielding it is given.
    registerProbe(SCREEN_MAINBOARD);
    gotoMainMenu(app_);
    UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {15, best()}}));
  }
  virtual std::string best() const { return "9"; }
  MonsterMap* openMap() {
    sm()->showMap();
    app_.frame();
    MonsterMap* found = nullptr;
    for (auto& c : app_.scene()->getChildren())
      if (auto* m = dynamic_cast<MonsterMap*>(c.get())) found = m;
    return found;
  }
  ProbeLayer* board() { return probeAt(app_, {1, 2}); }
  void drag(eng::Vec2 from, eng::Vec2 to) {
    app_.backend().queue(eng::ScriptedInput::touch(eng::ScriptedInput::Began, 1, from));
    app_.frame();
    app_.backend().queue(eng::ScriptedInput::touch(eng::ScriptedInput::Moved, 1, to));
    app_.frame();
    app_.backend().queue(eng::ScriptedInput::touch(eng::ScriptedInput::Ended, 1, to));
    app_.frame();
  }
  AppHarness app_;
};

TEST_F(MapFromTheMainMenu, OpensOnTheBestStageWithTheWayBackAndShieldsTheMainLayer) {
  ASSERT_NE(board(), nullptr);
  MonsterMap* map = openMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getZOrder(), 906);
  EXPECT_EQ(map->getReachedStage(), 9);
  EXPECT_FALSE(board()->enabled());
  EXPECT_TRUE(map->isTouchEnabled());
  // The best stage stands at the screen's centre; stage 9 is where the player got to.
  EXPECT_NEAR(map->getContainer()->convertToWorldSpace(map->getBase(9)->getPosition()).y, 640, 0.01f);
  EXPECT_NE(map->getBase(9)->getNameLabel(), nullptr);
  EXPECT_EQ(map->getBase(9)->getWinMark(), nullptr);
  EXPECT_NE(map->getBase(8)->getWinMark(), nullptr);
  EXPECT_EQ(map->getBase(10)->getMonster()->getPictureName(), silhouette(10));
  // No show outside a round.
  app_.advance(1.5);
  EXPECT_EQ(map->getBase(1)->getMonster()->getRotation(), 0);
  eng::Menu* menu = map->getBackMenu();
  ASSERT_NE(menu, nullptr);
  auto* back = menu->getChildByTag(MonsterMap::kTagBackButton);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getPosition(), eng::Vec2(72, 64));
}

TEST_F(MapFromTheMainMenu, DragsFollowTheFingerWithinTheirLimits) {
  MonsterMap* map = openMap();
  ASSERT_NE(map, nullptr);
  eng::Node* c = map->getContainer();
  c->setPositionY(-1000);
  drag({360, 700}, {360, 400});
  EXPECT_FLOAT_EQ(c->getPositionY(), -1300);
  drag({360, 400}, {360, 650});
  EXPECT_FLOAT_EQ(c->getPositionY(), -1050);
  // Past the top of the road: back to −5110; past the bottom: back to −10.
  c->setPositionY(-5000);
  drag({360, 900}, {360, 700});
  EXPECT_FLOAT_EQ(c->getPositionY(), -5110);
  c->setPositionY(-5120);
  drag({360, 700}, {360, 700.5f});
  EXPECT_FLOAT_EQ(c->getPositionY(), -5119.5f);
  c->setPositionY(-100);
  drag({360, 500}, {360, 650});
  EXPECT_FLOAT_EQ(c->getPositionY(), -10);
  drag({360, 500}, {360, 505});
  EXPECT_FLOAT_EQ(c->getPositionY(), -5);
  // Blocked (another screen over it), the map and its way back take nothing.
  map->setBlock(false);
  EXPECT_FALSE(map->getBackMenu()->isEnabled());
  drag({360, 500}, {360, 200});
  EXPECT_FLOAT_EQ(c->getPositionY(), -5);
  map->setTouchIsEnable();
  EXPECT_TRUE(map->getBackMenu()->isEnabled());
  drag({360, 500}, {360, 400});
  EXPECT_FLOAT_EQ(c->getPositionY(), -105);
}

TEST_F(MapFromTheMainMenu, BackPlaysItsSoundLeavesAndGivesTheMainLayerItsTouchesBack) {
  MonsterMap* map = openMap();
  ASSERT_NE(map, nullptr);
  std::weak_ptr<eng::Node> alive = map->sharedFromThis();
  ASSERT_FALSE(board()->enabled());
  auto* textures = eng::TextureCache::getInstance();
  ASSERT_NE(textures->textureForKey("Background/z_map3.png"), nullptr);
  ASSERT_TRUE(app_.tap(map->getBackMenu()->getChildByTag(MonsterMap::kTagBackButton)));
  app_.frame();
  EXPECT_TRUE(alive.expired());
  auto played = app_.audio("playEffect");
  EXPECT_EQ(std::count(played.begin(), played.end(), MusicManager::effectFile(32)), 1);
  // The map unshields with the text "1".
  ASSERT_FALSE(app_.posts().empty());
  bool posted = false;
  for (auto& p : app_.posts())
    if (p.name == "mainLayerShielded" && p.payload.hasText()) posted = p.payload.asText() == "1";
  EXPECT_TRUE(posted);
  EXPECT_TRUE(board()->enabled());
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(textures->textureForKey(MonsterMap::pictureName(n)), nullptr) << n;
}

// A new player's best stage is the first: the view stays at the bottom of the road.
class MapOfANewPlayer : public MapFromTheMainMenu {
  std::string best() const override { return "1"; }
};

TEST_F(MapOfANewPlayer, ShowsTheFirstMonsterAtTheBottomOfTheRoad) {
  MonsterMap* map = openMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getContainer()->getPositionY(), 0);
  EXPECT_EQ(map->getBase(1)->getMonster()->getPictureName(), monsterPicture(1));
  EXPECT_EQ(map->getBase(2)->getMonster()->getPictureName(), silhouette(2));
}

// The best stage is the last boss: the view stops at the top of the road, within the drag's range.
class MapOfAChampion : public MapFromTheMainMenu {
  std::string best() const override { return "30"; }
};

TEST_F(MapOfAChampion, ShowsTheTopOfTheRoad) {
  MonsterMap* map = openMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getContainer()->getPositionY(), MonsterMap::kLowest);
  EXPECT_NE(map->getBase(29)->getWinMark(), nullptr);
  EXPECT_EQ(map->getBase(30)->getMonster()->getPictureName(), monsterPicture(30));
  const float y = map->getContainer()->convertToWorldSpace(map->getBase(30)->getPosition()).y;
  EXPECT_GT(y, 0);
  EXPECT_LT(y, 1280);
}

// The player's own way: the main board's map button opens the map, its Back gives the board back.
TEST(MapFromTheMainBoard, TheMapButtonOpensItAndBackGivesTheBoardItsButtonsBack) {
  AppHarness app;
  gotoMainMenu(app);
  // The weekly login box that opens by itself is not what this case is about.
  UserManager::shareManager()->setSignInPending(false);
  app.advance(1.5);
  auto* side = dynamic_cast<eng::Menu*>(app.find({1, 2, MainBeginBoard::kTagSideMenu}));
  ASSERT_NE(side, nullptr);
  ASSERT_TRUE(side->isEnabled());
  ASSERT_TRUE(app.tap(side->getChildByTag(MainBeginBoard::kTagMap)));
  MonsterMap* map = nullptr;
  for (auto& c : app.scene()->getChildren())
    if (auto* m = dynamic_cast<MonsterMap*>(c.get())) map = m;
  ASSERT_NE(map, nullptr);
  EXPECT_FALSE(side->isEnabled());
  ASSERT_TRUE(app.tap(map->getBackMenu()->getChildByTag(MonsterMap::kTagBackButton)));
  EXPECT_TRUE(side->isEnabled());
  for (auto& c : app.scene()->getChildren()) EXPECT_EQ(dynamic_cast<MonsterMap*>(c.get()), nullptr);
}

}  // namespace

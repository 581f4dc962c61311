// The main menu's reactions to the notification bus: the boards' panels, the shielding flag passed
// down to the boards, the main board's visibility, and the registrations leaving with the scene.
#include <gtest/gtest.h>

#include "Base/MainMenuScene.h"
#include "Base/NotificationNames.h"
#include "FrameTestSupport.h"

namespace {

eng::NotificationCenter* nc() { return eng::NotificationCenter::getInstance(); }

// The main menu with stand-ins for its boards and panels.
struct MainMenu {
  // The harness is a member, so it is complete before the constructor body registers the probes
  // and changes the scene.
  AppHarness app;
  MainMenu() {
    for (SCREENID s : {SCREEN_MAINBOARD, SCREEN_GOODSMENU, SCREEN_READYBOARD, SCREEN_DAILYQUEST, SCREEN_WEEKLYBENEFITS,
                       SCREEN_ACHIEVEMENT})
      registerProbe(s);
    gotoMainMenu(app);
  }
  // Null when nothing on the running scene has tag 1 or when that node is of another class.
  MainMenuScene* menu() { return dynamic_cast<MainMenuScene*>(app.find({1})); }
  // Follows the tags from the scene to the menu (1) and on to the menu's child. It looks afresh on
  // each call, so after a panel is replaced it gives the new one, and null when the child is
  // absent.
  ProbeLayer* child(int tag) { return probeAt(app, {1, tag}); }
};

}  // namespace

TEST(MainMenuFrame, BoardsAndGoodsMenuInTheirPlaces) {
  MainMenu m;
  ASSERT_NE(m.menu(), nullptr);
  ProbeLayer* board = m.child(MainMenuScene::kTagMainBoard);
  ProbeLayer* goods = m.child(MainMenuScene::kTagGoodsMenu);
  ASSERT_NE(board, nullptr);
  ASSERT_NE(goods, nullptr);
  EXPECT_EQ(board->getZOrder(), 1);
  EXPECT_EQ(goods->getZOrder(), 4);
  eng::Vec2 o = m.app.director().getVisibleOrigin();
  eng::Size vis = m.app.director().getVisibleSize();
  EXPECT_FLOAT_EQ(goods->getPositionX(), 0);
  // Five percent of the visible height below the top edge: with an origin of 0 and a height of
  // 1280 that is 1280 - 64 = 1216.
  EXPECT_FLOAT_EQ(goods->getPositionY(), o.y + vis.height - vis.height * 0.05f);
}

TEST(MainMenuFrame, WithoutAnAnnouncementTheMainLayerIsUnshieldedOneSecondIn) {
  MainMenu m;  // the menu has been up for half a second
  // Nothing may have been posted yet, so the single post counted below must come from the second
  // half of the first second.
  EXPECT_EQ(countPosts(m.app, Notify::kMainLayerShielded, 1), 0u);
  m.app.advance(0.5);
  EXPECT_EQ(countPosts(m.app, Notify::kMainLayerShielded, 1), 1u);
  // A 1 when nothing was shielded leaves every board on.
  EXPECT_TRUE(m.child(MainMenuScene::kTagMainBoard)->enabled());
  EXPECT_TRUE(m.child(MainMenuScene::kTagGoodsMenu)->enabled());
}

TEST(MainMenuFrame, TheReadyBoardOpensOnceAndKeepsTheMainBoardOff) {
  MainMenu m;
  ProbeLayer* board = m.child(MainMenuScene::kTagMainBoard);
  // The probe does not exist until this post, so it can only be looked up afterwards.
  nc()->postNotification(Notify::kShowReadyBoard, "");
  ProbeLayer* ready = m.child(MainMenuScene::kTagReadyBoard);
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->getZOrder(), 3);
  EXPECT_EQ(ready->getPosition(), eng::Vec2(0, -1000));
  EXPECT_EQ(ready->prepared, 1);  // told to slide in
  EXPECT_FALSE(board->enabled());
  // The second post must find the open board: the same pointer comes back and the count of prepare
  // calls stays at 1, so it is neither rebuilt nor told to slide in again.
  nc()->postNotification(Notify::kShowReadyBoard, "");
  EXPECT_EQ(m.child(MainMenuScene::kTagReadyBoard), ready);
  EXPECT_EQ(ready->prepared, 1);

  // A shop over the ready board, then closed again.
  nc()->postNotification(Notify::kMainLayerShielded, 0);
  EXPECT_FALSE(ready->enabled());
  EXPECT_FALSE(board->enabled());
  EXPECT_FALSE(m.child(MainMenuScene::kTagGoodsMenu)->enabled());
  nc()->postNotification(Notify::kMainLayerShielded, 1);
  EXPECT_TRUE(ready->enabled());
  // A 1 does not switch everything on alike. While the ready board is a child of the menu, the
  // main board stays off.
  EXPECT_FALSE(board->enabled());
  EXPECT_TRUE(m.child(MainMenuScene::kTagGoodsMenu)->enabled());

  // The ready board hides the main board and brings it back.
  nc()->postNotification(Notify::kMainSceneSetVisual, 0);
  EXPECT_FALSE(board->isVisible());
  nc()->postNotification(Notify::kMainSceneSetVisual, 1);
  EXPECT_TRUE(board->isVisible());

  // Gone: a 1 gives the main board its touch back.
  m.menu()->removeChildByTag(MainMenuScene::kTagReadyBoard);
  nc()->postNotification(Notify::kMainLayerShielded, 1);
  EXPECT_TRUE(board->enabled());
}

TEST(MainMenuFrame, TaskAndBenefitPanelsSlideInUnderOneTag) {
  struct Case {
    const char* name;
    // The height at which the panel rests once its slide is over.
    float y;
  };
  for (Case c : {Case{Notify::kShowTask, 80}, Case{Notify::kShowBenefits, -30}}) {
    SCOPED_TRACE(c.name);
    // A new menu for each case, so the first panel cannot be mistaken for the second under their
    // common tag.
    MainMenu m;
    ProbeLayer* board = m.child(MainMenuScene::kTagMainBoard);
    // Counted before the panel opens, because the check below is on the difference that opening
    // makes, which must be none.
    size_t shieldsBefore = countPosts(m.app, Notify::kMainLayerShielded, 0);
    nc()->postNotification(c.name, "");
    ProbeLayer* panel = m.child(MainMenuScene::kTagTaskPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getZOrder(), 4);
    EXPECT_EQ(panel->getPosition(), eng::Vec2(0, -1000));
    // Blocked directly, not through the bus.
    EXPECT_FALSE(board->enabled());
    EXPECT_FALSE(m.child(MainMenuScene::kTagGoodsMenu)->enabled());
    EXPECT_EQ(countPosts(m.app, Notify::kMainLayerShielded, 0), shieldsBefore);
    // The slide lasts no longer than 0.2 seconds. Halfway, the task panel must be strictly between
    // -1000 and 80; after the second step it must be exactly at 80.
    m.app.advance(0.1);
    EXPECT_GT(panel->getPositionY(), -1000);
    EXPECT_LT(panel->getPositionY(), c.y);
    m.app.advance(0.1);
    EXPECT_EQ(panel->getPosition(), eng::Vec2(0, c.y));
  }
}

TEST(MainMenuFrame, TheBenefitsReplaceOpenDailyTasks) {
  MainMenu m;
  nc()->postNotification(Notify::kShowTask, "");
  nc()->postNotification(Notify::kShowBenefits, "");
  size_t panels = 0;
  // Counts the children by adding 0 or 1 for each. A lookup by tag would return a single node and
  // hide a second panel.
  for (auto& c : m.menu()->getChildren()) panels += c->getTag() == MainMenuScene::kTagTaskPanel;
  EXPECT_EQ(panels, 1u);
  m.app.advance(0.2);
  // The resting height tells which panel survived: -30 belongs to the benefits, 80 to the tasks.
  EXPECT_EQ(m.child(MainMenuScene::kTagTaskPanel)->getPosition(), eng::Vec2(0, -30));
}

TEST(MainMenuFrame, AchievementsOpenUnderTheirTagWithoutMoving) {
  MainMenu m;
  nc()->postNotification(Notify::kShowAchievement, "");
  ProbeLayer* panel = m.child(MainMenuScene::kTagAchievement);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getZOrder(), 4);
  // Longer than the 0.2 seconds the other panels need, so a slide would have shown by now.
  m.app.advance(0.3);
  EXPECT_EQ(panel->getPosition(), eng::Vec2(0, -1000));
  EXPECT_FALSE(m.child(MainMenuScene::kTagMainBoard)->enabled());
}

TEST(MainMenuFrame, PanelsWhoseClassIsNotInTheGameLeaveTheBoardsOn) {
  AppHarness app;
  registerProbe(SCREEN_MAINBOARD);
  // An empty factory makes a screen impossible to create, whatever the game has registered for it.
  for (SCREENID id : {SCREEN_DAILYQUEST, SCREEN_WEEKLYBENEFITS, SCREEN_ACHIEVEMENT})
    SceneManager::sharedManager()->setScreenFactory(id, {});
  gotoMainMenu(app);
  for (const char* name : {Notify::kShowTask, Notify::kShowAchievement, Notify::kShowPetHourse})
    nc()->postNotification(name, "");
  auto* board = probeAt(app, {1, MainMenuScene::kTagMainBoard});
  ASSERT_NE(board, nullptr);
  // If the boards were switched off before the panel is known to exist, the player would face a
  // dead menu with nothing to close.
  EXPECT_TRUE(board->enabled());
  // The path starts at tag 1, so these are children of the menu. The scene manager's shops use 10
  // and 11 too, but directly on the scene.
  for (int tag : {10, 11}) EXPECT_EQ(app.find({1, tag}), nullptr);
}

TEST(MainMenuFrame, LeavingTheMainMenuTakesItsRegistrationsAlong) {
  AppHarness app;
  gotoMainMenu(app);
  // Shows that the registration was there to begin with; otherwise the zeros below would prove
  // nothing.
  EXPECT_EQ(nc()->observerCount(Notify::kShowTask), 1u);
  SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
  // The replacement needs the director to run before the old scene and its registrations are gone.
  app.advance(0.1);
  for (const char* name : {Notify::kShowReadyBoard, Notify::kShowPetHourse, Notify::kShowTask, Notify::kShowBenefits,
                           Notify::kShowAchievement, Notify::kMainSceneSetVisual})
    EXPECT_EQ(nc()->observerCount(name), 0u) << name;
  // The round screen that came up listens for the shielding itself; the main menu no longer does.
  EXPECT_EQ(nc()->observerCount(Notify::kMainLayerShielded), 1u);
  // Nobody of the main menu listens: posting is harmless.
  nc()->postNotification(Notify::kShowTask, "");
  nc()->postNotification(Notify::kMainLayerShielded, 0);
}

TEST(MainMenuFrame, AStrayTextOnTheShieldingNameDoesNotLeaveTheBoardsDead) {
  MainMenu m;
  nc()->postNotification(Notify::kMainLayerShielded, 0);
  // The value is a text here, not the number 1. It must still lift the shielding set just before.
  nc()->postNotification(Notify::kMainLayerShielded, "1");
  EXPECT_TRUE(m.child(MainMenuScene::kTagMainBoard)->enabled());
}

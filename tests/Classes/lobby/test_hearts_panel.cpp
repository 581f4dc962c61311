// The hearts panel on the main menu: its slots and label for 3, 5 and 8 hearts, hearts coming and
// going while it is shown, the shine every 200th frame and the spending of a heart.
#include <gtest/gtest.h>

#include "Base/GameUtils.h"
#include "ReadyBoardTestSupport.h"

using namespace readytest;

namespace {

// Drives a LoveHeartMenu inside a running main menu. SetUp brings the app to that scene, show()
// then fixes the hearts, rounds and countdown, adds a panel and runs one frame. The cases change
// the player or spend a heart, step frames and read slots, label and posts back, since the redraws
// they look at come with a frame.
class HeartsPanel : public ::testing::Test {
 protected:
  void SetUp() override { gotoMainMenu(app); }
  // The scene keeps the panel alive once it is added, so the raw pointer stays valid after the
  // local owner goes, until the panel is removed. The countdown is fixed at 421 so that labels can
  // be compared exactly.
  LoveHeartMenu* show(int hearts, int rounds = 0) {
    player({.hearts = hearts, .rounds = rounds});
    gdm()->setLoveTime(421);
    auto panel = LoveHeartMenu::create();
    panel->setPosition(300, 900);
    app.scene()->addChild(panel, 50);
    app.frame();
    return panel.get();
  }
  static int pinkSlots(LoveHeartMenu* panel) {
    int n = 0;
    for (int j = 0; j < LoveHeartMenu::kSlots; ++j) n += panel->isSlotPink(j) ? 1 : 0;
    return n;
  }
  static bool plusShown(LoveHeartMenu* panel) { return panel->getChildByTag(LoveHeartMenu::kTagPlus)->isVisible(); }

  AppHarness app;
};

}  // namespace

// Up to five hearts fill slots from the left. Below five the label is the countdown; from five on
// it is the surplus, so 8 hearts give 5 pink slots and "3", and the plus appears.
TEST_F(HeartsPanel, SlotsLabelAndPlusFollowTheHeartCount) {
  struct Case {
    int hearts, pink;
    std::string label;
    bool plus;
  } cases[] = {
      {3, 3, getSecondsToTime(421), false}, {5, 5, "0", true}, {8, 5, "3", true}, {0, 0, getSecondsToTime(421), false}};
  for (const Case& c : cases) {
    LoveHeartMenu* panel = show(c.hearts);
    EXPECT_EQ(pinkSlots(panel), c.pink) << c.hearts;
    for (int j = 0; j < c.pink; ++j) EXPECT_TRUE(panel->isSlotPink(j)) << c.hearts << " slot " << j;
    EXPECT_EQ(panel->getLabel()->getString(), c.label) << c.hearts;
    EXPECT_EQ(plusShown(panel), c.plus) << c.hearts;
    panel->removeFromParent();
  }
}

// Two hearts plus two make four, so slots 2 and 3 turn pink while slot 4 stays as it was.
TEST_F(HeartsPanel, HeartsRisingWhileShownTurnTheirSlotsPinkOnTheNextFrame) {
  LoveHeartMenu* panel = show(2);
  EXPECT_FALSE(panel->isSlotPink(2));
  user()->addLoveHeartNums(2);
  app.frame();
  EXPECT_TRUE(panel->isSlotPink(2));
  EXPECT_TRUE(panel->isSlotPink(3));
  EXPECT_FALSE(panel->isSlotPink(4));
  EXPECT_EQ(panel->getShownCount(), 4);
  // The countdown keeps running below five.
  gdm()->setLoveTime(59);
  app.frame();
  EXPECT_EQ(panel->getLabel()->getString(), getSecondsToTime(59));
}

// Going from 5 to 4 replaces the old 421 with a full 600. The heart is taken when the flight
// starts, not when it lands.
TEST_F(HeartsPanel, SpendingTheFifthHeartStartsAFullCountdown) {
  LoveHeartMenu* panel = show(5);
  panel->playHeartLoveAnimation();
  EXPECT_EQ(user()->getUserOwnLoveHeartNums(), 4);
  EXPECT_EQ(gdm()->getLoveTime(), 600);
  ASSERT_NE(panel->getChildByTag(LoveHeartMenu::kTagFlyingHeart), nullptr);
  app.frame();
  EXPECT_FALSE(panel->isSlotPink(4));
  EXPECT_TRUE(panel->isSlotPink(3));
  EXPECT_FALSE(plusShown(panel));
  EXPECT_EQ(panel->getLabel()->getString(), getSecondsToTime(600));
}

// From 8 to 7 the player is still above five: 421 stays, and the label drops to 7 - 5 = 2.
TEST_F(HeartsPanel, SpendingAboveFiveLeavesTheCountdownAlone) {
  LoveHeartMenu* panel = show(8);
  panel->playHeartLoveAnimation();
  EXPECT_EQ(user()->getUserOwnLoveHeartNums(), 7);
  EXPECT_EQ(gdm()->getLoveTime(), 421);
  app.frame();
  EXPECT_EQ(panel->getLabel()->getString(), "2");
  EXPECT_EQ(pinkSlots(panel), 5);
}

TEST_F(HeartsPanel, TheFlightEndsInOneRequestWhenNoOfferIsDue) {
  LoveHeartMenu* panel = show(3, 0);
  director()->setTuiSongZiDan(true);
  director()->setTuiSongDouble(true);
  panel->playHeartLoveAnimation();
  const eng::Vec2 target = panel->flightTarget();
  // After 1.0 s the heart rests on its target but nothing is posted; the request goes out within
  // the next 0.4 s, when the heart is removed.
  app.advance(1.0);
  eng::Node* heart = panel->getChildByTag(LoveHeartMenu::kTagFlyingHeart);
  ASSERT_NE(heart, nullptr);
  EXPECT_NEAR(heart->getPositionX(), target.x, 1);
  EXPECT_NEAR(heart->getPositionY(), target.y, 1);
  EXPECT_EQ(countPosts(app, Notify::kSendSpendForGame, 0), 0u);
  app.advance(0.4);
  EXPECT_EQ(panel->getChildByTag(LoveHeartMenu::kTagFlyingHeart), nullptr);
  EXPECT_EQ(countPosts(app, Notify::kSendSpendForGame, 0), 1u);
  EXPECT_FALSE(director()->getIsTuiSongZiDan());
  EXPECT_FALSE(director()->getIsTuiSongTeShuCube());
  EXPECT_EQ(offerIn(app), nullptr);
  EXPECT_FALSE(app.audio("playEffect").empty());
}

TEST_F(HeartsPanel, ASlotShinesEvery200thFrame) {
  LoveHeartMenu* panel = show(3);
  const int start = panel->getFrameCounter();
  while (panel->getFrameCounter() % LoveHeartMenu::kShineEvery != LoveHeartMenu::kShineEvery - 1) app.frame();
  EXPECT_EQ(panel->getChildByTag(LoveHeartMenu::kTagShine), nullptr);
  // The loop stopped at a remainder of 199, so this single frame reaches the multiple of 200.
  app.frame();
  EXPECT_GT(panel->getFrameCounter(), start);
  ASSERT_NE(panel->getChildByTag(LoveHeartMenu::kTagShine), nullptr);
  EXPECT_EQ(panel->getShineIndex(), 1);
  EXPECT_EQ(panel->getChildByTag(LoveHeartMenu::kTagShine)->getPosition(), panel->getChildByTag(1)->getPosition());
  // Waits 0.1 s, six frames of 0.2 s, 0.2 s more, then it is gone.
  app.advance(1.6);
  EXPECT_EQ(panel->getChildByTag(LoveHeartMenu::kTagShine), nullptr);
  // The index wraps at the heart count.
  for (int i = 0; i < 2 * LoveHeartMenu::kShineEvery; ++i) app.frame();
  // With three hearts, two more shines take the index from 1 to 2 and then back to 0.
  EXPECT_EQ(panel->getShineIndex(), 0);
}

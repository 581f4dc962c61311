// The waiting indicator: its cover, the jumping monster of the best stage with its dots, the
// dotted text, and that nothing under it can be touched while it is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/GameUtils.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/Label.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "ui/STBButton.h"
#include "ui/WaitingProgress.h"

namespace {

// Walks the whole tree below n, n included, parents before their children, and adds to what out
// already holds.
void collectPictures(const eng::Node* n, std::vector<std::string>& out) {
  if (auto* s = dynamic_cast<const eng::Sprite*>(n)) out.push_back(s->getPictureName());
  for (auto& c : n->getChildren()) collectPictures(c.get(), out);
}

// True when any sprite at any depth uses the picture. The node must not be null, so the tests
// assert the indicator first wherever it may be missing.
bool shows(const eng::Node* n, const std::string& picture) {
  std::vector<std::string> all;
  collectPictures(n, all);
  return std::find(all.begin(), all.end(), picture) != all.end();
}

class Waiting : public ::testing::Test {
 protected:
  void SetUp() override {
    app.director().runWithScene(eng::Scene::create());
    app.frame();
  }
  // Looks among the running scene's direct children on each call, and gives null when there is no
  // indicator. A pointer from before a removal must not be kept.
  WaitingProgress* indicator() const { return dynamic_cast<WaitingProgress*>(app.find({TAG_WAITING})); }

  AppHarness app{AppHarness::Options{.launch = false}};
  // Declared after app on purpose: members are set up in order, so the manager is fetched only
  // once the engine is running.
  SceneManager* scenes = SceneManager::sharedManager();
};

// Thirty pictures, counted from 1. Index 31 gives 1 and 45 gives 15, while 60 gives 30 and not 0,
// which a plain remainder would return.
TEST(WaitingMonster, PictureNumberGoesRoundAfterTheLastBoss) {
  struct Case {
    int index, picture;
  };
  for (Case c : {Case{1, 1}, Case{29, 29}, Case{30, 30}, Case{31, 1}, Case{45, 15}, Case{59, 29}, Case{60, 30},
                 Case{61, 1}, Case{90, 30}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(WaitingProgress::monsterPicNumber(c.index), c.picture);
  }
}

// The stored index goes through the same wrapping, so 31 shows monster 1. A stored 0 also shows
// monster 1, so a picture number 0 is never asked for.
TEST_F(Waiting, BestLevelPictureIndexPicksTheMonster) {
  struct Case {
    int stored;
    const char* monster;
  };
  for (Case c : {Case{31, "z_monster1.png"}, Case{30, "z_monster30.png"}, Case{7, "z_monster7.png"},
                 Case{0, "z_monster1.png"}}) {
    SCOPED_TRACE(c.stored);
    UserManager::shareManager()->setBestLevelPicIndex(c.stored);
    scenes->addWaitingProgress(200, VisibleRect::center(), "");
    ASSERT_NE(indicator(), nullptr);
    EXPECT_TRUE(shows(indicator(), c.monster));
    EXPECT_TRUE(shows(indicator(), "load-1.png"));
    scenes->removeWaitingProgress();
    app.frame();
  }
}

// The cover is a child of the indicator and would move with it. The off-centre point (100, 900)
// shows that the shift is undone, which is why the rectangles are compared in world coordinates.
TEST_F(Waiting, CoverTakesTheVisibleAreaWhereverTheIndicatorStands) {
  for (eng::Vec2 at : {VisibleRect::center(), eng::Vec2(100, 900)}) {
    scenes->addWaitingProgress(150, at, "");
    auto* cover = dynamic_cast<eng::LayerColor*>(indicator()->getChildByTag(WaitingProgress::kCoverTag));
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getOpacity(), 150);
    EXPECT_EQ(cover->getColor(), eng::Color3B::BLACK);
    const eng::Rect shown = cover->worldBoundingBox();
    const eng::Rect vis = VisibleRect::getVisibleRect();
    EXPECT_NEAR(shown.minX(), vis.minX(), 1e-3);
    EXPECT_NEAR(shown.minY(), vis.minY(), 1e-3);
    EXPECT_NEAR(shown.maxX(), vis.maxX(), 1e-3);
    EXPECT_NEAR(shown.maxY(), vis.maxY(), 1e-3);
    scenes->removeWaitingProgress();
  }
  // Made directly, without the scene manager passing an opacity, the cover starts at 200.
  auto fresh = WaitingProgress::create();
  EXPECT_EQ(fresh->getChildByTag(WaitingProgress::kCoverTag)->getOpacity(), 200);
}

TEST_F(Waiting, MonsterJumpsThenRestsAndDotsCountOneTwoThree) {
  UserManager::shareManager()->setBestLevelPicIndex(3);
  scenes->addWaitingProgress(200, VisibleRect::center(), "");
  WaitingProgress* w = indicator();
  eng::Node* monster = nullptr;
  for (auto& c : w->getChildren())
    if (auto* s = dynamic_cast<eng::Sprite*>(c.get()); s && s->getPictureName() == "z_monster3.png") monster = s;
  ASSERT_NE(monster, nullptr);
  const eng::Vec2 rest = monster->getPosition();
  // Five percent of the visible height serves twice: as the monster's resting height and as the
  // measure of its jump.
  const float height = 0.05f * VisibleRect::getVisibleRect().size.height;
  EXPECT_FLOAT_EQ(rest.y, height);

  // Dots: none yet, then 1, 2, 3 every 0.2 s, then round again; two dot widths apart.
  eng::Node* dots = w->getDotNode();
  ASSERT_NE(dots, nullptr);
  EXPECT_EQ(dots->getChildrenCount(), 0u);
  float highest = rest.y;
  for (int step : {1, 2, 3, 1, 2}) {
    // Twelve frames of 1/60 s are the 0.2 s between dots. Five rounds make 60 frames, so the loop
    // ends exactly one second in, when both jumps are over.
    for (int i = 0; i < 12; ++i) {
      app.frame();
      highest = std::max(highest, monster->getPositionY());
    }
    ASSERT_EQ(dots->getChildrenCount(), static_cast<size_t>(step));
    for (size_t i = 0; i < dots->getChildrenCount(); ++i) {
      eng::Node* dot = dots->getChildren()[i].get();
      EXPECT_EQ(static_cast<eng::Sprite*>(dot)->getPictureName(), "load-2.png");
      // Measured from the first dot at 0, the next ones stand at two and four dot widths.
      EXPECT_FLOAT_EQ(dot->getPositionX(), i * 2 * dot->getContentSize().width);
    }
  }
  // One second in: up and down once (0.5 s), the reversed jump under way.
  EXPECT_GT(highest, rest.y + height * 0.9f);
  EXPECT_FLOAT_EQ(monster->getPositionY(), rest.y);
  // The 1 s rest after both jumps: from 1.0 s to 2.0 s it stands still.
  app.advance(0.05);
  // Read at 1.05 s and compared at 1.95 s, so both readings keep three frames away from the ends
  // of the rest.
  const eng::Vec2 resting = monster->getPosition();
  app.advance(0.9);
  EXPECT_EQ(monster->getPosition(), resting);
  EXPECT_FLOAT_EQ(resting.y, rest.y);
}

// A text that is not empty switches the indicator to this mode: the pictures are gone, and the dot
// node holds a single label in place of dot sprites.
TEST_F(Waiting, TextModeAddsOneToThreeDotsEveryThirdOfASecond) {
  scenes->addWaitingProgress(200, VisibleRect::center(), "正在连接");
  WaitingProgress* w = indicator();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(shows(w, "load-1.png"));
  eng::Node* holder = w->getDotNode();
  ASSERT_EQ(holder->getChildrenCount(), 1u);
  auto* label = dynamic_cast<eng::Label*>(holder->getChildren()[0].get());
  ASSERT_NE(label, nullptr);
  // The expected text takes the same conversion as the shown one. If it came out empty, the
  // comparisons below would check nothing but the dots.
  const std::string text = a2u("正在连接");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(label->getFontName(), reinterpret_cast<const char*>(u8"黑体"));
  EXPECT_EQ(label->getFontSize(), 35);
  EXPECT_EQ(label->getColor(), (eng::Color3B{51, 23, 0}));
  EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0, 0.5f));
  EXPECT_FLOAT_EQ(holder->getPositionX(), -0.20f * VisibleRect::getVisibleRect().size.width);

  // The first frame brings the first dot. Each advance of 0.3 s is 18 frames, so the label is read
  // after frames 1, 19, 37, 55 and 73, one dot further each time and back to one after three.
  app.frame();
  for (const char* dots : {".", "..", "...", ".", ".."}) {
    EXPECT_EQ(label->getString(), text + dots);
    app.advance(0.3);
  }
}

TEST_F(Waiting, TouchesBelowDoNothingWhileItIsShown) {
  int presses = 0;
  auto menu = eng::Menu::create();
  auto button =
      STBButton::create("h_sure_off.png", "h_sure_off.png", VisibleRect::center(), [&](STBButton*) { ++presses; });
  menu->addChild(button, 0, 1);
  // Z-order 50 puts the button above the ranking variant at 8, so drawing order alone would let
  // the button win the touch.
  app.scene()->addChild(menu, 50);
  app.tap(button.get());
  // Proves that the button reacts when nothing covers it; without this the unchanged counts below
  // would mean little.
  ASSERT_EQ(presses, 1);

  scenes->addWaitingProgress(200, VisibleRect::center(), "");
  app.frame();
  app.tap(button.get());
  // A point near the corner, far from the indicator itself, is covered as well.
  app.tapPoint({10, 10});
  EXPECT_EQ(presses, 1);
  // The ranking variant sits low (z-order 8) but still takes every touch first.
  scenes->removeWaitingProgress();
  scenes->addRankProgress(200, VisibleRect::center(), "");
  app.frame();
  ASSERT_NE(app.find({TAG_RANKWAITING}), nullptr);
  app.tap(button.get());
  EXPECT_EQ(presses, 1);

  scenes->removeRankProgress();
  app.frame();
  app.tap(button.get());
  // Removing the indicator gives the touches back, so the block lasts no longer than the
  // indicator.
  EXPECT_EQ(presses, 2);
}

}  // namespace

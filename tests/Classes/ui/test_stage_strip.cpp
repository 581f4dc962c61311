// The settlement's stage strip at the end of a round: the thirty figures side by side, the move to
// the stage the round ended on, how each figure fared with its kill reward, and the sideways drag
// that runs on and bounces at the strip's ends.
#include <gtest/gtest.h>

#include <string>

#include "AppHarness.h"
#include "Base/SceneManager.h"
#include "GameTestSupport.h"
#include "data/UserManager.h"
#include "eng/ClippingNode.h"
#include "eng/LabelAtlas.h"
#include "eng/Layer.h"
#include "eng/Sprite.h"
#include "headless/HeadlessBackend.h"
#include "round/GameDirector.h"
#include "round/MonsterAccount.h"
#include "ui/BaseClipping.h"

namespace {

// A layer under the strip that counts the touches it is given.
class Below : public eng::Layer {
 public:
  bool init() override {
    if (!eng::Layer::init()) return false;
    setTouchMode(true, true);
    setTouchEnabled(true);
    return true;
  }
  bool onTouchBegan(eng::Touch*) override {
    ++began;
    return true;
  }
  int began = 0;
};

class StageStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.advance(4.5);
    SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_LOADING);
    app_.advance(0.15);
  }
  // The strip of a round on `stage`, at the centre of the screen, with `best` the best stage.
  BaseClipping* strip(int stage, int best) {
    UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {15, std::to_string(best)}}));
    GameDirector* gd = GameDirector::sharedManager();
    while (gd->getCurrentGuanKa() < stage) gd->guankaUpgrad();
    auto s = BaseClipping::create();
    s->setPosition(360, 640);
    app_.scene()->addChild(s, 100);
    return s.get();
  }
  void finger(eng::ScriptedInput::Kind kind, eng::Vec2 at) {
    app_.backend().queue(eng::ScriptedInput::touch(kind, 1, at));
    app_.frame();
  }
  AppHarness app_;
};

TEST_F(StageStrip, ThirtyFiguresOneSlotApartBossesHigherClippedToTheBacking) {
  BaseClipping* s = strip(4, 1);
  EXPECT_EQ(s->getBacking()->getPictureName(), "n_changwuliebiao.png");
  EXPECT_EQ(s->getBacking()->worldBoundingBox().midX(), 360);
  auto* clip = dynamic_cast<eng::ClippingNode*>(s->getStrip()->getParent());
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->worldClippingRect(), s->getBacking()->worldBoundingBox());
  for (int i = 1; i <= 30; ++i) {
    SCOPED_TRACE(i);
    MonsterAccount* f = s->getFigure(i);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getStage(), i);
    const std::string n = std::to_string(i);
    EXPECT_EQ(f->getPictureName(), i <= 4 ? "z_monster" + n + ".png" : "zy_monster" + n + ".png");
    EXPECT_FLOAT_EQ(f->getScale(), i % 5 == 0 ? 0.8f : 0.6f);
    if (i > 1) {
      EXPECT_FLOAT_EQ(f->getPositionX() - s->getFigure(i - 1)->getPositionX(), 110.5f);
    }
    EXPECT_FLOAT_EQ(f->getPositionY() - s->getFigure(1)->getPositionY(), i % 5 == 0 ? 10 : 0);
  }
  EXPECT_FLOAT_EQ(s->getLeftBound(), s->getFigure(6)->getPositionX() - s->getFigure(29)->getPositionX());
  EXPECT_LT(s->getLeftBound(), 0);
}

TEST_F(StageStrip, ARoundOnStageFourMovesOneSlotAndShowsHowEachFigureFared) {
  BaseClipping* s = strip(4, 1);
  s->clippingAction(4);
  app_.advance(0.4);
  EXPECT_NEAR(s->getStrip()->getPositionX(), -110.5f / 2, 2.5f);
  app_.advance(0.45);
  EXPECT_FLOAT_EQ(s->getStrip()->getPositionX(), -1 * BaseClipping::kStepPerStage);
  // Beaten: 45°; the last one beaten: 80°; the one the round ended on hops; the rest stand.
  app_.advance(1);
  EXPECT_FLOAT_EQ(s->getFigure(1)->getRotation(), 45);
  EXPECT_FLOAT_EQ(s->getFigure(2)->getRotation(), 45);
  EXPECT_FLOAT_EQ(s->getFigure(3)->getRotation(), 80);
  EXPECT_EQ(s->getFigure(4)->getRotation(), 0);
  EXPECT_GT(s->getFigure(4)->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(s->getFigure(5)->getNumberOfRunningActions(), 0u);
  for (int i = 1; i <= 3; ++i) ASSERT_NE(s->getFigure(i)->getRewardLabel(), nullptr) << i;
  EXPECT_EQ(s->getFigure(4)->getRewardLabel(), nullptr);
  // The hop ends 25 s later where it began.
  const float y = s->getFigure(1)->getPositionY();
  app_.advance(25);
  EXPECT_FLOAT_EQ(s->getFigure(4)->getPositionY(), y);
  EXPECT_EQ(s->getFigure(4)->getNumberOfRunningActions(), 0u);
}

TEST_F(StageStrip, NoMoveUpToTheThirdStageAndThePerStageMoveAbove) {
  struct Case {
    int stage;
    float x;
  };
  // Above stage 26 the move would pass the left bound: the strip stops on it.
  const float leftBound = -23 * BaseClipping::kFigureSpacing;
  for (Case c : {Case{1, 0}, Case{3, 0}, Case{12, -9 * BaseClipping::kStepPerStage},
                 Case{26, -23 * BaseClipping::kStepPerStage}, Case{30, leftBound}, Case{35, leftBound}}) {
    SCOPED_TRACE(c.stage);
    BaseClipping* s = strip(c.stage, 1);
    s->clippingAction(c.stage);
    app_.advance(0.2 * c.stage + 0.1);
    EXPECT_NEAR(s->getStrip()->getPositionX(), c.x, 0.001f);
    EXPECT_GE(s->getStrip()->getPositionX(), s->getLeftBound());
    // The figure the round ended on stands in the third slot.
    if (c.stage > 3 && c.stage <= 26) {
      EXPECT_NEAR(s->getFigure(c.stage)->getPositionX() + s->getStrip()->getPositionX(),
                  s->getFigure(3)->getPositionX(), 0.01f);
    }
    s->removeFromParent();
  }
}

TEST_F(StageStrip, RewardsPerDecadeFiveTimesOnAndAboveTheBestStage) {
  struct Case {
    int stage, best, reward;
  };
  for (Case c : {Case{1, 30, 5000}, Case{10, 30, 5000}, Case{11, 30, 10000}, Case{20, 30, 10000}, Case{21, 30, 15000},
                 Case{30, 31, 15000}, Case{9, 9, 25000}, Case{10, 9, 25000}, Case{11, 9, 50000}, Case{30, 12, 75000},
                 Case{8, 9, 5000}})
    EXPECT_EQ(MonsterAccount::rewardFor(c.stage, c.best), c.reward) << c.stage << " best " << c.best;

  // On screen: a round on stage 12 with the best stage 3; the numbers rise and fade in 2 s.
  BaseClipping* s = strip(12, 3);
  s->clippingAction(12);
  app_.advance(0.15 * 2 + 0.02);
  ASSERT_NE(s->getFigure(2)->getRewardLabel(), nullptr);
  EXPECT_EQ(s->getFigure(2)->getRewardLabel()->getString(), "5000");
  EXPECT_EQ(s->getFigure(2)->getRewardLabel()->getCharMapFile(), "GameFont/sz4.png");
  EXPECT_EQ(s->getFigure(3)->getRewardLabel(), nullptr);
  app_.advance(0.15 * 9 + 0.1);
  EXPECT_EQ(s->getFigure(3)->getRewardLabel()->getString(), "25000");
  EXPECT_EQ(s->getFigure(11)->getRewardLabel()->getString(), "50000");
  app_.advance(2);
  eng::LabelAtlas* two = s->getFigure(2)->getRewardLabel();
  // Shown a tenth of the figure's height above it, risen by 0.7 of that height.
  const float h = s->getFigure(2)->getContentSize().height * 0.6f;
  EXPECT_NEAR(two->getPositionY() - s->getFigure(2)->getPositionY(), 0.5f * h + 0.1f * h + 0.7f * h, 0.01f);
  EXPECT_EQ(two->getOpacity(), 0);
  // Beaten bosses carry the marker, tilted, up and to the right of them; the hopping one too.
  for (int boss : {5, 10}) {
    eng::Sprite* mark = s->getFigure(boss)->getBossMark();
    ASSERT_NE(mark, nullptr) << boss;
    EXPECT_EQ(mark->getPictureName(), "boss.png");
    EXPECT_FLOAT_EQ(mark->getRotation(), -10);
  }
  EXPECT_EQ(s->getFigure(15)->getBossMark(), nullptr);
}

TEST_F(StageStrip, TheDragRunsOnAndBouncesAtItsEnds) {
  BaseClipping* s = strip(12, 1);
  auto below = eng::create<Below>();
  app_.scene()->addChild(below, 0);
  s->clippingAction(12);
  app_.advance(0.5);
  // A touch outside the backing is not the strip's.
  finger(eng::ScriptedInput::Began, {360, 900});
  finger(eng::ScriptedInput::Ended, {360, 900});
  EXPECT_EQ(below->began, 1);
  // A drag stops the running move; the strip follows with inertia and takes the touch.
  const float before = s->getStrip()->getPositionX();
  finger(eng::ScriptedInput::Began, {360, 640});
  finger(eng::ScriptedInput::Moved, {400, 640});
  EXPECT_EQ(below->began, 1);
  EXPECT_EQ(s->getStrip()->getNumberOfRunningActions(), 0u);
  finger(eng::ScriptedInput::Ended, {400, 640});
  app_.advance(3);
  EXPECT_GT(s->getStrip()->getPositionX(), before + 40);
  EXPECT_EQ(s->getVelocity(), 0);
  // Flung right past 351: it is put back there and runs back the other way.
  s->getStrip()->setPositionX(340);
  finger(eng::ScriptedInput::Began, {360, 640});
  finger(eng::ScriptedInput::Moved, {400, 640});
  finger(eng::ScriptedInput::Ended, {400, 640});
  app_.advance(1);
  EXPECT_LE(s->getStrip()->getPositionX(), BaseClipping::kRightBound);
  EXPECT_LT(s->getStrip()->getPositionX(), 340);
  app_.advance(4);
  EXPECT_EQ(s->getVelocity(), 0);
  EXPECT_FLOAT_EQ(s->getDamping(), 0.95f);
  // Flung left past the left bound: back on it and away from it.
  s->getStrip()->setPositionX(s->getLeftBound() + 5);
  finger(eng::ScriptedInput::Began, {360, 640});
  finger(eng::ScriptedInput::Moved, {300, 640});
  finger(eng::ScriptedInput::Ended, {300, 640});
  app_.advance(5);
  EXPECT_GE(s->getStrip()->getPositionX(), s->getLeftBound());
  EXPECT_GT(s->getStrip()->getPositionX(), s->getLeftBound() + 5);
}

}  // namespace

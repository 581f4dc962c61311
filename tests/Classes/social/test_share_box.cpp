// The share box over the main menu: it slides up, a target hands the choice to the Java part and
// closes it, a touch outside its backing closes it, and a touch on the backing itself keeps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Base/MusicManager.h"
#include "Base/VisibleRect.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "social/AchieveShareBox.h"

namespace {

class ShareBox : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<AppHarness>();
    gotoMainMenu(*app);
  }
  AchieveShareBox* open(int index, int value) {
    auto box = AchieveShareBox::create();
    box->setChooseId(index, value);
    app->scene()->addChild(box, 200, 77);
    return box.get();
  }
  eng::Node* target(AchieveShareBox* box, int tag) {
    return box->getChildByTag(AchieveShareBox::kTagBackground)
        ->getChildByTag(AchieveShareBox::kTagMenu)
        ->getChildByTag(tag);
  }
  size_t clicks() const {
    const auto names = app->audio("playEffect");
    return static_cast<size_t>(std::count(names.begin(), names.end(), MusicManager::effectFile(32)));
  }
  std::unique_ptr<AppHarness> app;
  JavaHostScope java;
};

TEST_F(ShareBox, ItSlidesUpAndEachTargetCallsTheJavaPartWithItsNumber) {
  struct Case {
    int index, value, tag;
    const char* call;
  };
  for (const Case& c :
       {Case{3, 0, AchieveShareBox::kTagQQWeibo, "Achieve 3,2"}, Case{9, 0, AchieveShareBox::kTagWeibo, "Achieve 9,3"},
        Case{10, 123456, AchieveShareBox::kTagWeixin, "finalAchieve 123456,4,10"}}) {
    SCOPED_TRACE(c.call);
    AchieveShareBox* box = open(c.index, c.value);
    eng::Node* back = box->getChildByTag(AchieveShareBox::kTagBackground);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(box->getChildByTag(AchieveShareBox::kTagDim), nullptr);
    const float place = VisibleRect::center().y - 0.2f * VisibleRect::getVisibleRect().size.height;
    EXPECT_FLOAT_EQ(back->getPositionY(), -1000);
    app->advance(0.25);
    EXPECT_FLOAT_EQ(back->getPositionY(), place);
    java.host->calls.clear();
    const size_t before = clicks();
    ASSERT_TRUE(app->tap(target(box, c.tag)));
    ASSERT_EQ(java.host->calls.size(), 1u);
    EXPECT_EQ(java.host->calls[0], c.call);
    EXPECT_EQ(clicks(), before + 1);
    app->frame();
    EXPECT_EQ(app->scene()->getChildByTag(77), nullptr);
  }
}

TEST_F(ShareBox, ATouchOutsideTheBackingClosesItAndNothingBelowReacts) {
  AchieveShareBox* box = open(10, 5);
  app->advance(0.25);
  // A touch on the backing (between the targets) keeps it open.
  eng::Rect back = box->getChildByTag(AchieveShareBox::kTagBackground)->worldBoundingBox();
  app->tapPoint({back.minX() + 10, back.midY()});
  app->frame();
  EXPECT_NE(app->scene()->getChildByTag(77), nullptr);
  const size_t before = clicks();
  // The main board's Start lies outside the backing: the box takes the touch and goes.
  app->tapPoint({VisibleRect::center().x, back.maxY() + 200});
  app->frame();
  EXPECT_EQ(app->scene()->getChildByTag(77), nullptr);
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_TRUE(java.host->calls.empty());
  for (const auto& p : app->posts()) EXPECT_NE(p.name, "showReadyBoard");
}

}  // namespace

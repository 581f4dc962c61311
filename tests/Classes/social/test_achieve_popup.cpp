// Achievement announcements on the virtual clock: what is queued, the pop-up's plate and its three
// seconds, one pop-up after the other, and the flags that keep an announcement from coming back.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AppHarness.h"
#include "Base/GameUtils.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "GameTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/Label.h"
#include "eng/Sprite.h"
#include "eng/UserDefault.h"
#include "social/AchieveSuccess.h"

namespace {

constexpr int kUid = 77;
constexpr int kPopupTag = 1000;

class AchieveAnnouncement : public ::testing::Test {
 protected:
  void SetUp() override {
    app.director().runWithScene(eng::Scene::create());
    app.frame();
  }

  // A profile of player kUid; the record's other counters are 0 (nothing else reached).
  void profile(std::map<int, std::string> fields) {
    fields[0] = std::to_string(kUid);
    UserManager::shareManager()->freshUserData(userInfo(fields));
  }

  AchieveSuccess* popup() const { return dynamic_cast<AchieveSuccess*>(app.find({kPopupTag})); }
  // The achievement the pop-up on screen announces, -1 without one.
  int shownIndex() const {
    AchieveSuccess* p = popup();
    if (!p) return -1;
    auto* icon = dynamic_cast<eng::Sprite*>(p->getChildByTag(AchieveSuccess::kIconTag));
    const std::string& name = icon->getPictureName();  // "w_achieveBei%d.png"
    return std::atoi(name.c_str() + 12) - 1;
  }
  bool shownFlag(int index) const { return GameDataManager::getAchieveShown(kUid, index); }

  AppHarness app{AppHarness::Options{.launch = false}};
  GameDataManager* data = GameDataManager::sharedManager();
};

}  // namespace

TEST_F(AchieveAnnouncement, ThePlateShowsTrophyAndNameAndFadesForThreeSeconds) {
  profile({{5, "30000001"}});  // total score: achievement 2
  data->showAchieveComplete();
  AchieveSuccess* p = popup();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getZOrder(), 999);
  EXPECT_EQ(p->getPosition(), eng::Vec2(0, 0));

  const eng::Rect vis = VisibleRect::getVisibleRect();
  const float y = vis.origin.y + 0.1f * vis.size.height;
  auto* frame = dynamic_cast<eng::Sprite*>(p->getChildByTag(AchieveSuccess::kFrameTag));
  auto* icon = dynamic_cast<eng::Sprite*>(p->getChildByTag(AchieveSuccess::kIconTag));
  auto* text = dynamic_cast<eng::Label*>(p->getChildByTag(AchieveSuccess::kTextTag));
  ASSERT_TRUE(frame && icon && text);
  EXPECT_EQ(frame->getPictureName(), "chengjiutishikuang.png");
  EXPECT_EQ(frame->getPosition(), eng::Vec2(vis.origin.x + 0.5f * vis.size.width, y));
  EXPECT_GT(frame->getContentSize().width, 0);  // found, with or without the achievement sheet
  EXPECT_EQ(icon->getPictureName(), "w_achieveBei3.png");
  EXPECT_FLOAT_EQ(icon->getPositionX(), vis.origin.x + 0.2f * vis.size.width);
  EXPECT_EQ(text->getString(), a2u("恭喜你获得 积少成多 成就"));
  EXPECT_FLOAT_EQ(text->getPositionX(), vis.origin.x + 0.6f * vis.size.width);
  EXPECT_TRUE(p->isCascadeOpacityEnabled());

  app.advance(1.5);
  ASSERT_EQ(popup(), p);
  EXPECT_NEAR(p->getOpacity(), 127, 6);
  app.advance(1.4);
  EXPECT_NE(popup(), nullptr);
  app.advance(0.2);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_EQ(app.find({kPopupTag}), nullptr);
}

TEST_F(AchieveAnnouncement, TwoReachedAtOnceFollowOneAnother) {
  profile({{22, "7"}, {11, "101"}});  // 7 login days (0) and 101 rounds (4)
  data->showAchieveComplete();
  EXPECT_EQ(shownIndex(), 0);
  EXPECT_TRUE(shownFlag(0));
  EXPECT_FALSE(shownFlag(4));
  EXPECT_EQ(data->getAchieveQueue(), (std::vector<int>{4}));

  // Asking again while the second waits queues nothing twice, and shows nothing on top.
  data->showAchieveComplete();
  EXPECT_EQ(data->getAchieveQueue(), (std::vector<int>{4}));
  EXPECT_EQ(app.scene()->getChildrenCount(), 1u);

  app.advance(2.9);
  EXPECT_EQ(shownIndex(), 0);
  app.advance(0.2);
  EXPECT_EQ(shownIndex(), 4);
  EXPECT_TRUE(shownFlag(4));
  EXPECT_TRUE(data->getAchieveQueue().empty());
  app.advance(3.1);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_EQ(app.scene()->getChildrenCount(), 0u);
}

TEST_F(AchieveAnnouncement, AnnouncedOnceOnThisDeviceAndNeverWhenPaid) {
  // Level 20 from experience, and 51 props used.
  profile({{4, std::to_string(GameDataManager::getlastAllNeedExperceByGrade(19))}, {23, "21*0*51"}});
  ASSERT_EQ(UserManager::shareManager()->getUserInfo().grade, 20);
  data->setAchievement("8%1$0%2$0%3$0%4$0%5$0%6$0%7$0%8$1");  // 7 is paid already
  data->showAchieveComplete();
  EXPECT_EQ(shownIndex(), 6);
  EXPECT_TRUE(data->getAchieveQueue().empty());
  app.advance(3.1);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_FALSE(shownFlag(7));

  // The flag is in the store, so the next look (or the next start) announces nothing again.
  EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("77isShowAchieve6"));
  data->showAchieveComplete();
  EXPECT_EQ(popup(), nullptr);
}

TEST_F(AchieveAnnouncement, FiftyPropsAreNotEnoughForTheAnnouncement) {
  profile({{23, "21*0*25$22*0*25"}});
  data->showAchieveComplete();
  EXPECT_EQ(popup(), nullptr);
  EXPECT_TRUE(GameDataManager::isAchieveReachedOnScreen(6, UserManager::shareManager()->getUserInfo()));
}

TEST_F(AchieveAnnouncement, AnEmptyQueueShowsNothing) {
  profile({});
  data->checkAchieve();
  data->showAchieveComplete();
  EXPECT_EQ(popup(), nullptr);
  EXPECT_EQ(app.scene()->getChildrenCount(), 0u);
}

TEST_F(AchieveAnnouncement, ThePopupBuiltAloneRemovesWhatHoldsItsTagAndAsksForTheNext) {
  profile({{21, "3"}, {22, "28"}});  // 28 days: achievements 0 and 1
  data->showAchieveComplete();
  ASSERT_EQ(shownIndex(), 0);
  // Dismissed early (its own call back, as when its fade ends): the next one comes at once.
  popup()->CallBack();
  EXPECT_EQ(shownIndex(), 1);
  EXPECT_EQ(app.scene()->getChildrenCount(), 1u);
  // An index that is no achievement builds an empty plate.
  auto p = AchieveSuccess::create();
  p->addBackGroud(8);
  p->addBackGroud(-1);
  EXPECT_EQ(p->getChildrenCount(), 0u);
  EXPECT_STREQ(AchieveSuccess::announceName(8), " 敬请期待 ");
  EXPECT_EQ(AchieveSuccess::announceName(9), nullptr);
}

TEST_F(AchieveAnnouncement, TheMainMenuAnnouncesOnceTheWeeklyLoginRewardIsPaid) {
  profile({{22, "7"}});
  data->setTaskInfo("1%9$1$0");
  SceneManager::sharedManager()->showEveryWeekRewardBox();
  EXPECT_EQ(popup(), nullptr);
  data->setTaskInfo("1%9$1$1");
  SceneManager::sharedManager()->showEveryWeekRewardBox();
  EXPECT_EQ(shownIndex(), 0);
}

TEST_F(AchieveAnnouncement, APopupTakenAwayWithItsSceneLeavesTheRestForTheNextLook) {
  profile({{22, "7"}, {11, "101"}});
  data->showAchieveComplete();
  ASSERT_EQ(shownIndex(), 0);
  app.director().replaceScene(eng::Scene::create());
  app.advance(4);
  EXPECT_EQ(popup(), nullptr);
  EXPECT_EQ(data->getAchieveQueue(), (std::vector<int>{4}));
  data->showAchieveComplete();
  EXPECT_EQ(shownIndex(), 4);
  EXPECT_TRUE(data->getAchieveQueue().empty());
}

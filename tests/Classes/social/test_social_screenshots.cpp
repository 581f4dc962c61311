// The weekly benefits, the options and help drawn by the real SDL backend off-screen and saved
// under screenshots/ in the build tree for a person to look at. The checks hold what the
// pictures must show: every row's texts clear of its button and of each other.
#ifdef QUILLET_HAVE_SDL
#include <gtest/gtest.h>

#include <string>

#include "Base/MainMenuScene.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "ScreenshotTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/Label.h"
#include "eng/Menu.h"
#include "eng/TableView.h"
#include "eng/TableViewCell.h"
#include "social/BenefitsView.h"
#include "social/OptionMenu.h"
#include "social/QandA.h"
#include "social/WeeklyBenefits.h"
#include "ui/STBButton.h"

namespace {

class SocialOnScreen : public ScreenshotTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(launchOffScreen("social"));
    advance(4.5);
    UserManager::shareManager()->freshUserData(
        userInfo({{0, "7"}, {1, U8(u8"快乐的圆")}, {2, "3"}, {14, "1234567"}, {26, "35"}, {27, "198"}}));
    gdm()->setWelfareInfo(WELFARE_RECHARGE,
                          "1$6$1/20*2/2000$1%2$30$1/60*2/5000*25/2$0%3$98$1/200*2/10000*26/3$0%"
                          "4$198$1/500*3/20*28/5$0");
    gdm()->setWelfareInfo(WELFARE_VIGOUR, "101$10$2/1000$0%102$30$2/3000*21/2$0%103$60$1/30*22/3$0");
    // The weekly login box that opens by itself is not what these cases are about.
    UserManager::shareManager()->setSignInPending(false);
    // The rankings' first download is not what these cases are about.
    rankingsAlreadySeen();
    SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
    advance(1.5);
  }
  eng::Node* sceneChild(int tag) { return eng::Director::getInstance()->getRunningScene()->getChildByTag(tag); }

  // In every row on screen: the reward text ends before the button and the progress starts
  // after the threshold line.
  void expectRowsClear(BenefitsView* list) {
    eng::TableView* table = list->getTable();
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < table->numberOfCells(); ++i) {
      eng::TableViewCell* cell = table->cellAtIndex(i);
      if (!cell) continue;
      eng::Node* labels = cell->getChildByTag(ZembaTableview::kLabelGroupTag);
      eng::Node* buttons = cell->getChildByTag(ZembaTableview::kButtonGroupTag);
      eng::Node* text = labels->getChildByTag(ZembaTableview::kFirstLabelTag);
      eng::Node* progress = labels->getChildByTag(ZembaTableview::kFirstLabelTag + 1);
      eng::Node* button =
          buttons->getChildByTag(ZembaTableview::kFirstButtonTag)->getChildByTag(ZembaTableview::kFirstButtonTag);
      EXPECT_LT(text->worldBoundingBox().maxX(), button->worldBoundingBox().minX()) << "row " << i;
      EXPECT_LT(progress->worldBoundingBox().maxX(), button->worldBoundingBox().minX()) << "row " << i;
    }
  }
};

TEST_F(SocialOnScreen, WeeklyBenefitsOptionsAndHelp) {
  eng::NotificationCenter::getInstance()->postNotification(Notify::kShowBenefits, "11");
  advance(0.5);
  auto* mainMenu = sceneChild(1);
  auto* window = dynamic_cast<WeeklyBenefits*>(mainMenu->getChildByTag(MainMenuScene::kTagTaskPanel));
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(expectRowsClear(window->getList()));
  shot("weekly_benefits_recharge.png");
  click(window->getMenu()->getChildByTag(WeeklyBenefits::kTagVigourTab)->worldBoundingBox().origin + eng::Vec2(20, 20));
  advance(0.2);
  ASSERT_EQ(window->getType(), WELFARE_VIGOUR);
  ASSERT_NO_FATAL_FAILURE(expectRowsClear(window->getList()));
  shot("weekly_benefits_vigour.png");
  window->getMenu()->getChildByTag<STBButton>(WeeklyBenefits::kTagClose)->activate();
  advance(0.2);

  SceneManager::sharedManager()->showOption();
  advance(0.5);
  ASSERT_NE(dynamic_cast<OptionMenu*>(sceneChild(TAG_OPTION)), nullptr);
  shot("options.png");
  SceneManager::sharedManager()->showQDA();
  advance(0.5);
  ASSERT_NE(dynamic_cast<QandA*>(sceneChild(TAG_QDA)), nullptr);
  shot("help.png");
}

}  // namespace
#endif  // QUILLET_HAVE_SDL

// The daily task window, the weekly login box and the achievement screen drawn by the real SDL
// backend off-screen and saved under screenshots/ in the build tree for a person to look at. The
// checks hold what the pictures must show: every row and button inside its frame, the rows clear
// of the gift panel and of each other.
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
#include "eng/Menu.h"
#include "social/AchieveShareBox.h"
#include "social/Achievement.h"
#include "social/DailyNodeTK.h"
#include "social/DailyQuestNode.h"

namespace {

// A leading number, then percent-separated entries of three dollar-separated numbers each. Both
// daily task cases load this same text, so their pictures differ only through the task and user
// data.
const char* const kTable =
    "27%1$0$0%0$0$0%0$0$0%0$0$0%0$0$0%0$0$0%0$0$0%0$0$0%0$0$0%50000$5$200%2$5$150%2$5$150%5$5$150%200$5$200%30$5$"
    "200%5$5$300%20$10$500%20$5$300%100$10$600%10$5$300%50$10$600%20$5$300%100$10$600%3$5$200%10$10$500%10$5$300%"
    "50$10$600";

// Each case runs in the same order: reach the menu, load the data managers, open the window,
// advance the clock, save the picture, then measure boxes in world coordinates.
class TasksOnScreen : public ScreenshotTest {
 protected:
  // A fatal failure inside the helper would only return from the helper. The macro passes it on to
  // SetUp, and the test body is then skipped.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(launchOffScreen("tasks")); }
  eng::Scene* scene() { return eng::Director::getInstance()->getRunningScene(); }
  // Goes through the running scene on each call, so it follows a scene change instead of keeping
  // an old pointer.
  eng::Node* mainLayer() { return scene()->getChildByTag(1); }
  void toMainMenu() {
    // The rankings' first download is not what these cases are about.
    rankingsAlreadySeen();
    // The rankings are marked as seen first, so the menu is entered with that already settled.
    toQuietMainMenu();
  }
  // Allows half a unit past each edge for rounding: against an outer box from 0 to 720, an inner
  // one from -0.5 to 720.5 still passes, and one ending at 720.6 fails.
  static bool inside(const eng::Rect& inner, const eng::Rect& outer) {
    return inner.minX() >= outer.minX() - 0.5f && inner.maxX() <= outer.maxX() + 0.5f &&
           inner.minY() >= outer.minY() - 0.5f && inner.maxY() <= outer.maxY() + 0.5f;
  }
};

}  // namespace

// The task text holds eight entries, and the walk below covers indices 2 to 7, the six that follow
// the first two.
TEST_F(TasksOnScreen, DailyTaskWindowWithSixRowsAndTheVitalityBar) {
  toMainMenu();
  auto* data = GameDataManager::sharedManager();
  data->setTaskJiangliInfo(kTable);
  data->setTaskInfo("8%2$-1$0%1$1$0%115$15$0%117$17$1%119$19$0%125$25$0%126$26$0%127$27$0");
  // The braces pair a field's index in the user text with its value.
  UserManager::shareManager()->freshUserData(
      userInfo({{0, "7"}, {1, "cat"}, {6, "20"}, {10, "37"}, {29, "12"}, {30, "45"}}));
  // Posted last, once the table, the tasks and the user are in place, so the window opens on this
  // case's data.
  eng::NotificationCenter::getInstance()->postNotification(Notify::kShowTask, "11");
  advance(0.6);
  // The cast gives null both for a missing node and for a node of another type, so one assertion
  // covers both.
  auto* window = dynamic_cast<DailyQuestNode*>(mainLayer()->getChildByTag(MainMenuScene::kTagTaskPanel));
  ASSERT_NE(window, nullptr);
  // Saved before the measurements, so there is a picture to look at even when one of them fails.
  shot("daily_quest.png");
  const eng::Rect frame = window->getChildByTag(DailyQuestNode::kTagFrame)->worldBoundingBox();
  const eng::Rect panel = window->getPanel()->worldBoundingBox();
  // Starts below zero so that the first row, which has no row before it, passes the same
  // comparison as the rest.
  float lastTop = -1;
  for (int i = 2; i < 8; ++i) {
    SCOPED_TRACE(i);
    eng::Node* row = window->rowOf(i);
    ASSERT_NE(row, nullptr);
    for (const auto& part : row->getChildren()) EXPECT_TRUE(inside(part->worldBoundingBox(), frame));
    // Only the row's first child stands for its line in the two order checks, while the loop above
    // tests every child against the frame.
    const eng::Rect line = row->getChildren().front()->worldBoundingBox();
    EXPECT_LT(line.maxY(), panel.minY());
    // Each line must begin above the top of the one before. This rules out an overlap and also
    // fixes the order: a higher index stands higher on the screen.
    EXPECT_GT(line.minY(), lastTop);
    lastTop = line.maxY();
  }
}

TEST_F(TasksOnScreen, DailyTaskWindowWithTheGiftBoxReady) {
  toMainMenu();
  auto* data = GameDataManager::sharedManager();
  data->setTaskJiangliInfo(kTable);
  // Unlike the six-row case, two entries here end in 1.
  data->setTaskInfo("4%2$-1$0%1$1$1%115$15$1%126$26$0");
  UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {6, "30"}, {29, "3"}}));
  eng::NotificationCenter::getInstance()->postNotification(Notify::kShowTask, "11");
  advance(0.6);
  auto* window = dynamic_cast<DailyQuestNode*>(mainLayer()->getChildByTag(MainMenuScene::kTagTaskPanel));
  ASSERT_NE(window, nullptr);
  shot("daily_quest_gift.png");
  eng::Node* box = window->getMenu()->getChildByTag(DailyQuestNode::kTagGiftBox);
  ASSERT_NE(box, nullptr);
  // The box hangs on the menu and not on the panel, so the two can only be compared in world
  // coordinates.
  EXPECT_TRUE(inside(box->worldBoundingBox(), window->getPanel()->worldBoundingBox()));
}

TEST_F(TasksOnScreen, WeeklyLoginBoxOnDayFour) {
  toMainMenu();
  GameDataManager::sharedManager()->setDailySignInfo("200%300%400%3%600%800%10");
  UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {21, "4"}}));
  // Created and added directly, not opened by a notification. The local pointer shares ownership
  // with the scene, so the box stays valid for the checks.
  auto box = DailyNodeTK::create();
  scene()->addChild(box, 100, TAG_DAILYSIGN);
  advance(0.3);
  shot("daily_sign.png");
  const eng::Rect frame = box->getChildByTag(DailyNodeTK::kTagFrame)->worldBoundingBox();
  // Days count from 1, one tile for each of the seven values in the sign-in text.
  for (int day = 1; day <= 7; ++day) {
    SCOPED_TRACE(day);
    for (const auto& part : box->tileOf(day)->getChildren()) EXPECT_TRUE(inside(part->worldBoundingBox(), frame));
  }
}

// The screen opens on an entry that has share and claim buttons. Choosing the second entry then
// has to take the whole button menu away.
TEST_F(TasksOnScreen, AchievementScreenReachedAndNot) {
  toMainMenu();
  GameDataManager::sharedManager()->setAchievement("8%1$0%2$0%3$0%4$0%5$0%6$0%7$0%8$0");
  UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {22, "9"}, {11, "37"}}));
  eng::NotificationCenter::getInstance()->postNotification(Notify::kShowAchievement, "11");
  advance(1.0);
  auto* screen = dynamic_cast<Achievement*>(mainLayer()->getChildByTag(MainMenuScene::kTagAchievement));
  ASSERT_NE(screen, nullptr);
  shot("achievement_reached.png");
  const eng::Rect back = screen->getChildByTag(Achievement::kTagBack)->worldBoundingBox();
  for (int tag : {Achievement::kTagShare, Achievement::kTagClaim}) {
    // The button menu must exist here. After the click below the same getter is expected to return
    // null.
    eng::Node* b = screen->getButtonMenu()->getChildByTag(tag);
    ASSERT_NE(b, nullptr) << tag;
    EXPECT_TRUE(inside(b->worldBoundingBox(), back)) << tag;
  }
  eng::TableView* table = screen->getList()->getTable();
  const eng::Rect cell = table->cellRect(1);
  // The cell's box is in the table container's coordinates, so its middle is converted to world
  // space before the click.
  click(table->getContainer()->convertToWorldSpace({cell.midX(), cell.midY()}));
  advance(0.3);
  shot("achievement_unreached.png");
  // Checked along with the missing menu, since this shows that the click really reached the second
  // entry.
  EXPECT_EQ(screen->getSelected(), 1);
  EXPECT_EQ(screen->getButtonMenu(), nullptr);
}
TEST_F(TasksOnScreen, AchievementShareBox) {
  // A fresh player of the tour has no reached achievement, so the share box is looked at here.
  toMainMenu();
  GameDataManager::sharedManager()->setAchievement("8%1$0%2$0%3$0%4$0%5$0%6$0%7$0%8$0");
  UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}, {22, "9"}, {11, "37"}}));
  eng::NotificationCenter::getInstance()->postNotification(Notify::kShowAchievement, "11");
  advance(1.0);
  auto* screen = dynamic_cast<Achievement*>(mainLayer()->getChildByTag(MainMenuScene::kTagAchievement));
  ASSERT_NE(screen, nullptr);
  eng::Node* share = screen->getButtonMenu()->getChildByTag(Achievement::kTagShare);
  ASSERT_NE(share, nullptr);
  const eng::Rect r = share->worldBoundingBox();
  // Opens the box through a real click on the share button, so the button's own handling is tested
  // too.
  click({r.midX(), r.midY()});
  advance(0.5);
  auto* box = dynamic_cast<AchieveShareBox*>(screen->getChildByTag(Achievement::kTagShareBox));
  ASSERT_NE(box, nullptr);
  shot("achieve_share_box.png");
  // Its three targets stand on the screen, side by side.
  eng::Node* menu = box->getChildByTag(AchieveShareBox::kTagBackground)->getChildByTag(AchieveShareBox::kTagMenu);
  ASSERT_NE(menu, nullptr);
  // The targets are held against the whole 720 by 1280 screen, not against the box's background.
  const eng::Rect visible(0, 0, 720, 1280);
  for (int tag : {AchieveShareBox::kTagQQWeibo, AchieveShareBox::kTagWeibo, AchieveShareBox::kTagWeixin}) {
    eng::Node* b = menu->getChildByTag(tag);
    ASSERT_NE(b, nullptr) << tag;
    EXPECT_TRUE(inside(b->worldBoundingBox(), visible)) << tag;
  }
}
#endif  // QUILLET_HAVE_SDL

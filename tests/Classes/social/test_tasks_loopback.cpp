// The task screens against the reference game server on a loopback port, as a fresh player meets
// them: the weekly login box opens by itself and its claim is paid, the task window shows the
// server's tasks, the achievement page the player's progress, and a gift box the server does not
// owe yet is refused without changing the window.
#include <gtest/gtest.h>

#include "TasksTestSupport.h"
#include "lobby/MainBeginBoard.h"
#include "lobby/ReadyBoardTestSupport.h"
#include "social/Achievement.h"
#include "social/DailyNodeTK.h"
#include "social/DailyQuestNode.h"

namespace {

using taskstest::frameIn;
using taskstest::hasText;
using taskstest::labelOf;

class TasksLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startReferenceServer(server));
    app = std::make_unique<AppHarness>();
    transport = installTransport<RecordingTransport>();
    app->advance(4.5);
    // The tutorial that follows the login reward is not what these cases are about.
    tutorialAlreadyDone();
    HttpManager::getInstance()->HttpSendData(
        HTTP_LOGIN, HttpManager::formatQuery("channelId=%s&coordinate=%s;%s;%s&img=%s&sex=%s&username=%s",
                                             {"ch-1", "116.40", "39.90", "x", "3", "1", "task-player"}));
    ASSERT_TRUE(waitFor(
        *app, [] { return UserManager::shareManager()->getUid() != -1; }, 10));
    announcementsAlreadyRead();
    SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
    app->advance(0.5);
  }
  void TearDown() override {
    app.reset();
    setServerBaseUrl("");
  }
  MainBeginBoard* board() { return dynamic_cast<MainBeginBoard*>(app->find({1, MainMenuScene::kTagMainBoard})); }
  bool replied() {
    return waitFor(
        *app, [&] { return !app->find({TAG_WAITING}) && frameIn(*app); }, 10);
  }
  void closeFrame() {
    Frame* f = frameIn(*app);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(app->tap(f->getChildByTag(Frame::kMenuTag)->getChildByTag(Frame::kOkTag)));
    app->frame();
  }

  std::unique_ptr<quillet::server::GameServer> server;
  std::unique_ptr<AppHarness> app;
  RecordingTransport* transport = nullptr;
};

TEST_F(TasksLoopback, AFreshPlayerClaimsTheLoginRewardAndSeesTheServersTasks) {
  // With the welcome announcements read, the weekly box comes one second in.
  app->advance(0.7);
  auto* box = dynamic_cast<DailyNodeTK*>(app->find({TAG_DAILYSIGN}));
  ASSERT_NE(box, nullptr);
  const int mints = UserManager::shareManager()->getTotalMints();
  const int day1 = gdm()->getDailySignInfo()[0];
  ASSERT_TRUE(app->tap(box->getChildByTag(DailyNodeTK::kTagFrame)
                           ->getChildByTag(DailyNodeTK::kTagMenu)
                           ->getChildByTag(DailyNodeTK::kTagConfirm)));
  ASSERT_TRUE(replied());
  EXPECT_EQ(transport->urlsTo("/logic/getReward.php").size(), 1u);
  EXPECT_EQ(frameIn(*app)->getFrameType(), FRAME_MINT);
  EXPECT_EQ(frameIn(*app)->getRewardType(), REWARD_LOGIN);
  EXPECT_EQ(gdm()->getLingQuNum(), day1);
  EXPECT_EQ(UserManager::shareManager()->getTotalMints(), mints + day1);
  EXPECT_EQ(gdm()->getWeekLoadIsRaward(), 1);
  closeFrame();
  // Asked again in this run, the box does not come back.
  SceneManager::sharedManager()->showEveryWeekRewardBox();
  EXPECT_EQ(app->find({TAG_DAILYSIGN}), nullptr);

  // The task window: one row per task the server listed, none for the box and the login.
  ASSERT_TRUE(app->tap(board()->getButton(MainBeginBoard::kTagTask)));
  app->advance(0.3);
  auto* tasks = dynamic_cast<DailyQuestNode*>(app->find({1, MainMenuScene::kTagTaskPanel}));
  ASSERT_NE(tasks, nullptr);
  size_t rows = 0;
  for (const Task& t : gdm()->getTaskInfo()) rows += t.taskType != TASK_ACTIVITY_BOX && t.taskType != TASK_WEEK_LOGIN;
  ASSERT_GT(rows, 0u);
  EXPECT_EQ(tasks->getRows()->getChildrenCount(), rows);
  EXPECT_NE(tasks->getPanel()->getChildByTag(DailyQuestNode::kTagBar), nullptr);
  ASSERT_TRUE(app->tap(tasks->getMenu()->getChildByTag(DailyQuestNode::kTagClose)));

  // The achievement page: one day logged in of seven.
  ASSERT_TRUE(app->tap(board()->getButton(MainBeginBoard::kTagAchieve)));
  app->advance(0.6);
  auto* page = dynamic_cast<Achievement*>(app->find({1, MainMenuScene::kTagAchievement}));
  ASSERT_NE(page, nullptr);
  const int days = UserManager::shareManager()->getUserInfo().lastLoginTimes;
  EXPECT_TRUE(hasText(page->getChildByTag(Achievement::kTagPanel),
                      Achievement::progressText(0, UserManager::shareManager()->getUserInfo())));
  EXPECT_NE(labelOf(page->getChildByTag(Achievement::kTagPanel)->getChildByTag(Achievement::kTagProgress))
                .find(std::to_string(days) + " / 7"),
            std::string::npos);
  EXPECT_EQ(page->getButtonMenu(), nullptr);
}

TEST_F(TasksLoopback, AGiftBoxTheServerDoesNotOweIsRefusedAndTheWindowStaysAsDrawn) {
  SceneManager::sharedManager()->getCurrentRuningScene()->removeChildByTag(TAG_DAILYSIGN);
  UserManager::shareManager()->setSignInPending(false);
  app->advance(0.7);
  // The device believes the day's vitality is full; the server knows better.
  const int uid = UserManager::shareManager()->getUid();
  UserManager::shareManager()->freshUserData(userInfo({{0, std::to_string(uid)}, {1, "cat"}, {6, "30"}}));
  ASSERT_TRUE(app->tap(board()->getButton(MainBeginBoard::kTagTask)));
  app->advance(0.3);
  auto* tasks = dynamic_cast<DailyQuestNode*>(app->find({1, MainMenuScene::kTagTaskPanel}));
  ASSERT_NE(tasks, nullptr);
  eng::Node* gift = tasks->getMenu()->getChildByTag(DailyQuestNode::kTagGiftBox);
  ASSERT_NE(gift, nullptr);
  ASSERT_TRUE(app->tap(gift));
  ASSERT_TRUE(replied());
  EXPECT_EQ(frameIn(*app)->getFrameType(), FRAME_SERVERMSG);
  EXPECT_EQ(tasks->getMenu()->getChildByTag(DailyQuestNode::kTagGiftBox), gift);
  EXPECT_EQ(tasks->getPanel()->getChildByTag(DailyQuestNode::kTagClaimed), nullptr);
  const std::vector<std::string> claims = transport->urlsTo("/logic/getReward.php");
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(readytest::queryValue(claims[0], "type"), "2");
}

}  // namespace

// The main menu's board as the player finds it after logging in: its buttons and what they ask
// for, Start's pulse, the red badges on mail, tasks, weekly benefits and achievements, and their
// re-evaluation when a screen closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Base/MainMenuScene.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "FrameTestSupport.h"
#include "SettleTestSupport.h"
#include "eng/Menu.h"
#include "eng/UserDefault.h"
#include "lobby/GoodsMenu.h"
#include "lobby/MainBeginBoard.h"
#include "social/WeeklyBenefits.h"
#include "ui/STBButton.h"

namespace {

// Logs a scripted account in, enters the main menu and looks at the board that this builds. Each
// case describes its player in a ScriptedAccount, gets the board from boot(), then taps buttons or
// posts notifications and reads the harness's record of posts and sounds, or the badges. That
// record grows for as long as one harness lives, so counts are either totals since boot or
// differences from an earlier count.
class MainBoard : public ::testing::Test {
 protected:
  // The order matters: the script has to be in place before the login is sent, and the scene is
  // replaced after the reply has filled the profile, so that the board is built from the account's
  // values. A uid of -1 means the reply has not arrived yet. The result is null when no board is
  // found, which is why callers assert on it.
  MainBeginBoard* boot(const ScriptedAccount& account) {
    app = std::make_unique<AppHarness>();
    installScript(scriptFor(account));
    app->advance(4.5);
    HttpManager::getInstance()->HttpSendData(HTTP_LOGIN, loginQueryFor("board-player"));
    EXPECT_TRUE(waitFor(
        *app, [] { return profile()->getUid() != -1; }, 10));
    // The weekly login box that opens by itself is not what these cases are about.
    profile()->setSignInPending(false);
    rankingsAlreadySeen();
    announcementsAlreadyRead();
    SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
    app->advance(0.6);
    return board();
  }
  // Looks the board up anew on every call, and gives null if the node is absent or of another
  // type.
  MainBeginBoard* board() const { return dynamic_cast<MainBeginBoard*>(app->find({1, MainMenuScene::kTagMainBoard})); }
  // The payload is asked whether it holds text before it is read as text, so posts of the same
  // name that carry a number are passed over.
  size_t posted(const std::string& name, const std::string& text) const {
    size_t n = 0;
    for (const auto& p : app->posts()) n += p.name == name && p.payload.hasText() && p.payload.asText() == text;
    return n;
  }
  // Counts over the whole life of the harness; compare with an earlier count to see what one tap
  // added.
  size_t plays(int effect) const {
    const auto names = app->audio("playEffect");
    return static_cast<size_t>(std::count(names.begin(), names.end(), MusicManager::effectFile(effect)));
  }
  // Badges are worked out when this notification arrives, not when the profile changes, so a case
  // alters the profile first and calls this afterwards.
  void reevaluate() {
    eng::NotificationCenter::getInstance()->postNotification(Notify::kEmailNewBegin);
    app->frame();
  }

  std::unique_ptr<AppHarness> app;
};

TEST_F(MainBoard, TheMainMenuShowsTheBoardAndTheGoodsMenuOnce) {
  boot(ScriptedAccount{});
  ASSERT_NE(board(), nullptr);
  ASSERT_NE(dynamic_cast<GoodsMenu*>(app->find({1, MainMenuScene::kTagGoodsMenu})), nullptr);
  size_t boards = 0, strips = 0;
  // Counting by type instead of by tag also catches a second board or strip added under a
  // different tag.
  for (const auto& c : app->find({1})->getChildren()) {
    boards += dynamic_cast<MainBeginBoard*>(c.get()) != nullptr;
    strips += dynamic_cast<GoodsMenu*>(c.get()) != nullptr;
  }
  EXPECT_EQ(boards, 1u);
  EXPECT_EQ(strips, 1u);
  for (int tag :
       {MainBeginBoard::kTagAchieve, MainBeginBoard::kTagStart, MainBeginBoard::kTagOption, MainBeginBoard::kTagTask,
        MainBeginBoard::kTagEmail, MainBeginBoard::kTagMap, MainBeginBoard::kTagBenefits})
    EXPECT_NE(board()->getButton(tag), nullptr) << tag;
}

TEST_F(MainBoard, TheButtonsPostWhatTheyOpenAndStartPulses) {
  MainBeginBoard* b = boot(ScriptedAccount{});
  ASSERT_NE(b, nullptr);
  STBButton* start = b->getButton(MainBeginBoard::kTagStart);
  EXPECT_GT(start->getNumberOfRunningActions(), 0u);
  // The pulse swings between 1.05 and 0.9 over its 1.6 s.
  float high = 1, low = 1;
  // Both ends of the swing have to fall within these 100 frames, or the extremes below would not
  // be reached.
  for (int i = 0; i < 100; ++i) {
    app->frame();
    high = std::max(high, start->getScale());
    low = std::min(low, start->getScale());
  }
  EXPECT_NEAR(high, 1.05f, 0.003f);
  EXPECT_NEAR(low, 0.9f, 0.003f);

  struct Case {
    int tag;
    const char* posts;
    int effect;
  };
  for (const Case& c : {Case{MainBeginBoard::kTagAchieve, Notify::kShowAchievement, 32},
                        Case{MainBeginBoard::kTagTask, Notify::kShowTask, 32},
                        Case{MainBeginBoard::kTagBenefits, Notify::kShowBenefits, 32},
                        Case{MainBeginBoard::kTagStart, Notify::kShowReadyBoard, 47}}) {
    SCOPED_TRACE(c.posts);
    // Three of the four cases share effect 32, so the total before the tap is needed to tell this
    // tap's sound from earlier ones.
    const size_t before = plays(c.effect);
    ASSERT_TRUE(app->tap(b->getButton(c.tag)));
    EXPECT_EQ(posted(c.posts, "11"), 1u);
    EXPECT_EQ(plays(c.effect), before + 1);
    // The weekly benefits window opens over the board; closed, it gives the board back.
    if (auto* benefits = dynamic_cast<WeeklyBenefits*>(app->find({1, MainMenuScene::kTagTaskPanel}))) {
      // The window gets 0.3 s before its close button is tapped.
      app->advance(0.3);
      ASSERT_TRUE(app->tap(benefits->getMenu()->getChildByTag(WeeklyBenefits::kTagClose)));
    }
    // Any other window it opened goes again, as its close button takes it.
    for (int tag : {MainMenuScene::kTagTaskPanel, MainMenuScene::kTagAchievement})
      app->find({1})->removeChildByTag(tag);
    // Lifts the shield by hand, since removing a window by tag does not press its close button; a
    // board still shielded would ignore the next case's tap.
    eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
  }
  // The tutorial's step does what Start does.
  eng::NotificationCenter::getInstance()->postNotification(Notify::kGuidGotoRead);
  // Two in total: one from the tap on Start in the loop and one from the tutorial.
  EXPECT_EQ(posted(Notify::kShowReadyBoard, "11"), 2u);
}

TEST_F(MainBoard, ShieldedItTakesNoTouch) {
  MainBeginBoard* b = boot(ScriptedAccount{});
  ASSERT_NE(b, nullptr);
  // 0 shields the board and 1 releases it. The taps still return true while shielded, so the proof
  // is in the missing posts. The single kShowTask at the end also shows that the shielded tap was
  // not kept for later.
  eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 0);
  ASSERT_TRUE(app->tap(b->getButton(MainBeginBoard::kTagStart)));
  ASSERT_TRUE(app->tap(b->getButton(MainBeginBoard::kTagTask)));
  EXPECT_EQ(posted(Notify::kShowReadyBoard, "11"), 0u);
  EXPECT_EQ(posted(Notify::kShowTask, "11"), 0u);
  eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
  ASSERT_TRUE(app->tap(b->getButton(MainBeginBoard::kTagTask)));
  EXPECT_EQ(posted(Notify::kShowTask, "11"), 1u);
}

TEST_F(MainBoard, TheMailBadgeFollowsTheUnreadCount) {
  MainBeginBoard* b = boot(ScriptedAccount{});
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->isBadgeShown(MainBeginBoard::kTagEmail));
  // A mail reply reports two unread; the mail box closing asks the board again.
  profile()->setEmailNums("2");
  // The new count alone changes nothing; the badge waits for the re-evaluation.
  EXPECT_FALSE(b->isBadgeShown(MainBeginBoard::kTagEmail));
  reevaluate();
  EXPECT_TRUE(b->isBadgeShown(MainBeginBoard::kTagEmail));
}

// The experience needed to complete level 19 puts the player at level 20, where the achievement is
// reached. Setting the stored flag for this uid and achievement 7 then takes the badge away.
TEST_F(MainBoard, AReachedAchievementIsBadgedUntilItHasBeenAnnounced) {
  ScriptedAccount account;
  account.experience = GameDataManager::getlastAllNeedExperceByGrade(19);
  MainBeginBoard* b = boot(account);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(profile()->getUserInfo().grade, 20);
  EXPECT_TRUE(b->isBadgeShown(MainBeginBoard::kTagAchieve));
  eng::UserDefault::getInstance()->setBoolForKey(UserManager::achieveShowKey(profile()->getUid(), 7), true);
  reevaluate();
  EXPECT_FALSE(b->isBadgeShown(MainBeginBoard::kTagAchieve));

  // Level 19 has not reached it.
  app.reset();
  account.experience = GameDataManager::getlastAllNeedExperceByGrade(18);
  b = boot(account);
  ASSERT_EQ(profile()->getUserInfo().grade, 19);
  EXPECT_FALSE(b->isBadgeShown(MainBeginBoard::kTagAchieve));
}

// The cases sit on either side of each limit: 100 rounds and 50 props are not enough while 101 and
// 51 are, yet weekly vigour counts from exactly 10. The three task cases differ in the rounds
// played and in the last number of the task list, where 1 marks a task already paid.
TEST_F(MainBoard, TheBadgeRulesAtTheirThresholds) {
  struct Case {
    const char* what;
    std::map<int, std::string> fields;
    std::string taskList;
    int button;
    bool shown;
  };
  const Case cases[] = {
      {"100 rounds", {{11, "100"}}, "0%", MainBeginBoard::kTagAchieve, false},
      {"101 rounds", {{11, "101"}}, "0%", MainBeginBoard::kTagAchieve, true},
      {"7 logins", {{22, "7"}}, "0%", MainBeginBoard::kTagAchieve, true},
      {"50 props", {{23, "21*1*50"}}, "0%", MainBeginBoard::kTagAchieve, false},
      {"51 props", {{23, "21*1*51"}}, "0%", MainBeginBoard::kTagAchieve, true},
      // Weekly heart use 10 reaches the first vigour benefit (threshold 10, not claimed).
      {"vigour 9", {{26, "9"}}, "0%", MainBeginBoard::kTagBenefits, false},
      {"vigour 10", {{26, "10"}}, "0%", MainBeginBoard::kTagBenefits, true},
      {"recharge 6", {{27, "6"}}, "0%", MainBeginBoard::kTagBenefits, true},
      // Three rounds this period finish task type 24 (target 3).
      {"task open", {{10, "3"}}, "1%41$24$0", MainBeginBoard::kTagTask, true},
      {"task short", {{10, "2"}}, "1%41$24$0", MainBeginBoard::kTagTask, false},
      {"task paid", {{10, "3"}}, "1%41$24$1", MainBeginBoard::kTagTask, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedAccount account;
    account.totalRounds = 3;
    account.fields = c.fields;
    account.taskList = c.taskList;
    MainBeginBoard* b = boot(account);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->isBadgeShown(c.button), c.shown);
    // Destroys the old harness before boot() makes the next; assigning over it would build the new
    // one while the old still existed.
    app.reset();
  }
}

}  // namespace

// The daily task window and the weekly login box on the main menu: the gift box's place by the
// day's vitality, the rows and their progress, the gift box claim paid, refused and pressed twice,
// and the login box's tiles and claim by login day.
#include <gtest/gtest.h>

#include "Base/MusicManager.h"
#include "TasksTestSupport.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/ProgressTimer.h"
#include "lobby/MainBeginBoard.h"
#include "social/DailyNodeTK.h"
#include "social/DailyQuestNode.h"
#include "ui/STBButton.h"

using namespace taskstest;

namespace {

// The tests work on the window as the main menu builds it: each one first puts a task list and
// profile values into the shared data, then opens the window through its notification and looks at
// the result by child tags. Nothing is passed to the window directly, so data set after open()
// would not be there while it is built.
class DailyTasks : public OnMainMenu {
 protected:
  // Gives null when no window of this type hangs under the main layer after 0.3 seconds, which is
  // why the callers assert the result before they use it.
  DailyQuestNode* open() {
    eng::NotificationCenter::getInstance()->postNotification(Notify::kShowTask, "11");
    app->advance(0.3);
    return dynamic_cast<DailyQuestNode*>(mainLayer()->getChildByTag(MainMenuScene::kTagTaskPanel));
  }
  // Null is a normal answer here and means that the box is not offered. The button hangs in the
  // window's menu, while the claimed text that takes its place hangs in the panel.
  eng::Node* giftButton(DailyQuestNode* w) { return w->getMenu()->getChildByTag(DailyQuestNode::kTagGiftBox); }
  eng::Node* claimed(DailyQuestNode* w) { return w->getPanel()->getChildByTag(DailyQuestNode::kTagClaimed); }
};

TEST_F(DailyTasks, TheGiftBoxPlaceFollowsTheVitality) {
  // A list starts with its number of tasks; each task is id$type$paid. Type -1 is the gift box, so
  // "1%9$-1$1" is one gift box task with id 9 that has been paid.
  struct Case {
    const char* list;
    int vitality;
    bool button, claimedText, bar;
    float percent;
    const char* digits;
  };
  // The limit is 30: at 29 there is still the bar, at 30 the button, and with the paid field at 1
  // the text instead of the button. The bar at 29 stands at 90 and not at the plain quotient of
  // 96.67, so the digits tell more exactly than the bar how much is missing.
  for (const Case& c :
       {Case{"1%9$-1$0", 29, false, false, true, 90, "29/30"}, Case{"1%9$-1$0", 0, false, false, true, 0, "0/30"},
        Case{"1%9$-1$0", 30, true, false, false, 0, ""}, Case{"1%9$-1$1", 30, false, true, false, 0, ""},
        // Without a gift box task there is neither box nor bar.
        Case{"1%50$15$0", 30, false, false, false, 0, ""}}) {
    SCOPED_TRACE(std::string(c.list) + " vitality " + std::to_string(c.vitality));
    gdm()->setTaskInfo(c.list);
    // Profile field 6 carries the day's vitality.
    profile({{6, std::to_string(c.vitality)}});
    DailyQuestNode* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(giftButton(w) != nullptr, c.button);
    EXPECT_EQ(claimed(w) != nullptr, c.claimedText);
    if (claimed(w)) {
      EXPECT_EQ(labelOf(claimed(w)), U8(u8"已领取"));
    }
    auto* bar = dynamic_cast<eng::ProgressTimer*>(w->getPanel()->getChildByTag(DailyQuestNode::kTagBar));
    EXPECT_EQ(bar != nullptr, c.bar);
    if (bar) {
      EXPECT_FLOAT_EQ(bar->getPercentage(), c.percent);
      auto* digits = dynamic_cast<eng::LabelAtlas*>(w->getPanel()->getChildByTag(DailyQuestNode::kTagBarText));
      ASSERT_NE(digits, nullptr);
      EXPECT_EQ(digits->getString(), c.digits);
    }
    // Takes this case's window away, so that the lookup by tag in the next open() cannot find it
    // again.
    mainLayer()->removeChildByTag(MainMenuScene::kTagTaskPanel);
  }
}

TEST_F(DailyTasks, RowsShowTheTasksWithTheirRewardAndProgress) {
  // Positions: 0 gift box, 1 login, 2 a one-round task, 3 cumulative rounds, 4 paid, 5 a type
  // without a text, 6 a type past the end of a short table.
  gdm()->setTaskInfo("7%1$-1$0%2$1$0%3$15$0%4$24$0%5$26$1%6$5$0%7$40$0");
  // A combo of 99 is far above the 30 that row 2 asks for, and still that row has to read 0/1: an
  // unpaid one-round task does not show the round's own number.
  gdm()->setRoundCounters({.allScore = 90000, .maxComoboNum = 99});
  // Field 10 is the 37 in row 3's "37/48". The 12 in field 29 turns up in none of the expected
  // rows.
  profile({{10, "37"}, {29, "12"}});
  DailyQuestNode* w = open();
  ASSERT_NE(w, nullptr);
  // rowOf() takes the position in the task list, not the place on the screen. The gift box and the
  // login task keep their positions 0 and 1 but get no row, so seven tasks leave five rows.
  EXPECT_EQ(w->rowOf(0), nullptr);
  EXPECT_EQ(w->rowOf(1), nullptr);
  ASSERT_EQ(w->getRows()->getChildrenCount(), 5u);
  struct Row {
    int index;
    std::string text, progress, vitality, mint;
    bool done;
  };
  // Rows 5 and 6 differ in what is left of them: a type without a text still reads its reward, as
  // "0" and "+0", while a type past the table's end reads empty in all four labels. Row 4 is paid
  // and shows its mark in place of a progress.
  for (const Row& r : {Row{2, U8(u8"单局连击数超过30"), "0/1", "5", "+150", false},
                       Row{3, U8(u8"累计进行48次游戏"), "37/48", "5", "+240", false},
                       Row{4, U8(u8"累计使用52个道具"), "", "7", "+260", true}, Row{5, "", "", "0", "+0", false},
                       Row{6, "", "", "", "", false}}) {
    SCOPED_TRACE(r.index);
    eng::Node* row = w->rowOf(r.index);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(labelOf(row->getChildByTag(DailyQuestNode::kTagRowText)), r.text);
    EXPECT_EQ(labelOf(row->getChildByTag(DailyQuestNode::kTagRowProgress)), r.progress);
    EXPECT_EQ(labelOf(row->getChildByTag(DailyQuestNode::kTagRowVitality)), r.vitality);
    EXPECT_EQ(labelOf(row->getChildByTag(DailyQuestNode::kTagRowMint)), r.mint);
    EXPECT_EQ(row->getChildByTag(DailyQuestNode::kTagRowDone) != nullptr, r.done);
  }
  // The last task of the list on top; five rows do not fit 100 apart, so they close up evenly.
  const float pitch = w->rowOf(3)->getPositionY() - w->rowOf(2)->getPositionY();
  // A later position lies higher, so the difference is positive.
  EXPECT_GT(pitch, 80);
  EXPECT_LT(pitch, 100);
  // Goes through the pairs 2-3, 3-4, 4-5 and 5-6; one uneven gap is enough to fail.
  for (int i = 2; i < 6; ++i) EXPECT_FLOAT_EQ(w->rowOf(i + 1)->getPositionY() - w->rowOf(i)->getPositionY(), pitch);
}

TEST_F(DailyTasks, ThreeOfFiveTasksGetRowsAndThe37Of50Reading) {
  // Position 0 is the gift box and position 2 the login task (type 1), so the rows are those of
  // positions 1, 3 and 4.
  gdm()->setTaskInfo("5%1$-1$0%2$24$0%3$1$0%4$12$0%5$17$0");
  // The table is read by task type, counted from 1: entry 12 is 3$5$100, entry 17 is 9$5$100 and
  // entry 24 is 50$10$500. The first number of an entry is the target, hence 50 for the type 24
  // task and 9 for the type 17 task.
  gdm()->setTaskJiangliInfo(
      "27%0$0$0%0$0$0%0$0$0%0$0$0%0$0$0%0$0$0%0$0$0%0$0$0%0$0$0%0$0$0%0$0$0%3$5$100%0$0$0%0$0$0%0$0$0%0$0$0%9$5$"
      "100%0$0$0%0$0$0%0$0$0%0$0$0%0$0$0%0$0$0%50$10$500%0$0$0%0$0$0%0$0$0");
  // Field 10 counts towards type 24 and gives 37/50; field 32 counts towards type 17 and gives
  // 4/9.
  profile({{10, "37"}, {32, "4"}});
  DailyQuestNode* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->getRows()->getChildrenCount(), 3u);
  EXPECT_EQ(labelOf(w->rowOf(1)->getChildByTag(DailyQuestNode::kTagRowProgress)), "37/50");
  // Type 12 has a target of 3 in the table, but a one-round task is either reached or not, so it
  // reads 0/1 and not 0/3.
  EXPECT_EQ(labelOf(w->rowOf(3)->getChildByTag(DailyQuestNode::kTagRowProgress)), "0/1");
  EXPECT_EQ(labelOf(w->rowOf(4)->getChildByTag(DailyQuestNode::kTagRowProgress)), "4/9");
  // Three rows have room for the full distance of 100. The login task between positions 1 and 3
  // leaves no hole: these two rows are direct neighbours.
  EXPECT_FLOAT_EQ(w->rowOf(3)->getPositionY() - w->rowOf(1)->getPositionY(), 100);
  EXPECT_FLOAT_EQ(w->rowOf(4)->getPositionY() - w->rowOf(3)->getPositionY(), 100);
}

TEST_F(DailyTasks, TheGiftBoxClaimIsSentOnceAndShownClaimedWhenPaid) {
  gdm()->setTaskInfo("2%31$-1$0%32$15$0");
  gdm()->setFrameZuanShiInfo("3%60%70%5");
  profile({{6, "30"}});
  // The answer brings a new task list in which 31 is paid and 32 is still open. The window has to
  // follow that list without being opened again.
  serve(paidReply(userInfo({{0, "7"}, {1, "cat"}, {6, "30"}, {8, "5"}}), "taskList=2%31$-1$1%32$15$0"));
  DailyQuestNode* w = open();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(app->tap(giftButton(w)));
  // The result of the second tap is left unchecked on purpose: it does not matter whether the tap
  // still finds a button, only that no second request leaves.
  app->tap(giftButton(w));
  settle();
  // Comparing the whole list, and not just looking for the query, is what proves that the double
  // press sent one claim.
  EXPECT_EQ(sent(transport, "/logic/getReward.php"), std::vector<std::string>{"uid=7&type=2&messageId=31"});
  Frame* frame = frameIn(*app);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getFrameType(), FRAME_CRYTAL);
  EXPECT_EQ(frame->getRewardType(), REWARD_TASK);
  EXPECT_EQ(gdm()->getLingQuNum(), 5);
  EXPECT_EQ(giftButton(w), nullptr);
  ASSERT_NE(claimed(w), nullptr);
  // Closing the diamond frame claims the next finished task: the last round's combo of 99 beat 30.
  gdm()->setRoundCounters({.maxComoboNum = 99});
  // The counters have to be in place before this tap, because closing the frame is the moment when
  // the next finished task is looked for. Task 32 has type 15, the combo task, and goes out
  // without a press on the task window.
  ASSERT_TRUE(app->tap(frame->getChildByTag(Frame::kMenuTag)->getChildByTag(Frame::kOkTag)));
  settle();
  EXPECT_EQ(sent(transport, "/logic/getReward.php"),
            (std::vector<std::string>{"uid=7&type=2&messageId=31", "uid=7&type=2&messageId=32"}));
}

TEST_F(DailyTasks, ARefusedGiftBoxClaimChangesNothingAndMayBeTriedAgain) {
  gdm()->setTaskInfo("1%31$-1$0");
  profile({{6, "30"}});
  serve(refusedReply());
  DailyQuestNode* w = open();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(app->tap(giftButton(w)));
  settle();
  ASSERT_NE(frameIn(*app), nullptr);
  EXPECT_EQ(frameIn(*app)->getFrameType(), FRAME_SERVERMSG);
  // The box is still offered and not shown as claimed, since the refusal brought no new list.
  EXPECT_NE(giftButton(w), nullptr);
  EXPECT_EQ(claimed(w), nullptr);
  // The boards below stay off while the window is open.
  auto* board = dynamic_cast<MainBeginBoard*>(mainLayer()->getChildByTag(MainMenuScene::kTagMainBoard));
  auto* side = dynamic_cast<eng::Menu*>(board->getChildByTag(MainBeginBoard::kTagSideMenu));
  EXPECT_FALSE(side->isEnabled());
  // The message frame is removed by hand, and the second try is made on the same window. It must
  // not need closing and opening again to become usable.
  app->scene()->removeChildByTag(TAG_FRAME);
  ASSERT_TRUE(app->tap(giftButton(w)));
  settle();
  // Two requests for two presses: the guard that swallows a double press has to be lifted by a
  // refusal as well as by a payment.
  EXPECT_EQ(sent(transport, "/logic/getReward.php").size(), 2u);
}

TEST_F(DailyTasks, CloseGivesTheBoardsBackAndLeavesNoObserver) {
  gdm()->setTaskInfo("1%31$-1$0");
  profile({{6, "12"}});
  // Counted before the window exists, so the comparison at the end shows whether the window took
  // its own observer away again.
  const size_t observers = eng::NotificationCenter::getInstance()->observerCount(Notify::kShopFreshdata);
  DailyQuestNode* w = open();
  ASSERT_NE(w, nullptr);
  auto* board = dynamic_cast<MainBeginBoard*>(mainLayer()->getChildByTag(MainMenuScene::kTagMainBoard));
  auto* side = dynamic_cast<eng::Menu*>(board->getChildByTag(MainBeginBoard::kTagSideMenu));
  EXPECT_FALSE(side->isEnabled());
  // Both numbers are taken with the window already open. Only what closing adds is compared, one
  // post of each, whatever the opening itself posted.
  const size_t badges = posts(*app, Notify::kEmailNewBegin);
  const size_t unshields = countPosts(*app, Notify::kMainLayerShielded, 1);
  ASSERT_TRUE(app->tap(w->getMenu()->getChildByTag(DailyQuestNode::kTagClose)));
  EXPECT_EQ(mainLayer()->getChildByTag(MainMenuScene::kTagTaskPanel), nullptr);
  EXPECT_EQ(countPosts(*app, Notify::kMainLayerShielded, 1), unshields + 1);
  EXPECT_EQ(posts(*app, Notify::kEmailNewBegin), badges + 1);
  // The closing sound has to be the last effect played, so an effect started after it would fail
  // here too.
  EXPECT_EQ(app->audio("playEffect").back(), MusicManager::effectFile(48));
  EXPECT_EQ(eng::NotificationCenter::getInstance()->observerCount(Notify::kShopFreshdata), observers);
  EXPECT_TRUE(side->isEnabled());
}

TEST_F(DailyTasks, AReplyAfterTheWindowWentStillShowsItsFrame) {
  gdm()->setTaskInfo("1%31$-1$0");
  profile({{6, "30"}});
  serve(paidReply(userInfo({{0, "7"}, {1, "cat"}, {6, "30"}}), "taskList=1%31$-1$1"));
  DailyQuestNode* w = open();
  ASSERT_NE(w, nullptr);
  // The claim is on its way when the window is removed below. From then on w must not be used, so
  // the rest of the test only looks at the frame.
  ASSERT_TRUE(app->tap(giftButton(w)));
  // Gone with the claim still out, as when the main menu is left.
  mainLayer()->removeChildByTag(MainMenuScene::kTagTaskPanel);
  settle();
  // The reward frame must not depend on the window that asked for it; the player sees what was
  // paid even though the window is gone.
  ASSERT_NE(frameIn(*app), nullptr);
  EXPECT_EQ(frameIn(*app)->getFrameType(), FRAME_CRYTAL);
}

// --- the weekly login box -------------------------------------------------------------------

class WeeklyLogin : public OnMainMenu {
 protected:
  // The seven amounts belong to the days 1 to 7 in order: day 1 pays 200, day 4 pays 3, day 7 pays
  // 10. Field 21 is the login day. The scene holds the box once it is added, so the plain pointer
  // stays good until the box closes.
  DailyNodeTK* open(int day, const std::string& tasks) {
    gdm()->setDailySignInfo("200%300%400%3%600%800%10");
    gdm()->setTaskInfo(tasks.c_str());
    profile({{21, std::to_string(day)}});
    auto box = DailyNodeTK::create();
    app->scene()->addChild(box, 100, TAG_DAILYSIGN);
    app->frame();
    return box.get();
  }
  // Walks from the box through its frame to the menu without checks, so it may only be called
  // while the box is open.
  eng::Node* confirm(DailyNodeTK* box) {
    return box->getChildByTag(DailyNodeTK::kTagFrame)
        ->getChildByTag(DailyNodeTK::kTagMenu)
        ->getChildByTag(DailyNodeTK::kTagConfirm);
  }
};

TEST_F(WeeklyLogin, TheDayPicksTheTilesTheRewardAndItsAmount) {
  struct Case {
    int day, shownDay;
    FRAMETYPE kind;
    int amount;
    const char* icon;
  };
  // The kind goes with the day and the amount with the day's place in the list: day 4 gives hearts
  // and reads the fourth value, 3. Days outside the week are brought to the nearest end, 9 to 7
  // and 0 to 1.
  for (const Case& c : {Case{1, 1, FRAME_MINT, 200, "z_yezi.png"}, Case{4, 4, FRAME_LOVEHEART, 3, "w_bigtili.png"},
                        Case{7, 7, FRAME_CRYTAL, 10, "x_CrytalIcon.png"}, Case{5, 5, FRAME_MINT, 600, "z_yezi.png"},
                        // A day the server should never send still pays a day of the week.
                        Case{9, 7, FRAME_CRYTAL, 10, "x_CrytalIcon.png"}, Case{0, 1, FRAME_MINT, 200, "z_yezi.png"}}) {
    SCOPED_TRACE(c.day);
    // The record of sent requests has to start anew with each case, as each one expects to find
    // just its own claim below.
    serve(refusedReply());
    DailyNodeTK* box = open(c.day, "2%41$1$0%42$15$0");
    auto* icon = dynamic_cast<eng::Sprite*>(box->tileOf(c.shownDay)->getChildByTag(DailyNodeTK::kTagTileIcon));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getPictureName(), c.icon);
    for (int d = 1; d <= 7; ++d) {
      auto* back = dynamic_cast<eng::Sprite*>(box->tileOf(d)->getChildByTag(DailyNodeTK::kTagTileBack));
      // For day 4, tiles 1 to 3 carry the claimed back, tile 4 today's and tiles 5 to 7 the plain
      // one. For the day 9 that counts as 7, the first six are claimed.
      const char* want = d == c.shownDay ? "h_in_bg1.png" : d < c.shownDay ? "h_yilinqu.png" : "h_in_bg.png";
      EXPECT_EQ(back->getPictureName(), want) << "day " << d;
      // Only today and the days to come say their number.
      EXPECT_EQ(box->tileOf(d)->getChildByTag(DailyNodeTK::kTagTileDay) != nullptr, d >= c.shownDay) << "day " << d;
    }
    // A double tap: the second lands where the button was.
    const eng::Rect at = confirm(box)->worldBoundingBox();
    // The place is kept from before the first tap, because that tap closes the box and takes the
    // button with it.
    app->tapPoint({at.midX(), at.midY()});
    app->tapPoint({at.midX(), at.midY()});
    EXPECT_EQ(app->scene()->getChildByTag(TAG_DAILYSIGN), nullptr);
    // Kind and amount are those of the shown day although the server refuses the claim: they come
    // from the box, not from the answer.
    EXPECT_EQ(gdm()->getLingQuFrameType(), c.kind);
    EXPECT_EQ(gdm()->getLingQuRewardType(), REWARD_LOGIN);
    EXPECT_EQ(gdm()->getLingQuNum(), c.amount);
    settle();
    EXPECT_EQ(sent(transport, "/logic/getReward.php"), std::vector<std::string>{"uid=7&type=2&messageId=41"});
    // The frame of this case would otherwise still be there in the next one.
    app->scene()->removeChildByTag(TAG_FRAME);
  }
}

TEST_F(WeeklyLogin, WithoutALoginTaskTheBoxClosesAndSendsNothing) {
  serve(refusedReply());
  // The only task has type 15, so there is no login task whose id could be sent. The box still has
  // to close, or the player would be stuck behind it.
  DailyNodeTK* box = open(3, "1%42$15$0");
  ASSERT_TRUE(app->tap(confirm(box)));
  app->advance(0.2);
  EXPECT_EQ(app->scene()->getChildByTag(TAG_DAILYSIGN), nullptr);
  // Looks at every address, not only the reward one: no request of any kind may go out.
  EXPECT_TRUE(transport->urls().empty());
}

TEST_F(WeeklyLogin, WhileOpenItTakesEveryTouch) {
  serve(refusedReply());
  open(2, "1%41$1$0");
  auto* board = dynamic_cast<MainBeginBoard*>(mainLayer()->getChildByTag(MainMenuScene::kTagMainBoard));
  // A true result only says that the touch was delivered at the button's place. Whether the button
  // got it shows below, where the ready board was not asked for.
  ASSERT_TRUE(app->tap(board->getButton(MainBeginBoard::kTagStart)));
  app->advance(0.2);
  EXPECT_EQ(posts(*app, Notify::kShowReadyBoard), 0u);
}

}  // namespace

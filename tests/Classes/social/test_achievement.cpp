// The achievement screen on the main menu: which cells are reached and what their page shows,
// the claim paid, refused and pressed twice, the share box and the share reward, the overlays of
// the list, and the way out through close and the map.
#include <gtest/gtest.h>

#include "Base/VisibleRect.h"
#include "TasksTestSupport.h"
#include "eng/Menu.h"
#include "eng/TableView.h"
#include "eng/TableViewCell.h"
#include "lobby/MainBeginBoard.h"
#include "round/MonsterMap.h"
#include "social/AchieveShareBox.h"
#include "social/Achievement.h"
#include "ui/STBButton.h"

using namespace taskstest;

namespace {

// The paid record as the server sends it: the number of entries, then one "id$paid" pair per
// entry, parted by '%'. Cell i goes with the entry at the same place, so cell 0 has id 101 and
// cell 1 has id 102; the tests below expect these ids as messageId in the claim. A 0 means not yet
// paid.
const char* const kStatus = "8%101$0%102$0%103$0%104$0%105$0%106$0%107$0%108$0";

// Fixture for the screen opened over a running main menu. The helpers look the screen up by tag
// and hand out plain pointers, which are valid only until the screen is removed from the main
// layer.
class Achievements : public OnMainMenu {
 protected:
  // Status, rewards and profile are put in place before the notification, so the screen finds them
  // when it is built. The reward list counts from 1: "1$2000" is cell 0 and "2$50" is cell 1. The
  // 0.6 seconds let the slide from below finish, so buttons are at rest when a test taps them.
  // Returns null if no screen came up.
  Achievement* open(const std::map<int, std::string>& fields, const std::string& status = kStatus) {
    gdm()->setAchievement(status.c_str());
    gdm()->setAchieveJiangliInfo("1$2000%2$50%3$5000%4$100%5$3000%6$80%7$4000%8$120");
    profile(fields);
    eng::NotificationCenter::getInstance()->postNotification(Notify::kShowAchievement, "11");
    app->advance(0.6);
    return dynamic_cast<Achievement*>(mainLayer()->getChildByTag(MainMenuScene::kTagAchievement));
  }
  // Null means either that the page has no menu at all or that the menu lacks this button; tests
  // that care about the difference ask getButtonMenu() themselves.
  eng::Node* button(Achievement* a, int tag) {
    eng::Menu* m = a->getButtonMenu();
    return m ? m->getChildByTag(tag) : nullptr;
  }
  // Scrolls the row into view and runs a frame before asking for it, so that a following tap lands
  // on a cell that is really on the screen.
  eng::TableViewCell* cell(Achievement* a, int i) {
    eng::TableView* table = a->getList()->getTable();
    table->scrollToIndex(i);
    app->frame();
    return table->cellAtIndex(i);
  }
  // The assertions end only this helper, not the test that called it; a failed tap therefore shows
  // up again in the checks that follow it.
  void tapCell(Achievement* a, int i) {
    eng::TableViewCell* c = cell(a, i);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(app->tap(c->getChildByTag(AchieveTableView::kTagFrame)));
  }
  std::string pageText(Achievement* a, int tag) {
    return labelOf(a->getChildByTag(Achievement::kTagPanel)->getChildByTag(tag));
  }
};

// Exactly 50 counts as reached here, while the pop-up needs 51
// (FiftyPropsAreNotEnoughForTheAnnouncement in test_achieve_popup.cpp). The cases sit on both
// sides of this limit: for 49 the field reads "21*0*48$22*0*1", and 48 + 1 = 49.
TEST_F(Achievements, FiftyPropsUsedReachTheBasketOnThisScreen) {
  struct Case {
    int used;
    bool reached;
  };
  for (const Case& c : {Case{49, false}, Case{50, true}, Case{51, true}}) {
    SCOPED_TRACE(c.used);
    // The eight per-prop used counts add up to the props used.
    Achievement* a = open({{23, "21*0*" + std::to_string(c.used - 1) + "$22*0*1"}});
    ASSERT_NE(a, nullptr);
    tapCell(a, 6);
    EXPECT_EQ(a->getSelected(), 6);
    EXPECT_EQ(button(a, Achievement::kTagClaim) != nullptr, c.reached);
    EXPECT_EQ(button(a, Achievement::kTagShare) != nullptr, c.reached);
    // Selection alone does not earn the chosen mark: cell 6 is selected in all three cases, yet
    // keeps its cover at 49.
    EXPECT_EQ(a->getList()->overlayOf(6), c.reached ? "w_chooseBack.png" : "w_cover.png");
    // Each pass opens a screen of its own, so the old one must go first, or the lookup by tag in
    // open() could return it.
    mainLayer()->removeChildByTag(MainMenuScene::kTagAchievement);
  }
}

TEST_F(Achievements, AnUnreachedPageShowsItsProgressAndNoButtons) {
  struct Case {
    int cell;
    std::string progress, description;
  };
  // Field 11 holds the rounds played, 5 the total score and 22 the login days; each stays below
  // its goal, so none of the tapped cells is reached.
  Achievement* a = open({{11, "37"}, {5, "1200"}, {22, "3"}, {4, "0"}});
  ASSERT_NE(a, nullptr);
  // Texts are compared in full, including the half-width colon in the login line. Cell 8 has no
  // goal, so its progress line is a fixed text without numbers.
  for (const Case& c : {Case{4, U8(u8"游戏次数：37 / 100"), U8(u8"百战天王：游戏次数超过100次")},
                        Case{2, U8(u8"玩家总得分：1200 / 30000000"), U8(u8"积少成多：玩家总得分超过30000000分")},
                        Case{0, U8(u8"登陆天数:3 / 7"), U8(u8"七天乐：拿到任意一周登陆的所有奖励")},
                        Case{8, U8(u8"待更新"), U8(u8"敬请期待")}}) {
    SCOPED_TRACE(c.cell);
    tapCell(a, c.cell);
    EXPECT_EQ(a->getSelected(), c.cell);
    EXPECT_EQ(pageText(a, Achievement::kTagProgress), c.progress);
    EXPECT_EQ(pageText(a, Achievement::kTagDescription), c.description);
    EXPECT_EQ(a->getButtonMenu(), nullptr);
    EXPECT_FALSE(a->getChildByTag(Achievement::kTagBottomBar)->isVisible());
    EXPECT_EQ(a->getList()->overlayOf(c.cell), "w_cover.png");
  }
}

TEST_F(Achievements, TheOverlaysMarkTheSelectedReachedCell) {
  // Seven days logged in and 101 rounds: cells 0 and 4 are reached.
  Achievement* a = open({{22, "7"}, {11, "101"}});
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(a->isReached(0));
  ASSERT_TRUE(a->isReached(4));
  // Nothing has been tapped yet: the screen opens with cell 0 selected, and as that cell is
  // reached it carries the chosen mark from the start.
  EXPECT_EQ(a->getList()->overlayOf(0), "w_chooseBack.png");
  tapCell(a, 4);
  EXPECT_EQ(a->getList()->overlayOf(4), "w_chooseBack.png");
  EXPECT_EQ(a->getList()->overlayOf(0), "h_cell_bg.png");
  EXPECT_EQ(a->getList()->overlayOf(3), "w_cover.png");
  // Looks at the sprite in the live cell as well as at the list's answer, so a selection that
  // changed without redrawing its row would be noticed.
  auto* shown = dynamic_cast<eng::Sprite*>(cell(a, 4)->getChildByTag(AchieveTableView::kTagOverlay));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getPictureName(), "w_chooseBack.png");
  // An unreached cell leaves no reached one marked as chosen.
  tapCell(a, 5);
  EXPECT_EQ(a->getList()->overlayOf(4), "h_cell_bg.png");
  EXPECT_EQ(a->getList()->overlayOf(5), "w_cover.png");
}

TEST_F(Achievements, TheClaimIsSentOnceAndAfterThePaidReplyOnlyShareRemainsCentred) {
  // The reply marks 101 as paid but keeps field 22 at 7, so achievement 0 stays reached and only
  // its claim button has a reason to go.
  serve(paidReply(userInfo({{0, "7"}, {1, "cat"}, {22, "7"}}),
                  "achievementList=8%101$1%102$0%103$0%104$0%105$0%106$" + std::string("0%107$0%108$0")));
  Achievement* a = open({{22, "7"}});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(button(a, Achievement::kTagShare), nullptr);
  ASSERT_NE(button(a, Achievement::kTagClaim), nullptr);
  EXPECT_TRUE(a->getChildByTag(Achievement::kTagBottomBar)->isVisible());
  // The place is taken before the first press, and both presses go to that point without waiting
  // for the reply. The second one thus arrives while the first claim is still on its way, whatever
  // has become of the button.
  const eng::Rect at = button(a, Achievement::kTagClaim)->worldBoundingBox();
  app->tapPoint({at.midX(), at.midY()});
  app->tapPoint({at.midX(), at.midY()});
  settle();
  EXPECT_EQ(sent(transport, "/logic/getReward.php"), std::vector<std::string>{"uid=7&type=3&messageId=101"});
  ASSERT_NE(frameIn(*app), nullptr);
  EXPECT_EQ(frameIn(*app)->getFrameType(), FRAME_MINT);
  EXPECT_EQ(frameIn(*app)->getRewardType(), REWARD_ACHIEVE);
  // The first entry of the reward list set by open(), "1$2000".
  EXPECT_EQ(gdm()->getLingQuNum(), 2000);
  EXPECT_EQ(button(a, Achievement::kTagClaim), nullptr);
  eng::Node* share = button(a, Achievement::kTagShare);
  ASSERT_NE(share, nullptr);
  EXPECT_FLOAT_EQ(share->worldBoundingBox().midX(), VisibleRect::center().x);
}

TEST_F(Achievements, AReplyAfterTheScreenWentStillShowsItsFrame) {
  serve(paidReply(userInfo({{0, "7"}, {1, "cat"}, {22, "7"}}), "achievementList=8%101$1"));
  Achievement* a = open({{22, "7"}});
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(app->tap(button(a, Achievement::kTagClaim)));
  // The screen is removed between the request and its reply, so the reward frame has to come up
  // without it.
  mainLayer()->removeChildByTag(MainMenuScene::kTagAchievement);
  settle();
  ASSERT_NE(frameIn(*app), nullptr);
  EXPECT_EQ(frameIn(*app)->getRewardType(), REWARD_ACHIEVE);
  // Removal must also end the screen's subscription, or later posts would still be addressed to a
  // screen that is gone.
  EXPECT_EQ(eng::NotificationCenter::getInstance()->observerCount(Notify::kAchieveFreshdata), 0u);
}

TEST_F(Achievements, TheOddAchievementsPayDiamonds) {
  serve(refusedReply());
  // 28 days logged in: cells 0 and 1.
  Achievement* a = open({{22, "28"}});
  ASSERT_NE(a, nullptr);
  tapCell(a, 1);
  ASSERT_TRUE(app->tap(button(a, Achievement::kTagClaim)));
  // Frame type and amount are checked before settle(): they are set by the press itself, which is
  // why a refused reply is enough for this test.
  EXPECT_EQ(gdm()->getLingQuFrameType(), FRAME_CRYTAL);
  EXPECT_EQ(gdm()->getLingQuNum(), 50);
  settle();
  EXPECT_EQ(sent(transport, "/logic/getReward.php"), std::vector<std::string>{"uid=7&type=3&messageId=102"});
}

TEST_F(Achievements, ARefusedClaimLeavesTheButtonsAndMayBeTriedAgain) {
  serve(refusedReply());
  Achievement* a = open({{22, "7"}});
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(app->tap(button(a, Achievement::kTagClaim)));
  settle();
  ASSERT_NE(frameIn(*app), nullptr);
  EXPECT_EQ(frameIn(*app)->getFrameType(), FRAME_SERVERMSG);
  EXPECT_NE(button(a, Achievement::kTagClaim), nullptr);
  EXPECT_NE(button(a, Achievement::kTagShare), nullptr);
  // The message frame is taken away by hand before the second press. That press must send again,
  // so whatever holds back a double press has to be released by a refusal.
  app->scene()->removeChildByTag(TAG_FRAME);
  ASSERT_TRUE(app->tap(button(a, Achievement::kTagClaim)));
  settle();
  EXPECT_EQ(sent(transport, "/logic/getReward.php").size(), 2u);
}

TEST_F(Achievements, MissingOrMalformedStatusShowsWhatItCan) {
  // Two entries only, the first malformed: achievement 0 reads unpaid, 4 has no status at all.
  serve(refusedReply());
  // Field 11 at 101 makes cell 4 reached, but the status ends after two entries, so there is no id
  // to send for it.
  Achievement* a = open({{22, "7"}, {11, "101"}}, "2%x$y%102$0");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(button(a, Achievement::kTagClaim), nullptr);
  tapCell(a, 4);
  // Nothing to claim it by: sharing is all there is.
  EXPECT_EQ(button(a, Achievement::kTagClaim), nullptr);
  ASSERT_NE(button(a, Achievement::kTagShare), nullptr);
  EXPECT_FLOAT_EQ(button(a, Achievement::kTagShare)->worldBoundingBox().midX(), VisibleRect::center().x);
}

TEST_F(Achievements, ShareOpensTheBoxAndOneSuccessAsksForTheShareReward) {
  JavaHostScope java;
  // The server pays the first share and says so: the badge goes.
  serve(paidReply(userInfo({{0, "7"}, {1, "cat"}, {22, "7"}}), std::string("achievementList=") + kStatus, 1));
  Achievement* a = open({{22, "7"}});
  ASSERT_NE(a, nullptr);
  // Never shared: the share button promises a reward.
  ASSERT_NE(button(a, Achievement::kTagShare)->getChildByTag(Achievement::kTagShareBadge), nullptr);
  ASSERT_TRUE(app->tap(button(a, Achievement::kTagShare)));
  auto* box = dynamic_cast<AchieveShareBox*>(a->getChildByTag(Achievement::kTagShareBox));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getChooseId(), 0);
  // The pending reward is already that of the share, 500 mint, once the box is open and before
  // anything has been shared.
  EXPECT_EQ(gdm()->getLingQuFrameType(), FRAME_MINT);
  EXPECT_EQ(gdm()->getLingQuRewardType(), REWARD_SHAREGIFT);
  EXPECT_EQ(gdm()->getLingQuNum(), 500);
  app->advance(0.3);
  ASSERT_TRUE(app->tap(box->getChildByTag(AchieveShareBox::kTagBackground)
                           ->getChildByTag(AchieveShareBox::kTagMenu)
                           ->getChildByTag(AchieveShareBox::kTagWeixin)));
  EXPECT_EQ(java.host->calls, std::vector<std::string>{"Achieve 0,4"});
  auto* nc = eng::NotificationCenter::getInstance();
  // The Java host here only records the call, so the test posts the success itself. It does so
  // twice, and only one request may follow; unlike a claim, that request is of type 4 and names no
  // messageId.
  nc->postNotification(Notify::kSendHttpShareSucc, "");
  nc->postNotification(Notify::kSendHttpShareSucc, "");
  settle();
  EXPECT_EQ(sent(transport, "/logic/getReward.php"), std::vector<std::string>{"uid=7&type=4"});
  EXPECT_TRUE(a->getShareFlag());
  ASSERT_NE(frameIn(*app), nullptr);
  EXPECT_EQ(frameIn(*app)->getFrameType(), FRAME_MINT);
  EXPECT_EQ(frameIn(*app)->getRewardType(), REWARD_SHAREGIFT);
  ASSERT_NE(button(a, Achievement::kTagShare), nullptr);
  EXPECT_EQ(button(a, Achievement::kTagShare)->getChildByTag(Achievement::kTagShareBadge), nullptr);
}

TEST_F(Achievements, AfterTheFirstShareNothingIsAskedAndTheBadgeIsGone) {
  serve(refusedReply());
  // Set before open(), so it has to survive the profile loaded there.
  user()->setIsShare(1);
  Achievement* a = open({{22, "7"}});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(button(a, Achievement::kTagShare)->getChildByTag(Achievement::kTagShareBadge), nullptr);
  eng::NotificationCenter::getInstance()->postNotification(Notify::kSendHttpShareSucc, "");
  settle();
  EXPECT_TRUE(transport->urls().empty());
}

TEST_F(Achievements, ThePlaceholderAnswersOnlyCloseAndMap) {
  serve(refusedReply());
  Achievement* a = open({{22, "7"}});
  ASSERT_NE(a, nullptr);
  tapCell(a, 8);
  EXPECT_EQ(a->getButtonMenu(), nullptr);
  ASSERT_TRUE(app->tap(a->getCloseMenu()->getChildByTag(Achievement::kTagMap)));
  MonsterMap* map = nullptr;
  // The map is a child of the scene and not of the main layer, and is found by its type.
  for (auto& c : app->scene()->getChildren())
    if (auto* m = dynamic_cast<MonsterMap*>(c.get())) map = m;
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getZOrder(), 906);
  // The screen's close menu is off while the map lies above it and comes back once the map is
  // left, whereas the board's side menu waits until the achievement screen itself closes.
  EXPECT_FALSE(a->getCloseMenu()->isEnabled());
  ASSERT_TRUE(app->tap(map->getBackMenu()->getChildByTag(MonsterMap::kTagBackButton)));
  app->frame();
  EXPECT_TRUE(a->getCloseMenu()->isEnabled());
  // The board stays off under the screen.
  auto* board = dynamic_cast<MainBeginBoard*>(mainLayer()->getChildByTag(MainMenuScene::kTagMainBoard));
  EXPECT_FALSE(dynamic_cast<eng::Menu*>(board->getChildByTag(MainBeginBoard::kTagSideMenu))->isEnabled());
  // Earlier steps may have posted this notification too, so only the one post added by closing is
  // counted.
  const size_t badges = posts(*app, Notify::kEmailNewBegin);
  ASSERT_TRUE(app->tap(a->getCloseMenu()->getChildByTag(Achievement::kTagClose)));
  EXPECT_EQ(mainLayer()->getChildByTag(MainMenuScene::kTagAchievement), nullptr);
  EXPECT_EQ(posts(*app, Notify::kEmailNewBegin), badges + 1);
  EXPECT_TRUE(dynamic_cast<eng::Menu*>(board->getChildByTag(MainBeginBoard::kTagSideMenu))->isEnabled());
  EXPECT_EQ(eng::NotificationCenter::getInstance()->observerCount(Notify::kAchieveFreshdata), 0u);
  EXPECT_EQ(eng::NotificationCenter::getInstance()->observerCount(Notify::kSendHttpShareSucc), 0u);
  EXPECT_TRUE(transport->urls().empty());
}

TEST_F(Achievements, ItSlidesUpFromBelow) {
  Achievement* a = open({});
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getPosition(), eng::Vec2(0, 10));
  mainLayer()->removeChildByTag(MainMenuScene::kTagAchievement);
  // Posted directly instead of through open(), which would wait until the slide is over. After a
  // single frame the screen must still be far below its resting place at (0, 10).
  eng::NotificationCenter::getInstance()->postNotification(Notify::kShowAchievement, "11");
  app->frame();
  a = dynamic_cast<Achievement*>(mainLayer()->getChildByTag(MainMenuScene::kTagAchievement));
  ASSERT_NE(a, nullptr);
  EXPECT_LT(a->getPositionY(), -1500);
}

}  // namespace

// The weekly benefits window: the reward text and bundle of a rung, the rows top rung first with
// their progress and buttons, the claim it sends once and only for a reached, unclaimed rung, a
// refusal that changes nothing, the empty and missing ladders, the tabs and the close button;
// and against the reference server a claim paid and shown as taken, and one the server refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/GameUtils.h"
#include "Base/MainMenuScene.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "LoadingTestSupport.h"
#include "LoopbackTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Label.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/TableView.h"
#include "eng/TableViewCell.h"
#include "lobby/MainBeginBoard.h"
#include "lobby/ReadyBoardTestSupport.h"
#include "social/BenefitsView.h"
#include "social/WeeklyBenefits.h"
#include "ui/Frame.h"
#include "ui/STBButton.h"

namespace {

using readytest::queryValue;

WELFAREPROP item(int kind, int amount) { return {kind, amount}; }

// What a shown row holds.
struct Row {
  std::string text, progress, button;
  eng::Color3B progressColour;
};

WeeklyBenefits* windowIn(AppHarness& app) {
  return dynamic_cast<WeeklyBenefits*>(app.find({1, MainMenuScene::kTagTaskPanel}));
}

eng::TableViewCell* cellOf(AppHarness& app, int row) {
  WeeklyBenefits* w = windowIn(app);
  eng::TableView* table = w && w->getList() ? w->getList()->getTable() : nullptr;
  if (!table) return nullptr;
  table->scrollToIndex(row);
  app.frame();
  return table->cellAtIndex(row);
}

STBButton* buttonOf(eng::TableViewCell* cell) {
  eng::Node* group = cell ? cell->getChildByTag(ZembaTableview::kButtonGroupTag) : nullptr;
  eng::Node* menu = group ? group->getChildByTag(ZembaTableview::kFirstButtonTag) : nullptr;
  return menu ? menu->getChildByTag<STBButton>(ZembaTableview::kFirstButtonTag) : nullptr;
}

Row rowOf(AppHarness& app, int row) {
  eng::TableViewCell* cell = cellOf(app, row);
  Row r;
  eng::Node* labels = cell ? cell->getChildByTag(ZembaTableview::kLabelGroupTag) : nullptr;
  if (!labels) return r;
  auto* text = labels->getChildByTag<eng::Label>(ZembaTableview::kFirstLabelTag);
  auto* progress = labels->getChildByTag<eng::Label>(ZembaTableview::kFirstLabelTag + 1);
  r.text = text ? text->getString() : "";
  r.progress = progress ? progress->getString() : "";
  r.progressColour = progress ? progress->getColor() : eng::Color3B{};
  STBButton* b = buttonOf(cell);
  auto* picture = b ? dynamic_cast<eng::Sprite*>(b->getNormalImage()) : nullptr;
  r.button = picture ? picture->getPictureName() : "";
  return r;
}

bool tapRow(AppHarness& app, int row) { return app.tap(buttonOf(cellOf(app, row))); }

STBButton* tabButton(AppHarness& app, int tag) {
  WeeklyBenefits* w = windowIn(app);
  return w ? w->getMenu()->getChildByTag<STBButton>(tag) : nullptr;
}

std::string tabPicture(AppHarness& app, int tag) {
  STBButton* b = tabButton(app, tag);
  auto* picture = b ? dynamic_cast<eng::Sprite*>(b->getNormalImage()) : nullptr;
  return picture ? picture->getPictureName() : "";
}

const eng::Color3B kGreen{0, 255, 0}, kRed{255, 0, 0};

}  // namespace

TEST(WeeklyBenefitsRules, TheRewardTextWalksTheListBackwardsAndFillsTheBundle) {
  struct Case {
    std::vector<WELFAREPROP> rewards;
    const char* text;  // GBK, as the game holds it
    ACTIVITY bundle;
  };
  auto bundle = [](auto fill) {
    ACTIVITY a;
    fill(a);
    return a;
  };
  const Case cases[] = {
      {{item(1, 100), item(2, 500)}, "薄荷x500+钻石x100", bundle([](ACTIVITY& a) {
         a.mint = 500;
         a.crystal = 100;
       })},
      {{item(3, 20), item(21, 1), item(25, 2), item(28, 5)},
       "超级狂暴x5+超级子弹x2+彩色球x1+体力x20",
       bundle([](ACTIVITY& a) {
         a.heart = 20;
         a.prop21 = 1;
         a.prop25 = 2;
         a.prop28 = 5;
       })},
      // A kind it has no name for adds nothing anywhere.
      {{item(2, 50), item(99, 7), item(-1, 2)}, "薄荷x50", bundle([](ACTIVITY& a) { a.mint = 50; })},
      // A kind twice: both in the text, the amount of the one nearer the front in the bundle.
      {{item(2, 5), item(24, 1), item(2, 7)}, "薄荷x7+改变球x1+薄荷x5", bundle([](ACTIVITY& a) {
         a.mint = 5;
         a.prop24 = 1;
       })},
      {{}, "", ACTIVITY{}},
  };
  for (const Case& c : cases) {
    ACTIVITY got;
    EXPECT_EQ(WeeklyBenefits::rewardText(c.rewards, &got), c.text);
    const ACTIVITY& want = c.bundle;
    EXPECT_EQ(got.rewardLines().size(), want.rewardLines().size()) << c.text;
    for (size_t i = 0; i < want.rewardLines().size() && i < got.rewardLines().size(); ++i) {
      EXPECT_EQ(got.rewardLines()[i].type, want.rewardLines()[i].type) << c.text;
      EXPECT_EQ(got.rewardLines()[i].amount, want.rewardLines()[i].amount) << c.text;
    }
  }
}

TEST(WeeklyBenefitsRules, RowsShowTheLadderFromItsLastEntry) {
  EXPECT_EQ(BenefitsView::entryOfRow(3, 0), 2);
  EXPECT_EQ(BenefitsView::entryOfRow(3, 2), 0);
  EXPECT_EQ(BenefitsView::entryOfRow(3, 3), -1);
  EXPECT_EQ(BenefitsView::entryOfRow(0, 0), -1);
}

// The main menu with the case's ladders and week, every request held.
class BenefitsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<AppHarness>();
    transport = installTransport<HoldingTransport>();
    gotoMainMenu(*app);
    // The weekly login box that opens by itself is not what these cases are about.
    UserManager::shareManager()->setSignInPending(false);
    app->advance(1.2);  // past what the main menu opens by itself
  }
  void open(const std::string& recharge, const std::string& vigour, int weekRecharge, int weekVigour) {
    UserManager::shareManager()->freshUserData(
        userInfo({{0, "7"}, {1, "cat"}, {26, std::to_string(weekVigour)}, {27, std::to_string(weekRecharge)}}));
    gdm()->setWelfareInfo(WELFARE_RECHARGE, recharge);
    gdm()->setWelfareInfo(WELFARE_VIGOUR, vigour);
    eng::NotificationCenter::getInstance()->postNotification(Notify::kShowBenefits, "11");
    app->advance(0.3);
    ASSERT_NE(windowIn(*app), nullptr);
  }
  std::vector<std::string> claims() const {
    std::vector<std::string> out;
    for (const std::string& u : transport->urls())
      if (u.find("/logic/getReward.php") != std::string::npos) out.push_back(u);
    return out;
  }

  std::unique_ptr<AppHarness> app;
  HoldingTransport* transport = nullptr;
};

// A, B and C: C's threshold is the week's progress exactly, B is taken, A is long reached.
const char* kLadderABC = "1$6$2/100$0%2$30$1/5*2/50$1%3$30$1/100*2/500$0";

TEST_F(BenefitsWindow, RowsShowTheTopRungFirstWithTheirProgressAndButtons) {
  ASSERT_NO_FATAL_FAILURE(open(kLadderABC, "101$10$3/2$0%102$3$21/1$0", 30, 5));
  EXPECT_EQ(windowIn(*app)->getType(), WELFARE_RECHARGE);
  EXPECT_EQ(tabPicture(*app, WeeklyBenefits::kTagRechargeTab), "z_chongzhifuli.png");
  EXPECT_EQ(tabPicture(*app, WeeklyBenefits::kTagVigourTab), "w_rankingBlock.png");
  struct Case {
    int row;
    Row want;
  } recharge[] = {
      {0, {U8(u8"薄荷x500+钻石x100\n本周累计冲值满30元"), "(30/30)", "h_get_email_activity.png", kGreen}},
      {1, {U8(u8"薄荷x50+钻石x5\n本周累计冲值满30元"), "(30/30)", "h_get_email_activity2.png", kGreen}},
      {2, {U8(u8"薄荷x100\n本周累计冲值满6元"), "(30/6)", "h_get_email_activity.png", kGreen}},
  };
  for (const Case& c : recharge) {
    Row got = rowOf(*app, c.row);
    EXPECT_EQ(got.text, c.want.text) << c.row;
    EXPECT_EQ(got.progress, c.want.progress) << c.row;
    EXPECT_EQ(got.button, c.want.button) << c.row;
    EXPECT_EQ(got.progressColour, c.want.progressColour) << c.row;
  }

  // The other tab: its picture and the vigour ladder, the first rung out of reach.
  ASSERT_TRUE(app->tap(tabButton(*app, WeeklyBenefits::kTagVigourTab)));
  EXPECT_EQ(windowIn(*app)->getType(), WELFARE_VIGOUR);
  EXPECT_EQ(tabPicture(*app, WeeklyBenefits::kTagRechargeTab), "w_rankingBlock.png");
  EXPECT_EQ(tabPicture(*app, WeeklyBenefits::kTagVigourTab), "z_huolifuli.png");
  Case vigour[] = {
      {0, {U8(u8"彩色球x1\n本周累计活力满3点"), "(5/3)", "h_get_email_activity.png", kGreen}},
      {1, {U8(u8"体力x2\n本周累计活力满10点"), "(5/10)", "h_get_email_activity1.png", kRed}},
  };
  for (const Case& c : vigour) {
    Row got = rowOf(*app, c.row);
    EXPECT_EQ(got.text, c.want.text) << c.row;
    EXPECT_EQ(got.progress, c.want.progress) << c.row;
    EXPECT_EQ(got.button, c.want.button) << c.row;
    EXPECT_EQ(got.progressColour, c.want.progressColour) << c.row;
  }
}

TEST_F(BenefitsWindow, TheFirstRowClaimsTheTopRungOnceWithItsBundle) {
  ASSERT_NO_FATAL_FAILURE(open(kLadderABC, "101$10$3/2$0", 30, 5));
  ASSERT_TRUE(tapRow(*app, 0));
  // Pressed again at once, and again from code before the reply: still one claim.
  ASSERT_TRUE(tapRow(*app, 0));
  EXPECT_FALSE(windowIn(*app)->getList()->claimRow(0));
  ASSERT_EQ(claims().size(), 1u);
  EXPECT_EQ(queryValue(claims()[0], "type"), "6");
  EXPECT_EQ(queryValue(claims()[0], "messageId"), "3");
  EXPECT_EQ(queryValue(claims()[0], "uid"), "7");
  EXPECT_EQ(gdm()->getLingQuFrameType(), FRAME_WELFARE);
  EXPECT_EQ(gdm()->getLingQuRewardType(), 3);
  EXPECT_EQ(gdm()->getLingQuNum(), 0);
  const ACTIVITY sent = gdm()->getActivityInfo();
  EXPECT_EQ(sent.mint, 500);
  EXPECT_EQ(sent.crystal, 100);
  EXPECT_EQ(sent.heart, 0);
}

TEST_F(BenefitsWindow, ARungTakenOrOutOfReachSendsNothing) {
  ASSERT_NO_FATAL_FAILURE(open(kLadderABC, "101$10$3/2$0", 30, 5));
  ASSERT_TRUE(tapRow(*app, 1));  // taken
  ASSERT_TRUE(app->tap(tabButton(*app, WeeklyBenefits::kTagVigourTab)));
  ASSERT_TRUE(tapRow(*app, 0));  // 5 of 10
  EXPECT_TRUE(claims().empty());
  // Each press still sounds.
  const auto played = app->audio("playEffect");
  EXPECT_EQ(std::count(played.begin(), played.end(), MusicManager::effectFile(32)), 2);
}

TEST_F(BenefitsWindow, AClaimTheServerRefusesChangesNothingShownAndMayBeTriedAgain) {
  ASSERT_NO_FATAL_FAILURE(open(kLadderABC, "101$10$3/2$0", 30, 5));
  const Row before = rowOf(*app, 0);
  const UserSelf self = UserManager::shareManager()->getUserInfo();
  ASSERT_TRUE(tapRow(*app, 0));
  ASSERT_EQ(transport->size(), 1u);
  transport->answer(0, U8(u8"head=2?result=0?error=还没有达到领取条件"));
  app->advance(0.1);
  auto* frame = dynamic_cast<Frame*>(app->find({TAG_FRAME}));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getFrameType(), FRAME_SERVERMSG);
  ASSERT_NE(windowIn(*app), nullptr);
  const Row after = rowOf(*app, 0);
  EXPECT_EQ(after.text, before.text);
  EXPECT_EQ(after.progress, before.progress);
  EXPECT_EQ(after.button, before.button);
  EXPECT_EQ(UserManager::shareManager()->getUserInfo().mints, self.mints);
  // Once the message is read, the board under the still open window stays out of reach: its
  // options button, clear of the window's own buttons, opens nothing.
  ASSERT_TRUE(app->tap(app->find({TAG_FRAME, Frame::kMenuTag, Frame::kOkTag})));
  ASSERT_TRUE(
      app->tap(app->find({1, MainMenuScene::kTagMainBoard, MainBeginBoard::kTagSideMenu, MainBeginBoard::kTagOption})));
  EXPECT_EQ(app->find({TAG_OPTION}), nullptr);
  // The request is over: the rung may be claimed again.
  EXPECT_FALSE(windowIn(*app)->getList()->isClaimPending());
  EXPECT_TRUE(windowIn(*app)->getList()->claimRow(0));
}

TEST_F(BenefitsWindow, AnEmptyLadderShowsNoListButTheTabsAndCloseWork) {
  ASSERT_NO_FATAL_FAILURE(open("", "101$10$3/2$0", 0, 12));
  ASSERT_NE(windowIn(*app)->getList(), nullptr);
  EXPECT_EQ(windowIn(*app)->getList()->getTable(), nullptr);
  ASSERT_TRUE(app->tap(tabButton(*app, WeeklyBenefits::kTagVigourTab)));
  ASSERT_NE(windowIn(*app)->getList()->getTable(), nullptr);
  EXPECT_EQ(rowOf(*app, 0).button, "h_get_email_activity.png");
  ASSERT_TRUE(app->tap(tabButton(*app, WeeklyBenefits::kTagRechargeTab)));
  EXPECT_EQ(windowIn(*app)->getList()->getTable(), nullptr);

  eng::NotificationCenter::getInstance()->clearPostLog();
  ASSERT_TRUE(app->tap(tabButton(*app, WeeklyBenefits::kTagClose)));
  EXPECT_EQ(windowIn(*app), nullptr);
  EXPECT_EQ(countPosts(*app, Notify::kMainLayerShielded, 1), 1u);
  size_t badges = 0;
  for (auto& p : app->posts()) badges += p.name == Notify::kEmailNewBegin;
  EXPECT_EQ(badges, 1u);
  EXPECT_EQ(app->audio("playEffect").back(), MusicManager::effectFile(48));
  // Gone for good: a later refresh finds no window to rebuild.
  eng::NotificationCenter::getInstance()->postNotification(Notify::kBenefitFresh);
  EXPECT_EQ(windowIn(*app), nullptr);
}

TEST_F(BenefitsWindow, AMissingLadderShowsOneFreeRungThatClaimsIdZero) {
  ASSERT_NO_FATAL_FAILURE(open("0", "0", 0, 0));
  const Row r = rowOf(*app, 0);
  EXPECT_EQ(r.text, U8(u8"\n本周累计冲值满0元"));
  EXPECT_EQ(r.progress, "(0/0)");
  EXPECT_EQ(r.progressColour, kGreen);
  EXPECT_EQ(r.button, "h_get_email_activity.png");
  ASSERT_TRUE(tapRow(*app, 0));
  ASSERT_EQ(claims().size(), 1u);
  EXPECT_EQ(queryValue(claims()[0], "messageId"), "0");
}

// A new player on the reference server, whose vigour ladder starts with a rung reached at once.
class BenefitsLoopback : public readytest::Loopback {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(start(R"({"welfare": {"recharge": [[1, 6, "1/20*2/2000"]],
                                                  "vigour": [[101, 0, "2/1000*1/5"], [102, 10, "3/2"]]}})"));
    eng::NotificationCenter::getInstance()->postNotification(Notify::kShowBenefits, "11");
    app->advance(0.3);
    ASSERT_NE(windowIn(*app), nullptr);
  }
};

TEST_F(BenefitsLoopback, AReachedRungIsPaidShownAndThenTaken) {
  const UserSelf before = readytest::user()->getUserInfo();
  ASSERT_TRUE(app->tap(tabButton(*app, WeeklyBenefits::kTagVigourTab)));
  // Top rung first: 10 points is out of reach, the free one below it is not.
  EXPECT_EQ(rowOf(*app, 0).button, "h_get_email_activity1.png");
  ASSERT_EQ(rowOf(*app, 1).button, "h_get_email_activity.png");
  ASSERT_TRUE(tapRow(*app, 1));
  ASSERT_TRUE(waitFor(
      *app, [&] { return readytest::frameIn(*app) && rowOf(*app, 1).button == "h_get_email_activity2.png"; }, 10));
  EXPECT_EQ(readytest::frameIn(*app)->getFrameType(), FRAME_WELFARE);
  const UserSelf after = readytest::user()->getUserInfo();
  EXPECT_EQ(after.mints, before.mints + 1000);
  EXPECT_EQ(after.crystals, before.crystals + 5);
  // The rebuilt list still shows the ladder that was chosen.
  EXPECT_EQ(windowIn(*app)->getType(), WELFARE_VIGOUR);
  EXPECT_EQ(transport->urlsTo("/logic/getReward.php").size(), 1u);
  // Taken: a second press sends nothing.
  app->scene()->removeChildByTag(TAG_FRAME);
  ASSERT_TRUE(tapRow(*app, 1));
  EXPECT_EQ(transport->urlsTo("/logic/getReward.php").size(), 1u);
}

TEST_F(BenefitsLoopback, TheServerRefusesARungThePlayerHasNotEarned) {
  // The device believes in a week's recharge the server never saw.
  const UserSelf before = readytest::user()->getUserInfo();
  readytest::user()->freshUserData(userInfo({{0, std::to_string(before.uid)},
                                             {1, "cat"},
                                             {7, std::to_string(before.mints)},
                                             {8, std::to_string(before.crystals)},
                                             {27, "10"}}));
  eng::NotificationCenter::getInstance()->postNotification(Notify::kShowBenefits, "11");
  app->advance(0.3);
  ASSERT_EQ(rowOf(*app, 0).button, "h_get_email_activity.png");
  ASSERT_TRUE(tapRow(*app, 0));
  ASSERT_TRUE(waitFor(
      *app, [&] { return readytest::frameIn(*app) != nullptr; }, 10));
  EXPECT_EQ(readytest::frameIn(*app)->getFrameType(), FRAME_SERVERMSG);
  EXPECT_EQ(rowOf(*app, 0).button, "h_get_email_activity.png");
  EXPECT_EQ(readytest::user()->getUserInfo().crystals, before.crystals);
  EXPECT_EQ(readytest::user()->getUserInfo().mints, before.mints);
}

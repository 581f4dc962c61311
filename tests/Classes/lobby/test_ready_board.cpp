// The ready board through the main menu and fingers: prices, free and paid props, locks, Back, the
// bullet panel and Start's guards; then Start and the bullet upgrade against the reference server.
#include <gtest/gtest.h>

#include "ReadyBoardTestSupport.h"
#include "RequestTestSupport.h"
#include "round/GameUI.h"

using namespace readytest;

namespace {

// Opens the ready board over the main menu for a chosen player and works it with taps. SetUp
// reaches the menu and installs a transport that gives every request the same blank answer while
// recording its address, so cases can prove that nothing was sent. open() puts catalogue and
// player in place before the board is built from them; after that, taps move mints and props
// between the player and the board, and the notification log shows what the board told the other
// screens.
class ReadyBoardScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    gotoMainMenu(app);
    // The weekly login box that opens by itself is not what these cases are about.
    user()->setSignInPending(false);
    script = installScript([](const std::string&) { return ScriptedTransport::Answer{false, 0, {}}; });
  }
  // The default "0" stands for no buffs. The check inside is an EXPECT because an ASSERT cannot
  // return from a function that yields a value; callers therefore assert on the pointer again
  // before using it.
  ReadyBoard* open(const Player& p, const std::string& buffs = "0") {
    catalogue(buffs);
    player(p);
    ReadyBoard* board = openBoard(app);
    EXPECT_NE(board, nullptr);
    return board;
  }
  eng::Node* cell(ReadyBoard* board, int i) { return cellOf(app, board, i); }

  AppHarness app;
  ScriptedTransport* script = nullptr;
};

}  // namespace

TEST_F(ReadyBoardScreen, SlidesInOverTheMainMenuAndHidesTheMainBoard) {
  catalogue();
  player({});
  eng::NotificationCenter::getInstance()->postNotification(Notify::kShowReadyBoard, "11");
  ReadyBoard* board = boardIn(app);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->getZOrder(), 3);
  EXPECT_FLOAT_EQ(board->getPositionY(), -1000);
  // (0 + 0.7 x 1000 + 1000) / 4500 seconds to (0, 0), then the main board goes out of sight.
  EXPECT_NEAR(board->slideSeconds(), 1700.0f / 4500, 1e-4);
  EXPECT_EQ(countPosts(app, Notify::kMainSceneSetVisual, 0), 0u);
  app.advance(0.4);
  EXPECT_FLOAT_EQ(board->getPositionY(), 0);
  EXPECT_EQ(countPosts(app, Notify::kMainSceneSetVisual, 0), 1u);
  if (eng::Node* mainBoard = app.find({1, MainMenuScene::kTagMainBoard})) {
    EXPECT_FALSE(mainBoard->isVisible());
  }
}

// Truncation comes once, after both factors. For type 22 with the active buff, 35 x 0.9 x 0.9 =
// 28.35 gives 28; cutting 31.5 to 31 first would have led to 27.9 and so to 27.
TEST_F(ReadyBoardScreen, PricesAreDiscountedInSinglePrecisionAndTruncated) {
  struct Case {
    int type;
    const char* buffs;
    int price;
  } cases[] = {
      {21, "0", 90},          // 100 x 0.9
      {22, "1%3$1$0.9", 28},  // (35 x 0.9) x 0.9 = 28.35
      {22, "1%3$0$0.5", 31},  // an inactive buff does not count: 31.5
      {29, "0", 90},          // not in the catalogue: the first entry's price
  };
  for (const Case& c : cases) {
    catalogue(c.buffs);
    EXPECT_EQ(DialogBase::propPrice(c.type), c.price) << c.type << " " << c.buffs;
  }
}

// The balance runs 500, 419, 391 as two props are taken, 472 when the first is given back, and 229
// after the third costs 243. Back then returns 28 + 243 = 271, which makes 500 again.
TEST_F(ReadyBoardScreen, PaidPropsAreChargedAtOnceAndBackReturnsExactlyTheTotalSpend) {
  ReadyBoard* board = open({.mints = 500}, "1%3$1$0.9");
  ASSERT_NE(board, nullptr);
  // The cell shows the catalogue price, the discount mark and what it costs today.
  EXPECT_EQ(digitsOf(cell(board, 0), DialogBase::kTagPrice), "100");
  EXPECT_NE(cell(board, 0)->getChildByTag(DialogBase::kTagDiscountMark), nullptr);
  EXPECT_EQ(digitsOf(cell(board, 0), DialogBase::kTagDiscountPrice), "81");  // (100 x 0.9) x 0.9
  EXPECT_EQ(digitsOf(cell(board, 1), DialogBase::kTagDiscountPrice), "28");

  tapCell(app, board, 0);
  tapCell(app, board, 1);
  EXPECT_EQ(user()->getTotalMints(), 500 - 81 - 28);
  EXPECT_EQ(board->getTotalSpend(), 109);
  EXPECT_EQ(board->getPropList()->getSelectPropsVector(), (std::vector<int>{21, 22}));
  // The posts carry the running total, not the price of the prop just tapped: 81, then 81 + 28 =
  // 109.
  EXPECT_EQ(postedTexts(app, Notify::kReadyProposTotalSpend), (std::vector<std::string>{"81", "109"}));
  EXPECT_NE(cell(board, 0)->getChildByTag(DialogBase::kTagCellBack), nullptr);
  EXPECT_EQ(dynamic_cast<eng::Sprite*>(cell(board, 0)->getChildByTag(DialogBase::kTagCellBack))->getPictureName(),
            "x_selectbacsDown.png");

  // Giving one back refunds exactly its price.
  tapCell(app, board, 0);
  EXPECT_EQ(user()->getTotalMints(), 500 - 28);
  EXPECT_EQ(board->getTotalSpend(), 28);
  EXPECT_EQ(board->getPropList()->getSelectPropsVector(), (std::vector<int>{22}));
  tapCell(app, board, 2);  // 300 x 0.9 x 0.9 = 243
  EXPECT_EQ(user()->getTotalMints(), 500 - 28 - 243);

  // Clearing the log here makes the counts below belong to Back alone.
  eng::NotificationCenter::getInstance()->clearPostLog();
  tapButton(app, board, ReadyBoard::kTagBack);
  EXPECT_EQ(user()->getTotalMints(), 500);
  EXPECT_EQ(boardIn(app), nullptr);
  EXPECT_EQ(countPosts(app, Notify::kMainLayerShielded, 1), 1u);
  EXPECT_EQ(countPosts(app, Notify::kMainSceneSetVisual, 1), 1u);
  EXPECT_EQ(postCount(app, Notify::kShopFreshdata), 1u);
  // The main board is back in sight.
  if (eng::Node* mainBoard = app.find({1, MainMenuScene::kTagMainBoard})) {
    EXPECT_TRUE(mainBoard->isVisible());
  }
}

// With no mints at all, the owned stock of 2 has to cover the choice. Selecting takes one from the
// stock and deselecting puts it back, so the count goes 2, 1, 2 while the spend stays 0 and no
// total is posted.
TEST_F(ReadyBoardScreen, OwnedPropsAreFreeAndComeBackWhenDeselected) {
  ReadyBoard* board = open({.mints = 0, .owned = {{21, 2}}});
  ASSERT_NE(board, nullptr);
  eng::Node* c = cell(board, 0);
  EXPECT_NE(c->getChildByTag(DialogBase::kTagFreeMark), nullptr);
  EXPECT_EQ(c->getChildByTag(DialogBase::kTagMintIcon), nullptr);
  EXPECT_EQ(digitsOf(c, DialogBase::kTagFreeCount), "2");

  tapCell(app, board, 0);
  EXPECT_TRUE(board->getPropList()->isSelected(0));
  // Selected and paid are kept apart, so that giving the prop back restores the stock instead of
  // refunding mints that were never spent.
  EXPECT_FALSE(board->getPropList()->isPaid(0));
  EXPECT_EQ(digitsOf(cell(board, 0), DialogBase::kTagFreeCount), "1");
  EXPECT_EQ(user()->getTotalMints(), 0);
  EXPECT_EQ(board->getTotalSpend(), 0);
  EXPECT_TRUE(postedTexts(app, Notify::kReadyProposTotalSpend).empty());

  tapCell(app, board, 0);
  EXPECT_FALSE(board->getPropList()->isSelected(0));
  EXPECT_EQ(digitsOf(cell(board, 0), DialogBase::kTagFreeCount), "2");
  EXPECT_EQ(user()->getTotalMints(), 0);
  EXPECT_TRUE(board->getPropList()->getSelectPropsVector().empty());
}

// The prop costs 90, so 89 mints miss it by one. The refusal comes before any change: no
// selection, no charge, no spend.
TEST_F(ReadyBoardScreen, TooLittleMintOpensTheMintFrameAndChangesNothing) {
  ReadyBoard* board = open({.mints = 89});
  ASSERT_NE(board, nullptr);
  tapCell(app, board, 0);
  ASSERT_NE(frameIn(app), nullptr);
  EXPECT_EQ(frameIn(app)->getFrameType(), FRAME_NOMINT);
  EXPECT_FALSE(board->getPropList()->isSelected(0));
  EXPECT_EQ(user()->getTotalMints(), 89);
  EXPECT_EQ(board->getTotalSpend(), 0);
}

// With 5000 mints the player could afford the prop, so it is the lock that stops the tap. Cell 6
// is the last open one beside it, and no message frame appears for a locked cell.
TEST_F(ReadyBoardScreen, ALockedCellShowsItsLevelAndIgnoresTheFinger) {
  ReadyBoard* board = open({.mints = 5000});
  ASSERT_NE(board, nullptr);
  eng::Node* c = cell(board, 7);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->getChildByTag(DialogBase::kTagLockBlock), nullptr);
  EXPECT_NE(c->getChildByTag(DialogBase::kTagLockIcon), nullptr);
  EXPECT_EQ(digitsOf(c, DialogBase::kTagLockGrade), "5");
  EXPECT_EQ(cell(board, 6)->getChildByTag(DialogBase::kTagLockBlock), nullptr);
  tapCell(app, board, 7);
  EXPECT_FALSE(board->getPropList()->isSelected(7));
  EXPECT_EQ(user()->getTotalMints(), 5000);
  EXPECT_EQ(frameIn(app), nullptr);
}

TEST_F(ReadyBoardScreen, TheTutorialTouchesACellAsAFingerWould) {
  ReadyBoard* board = open({.mints = 500});
  ASSERT_NE(board, nullptr);
  // The payload is the cell's index, not its prop type: 1 picks the second cell, type 22, at 35 x
  // 0.9 = 31.5, cut to 31.
  eng::NotificationCenter::getInstance()->postNotification(Notify::kGuidSelectPro, 1);
  EXPECT_TRUE(board->getPropList()->isSelected(1));
  EXPECT_EQ(user()->getTotalMints(), 500 - 31);
}

// Props keep the order in which they were chosen, as 28/21/23 shows, and are not sorted. A taken
// boost is appended as one more entry, 111 or 112, and on its own it stands without a slash.
TEST_F(ReadyBoardScreen, PropTextListsThePropsInOrderThenTheTakenBoost) {
  struct Case {
    std::vector<int> props;
    bool zidan, twice;
    const char* text;
  } cases[] = {
      {{}, false, false, ""},
      {{}, true, false, "111"},
      {{21, 25}, false, true, "21/25/112"},
      {{28, 21, 23}, false, false, "28/21/23"},
  };
  for (const Case& c : cases) {
    // Both flags live in the shared director, so each case sets both and inherits nothing from the
    // one before.
    director()->setTuiSongZiDan(c.zidan);
    director()->setTuiSongDouble(c.twice);
    EXPECT_EQ(ReadyBoard::splistPro(c.props), c.text);
  }
}

TEST_F(ReadyBoardScreen, StartWithoutAHeartOpensTheHeartFrameAndSendsNothing) {
  ReadyBoard* board = open({.hearts = 0});
  ASSERT_NE(board, nullptr);
  tapButton(app, board, ReadyBoard::kTagStart);
  // Two seconds are longer than a heart's flight, so a request sent at the end of one would have
  // shown up by now.
  app.advance(2);
  ASSERT_NE(frameIn(app), nullptr);
  EXPECT_EQ(frameIn(app)->getFrameType(), FRAME_NOLOVEHEART);
  EXPECT_TRUE(script->urls().empty());
  EXPECT_EQ(user()->getUserOwnLoveHeartNums(), 0);
  // The start state stays idle and the board unshielded, so the player can press Start again after
  // getting hearts.
  EXPECT_EQ(board->getStartState(), ReadyBoard::START_IDLE);
  EXPECT_EQ(countPosts(app, Notify::kMainLayerShielded, 0), 0u);
  EXPECT_EQ(director()->getBestScoreBefore(), 1234);
}

// The active buff of 0.5 adds half of the attack, 40 x 0.5 = 20. A pet adds its skill value as a
// percentage, 40 x 15 / 100 = 6, but only with the bullet damage skill: the pet with value 50 and
// no skill yields no entry at all.
TEST_F(ReadyBoardScreen, BulletPanelShowsTheBuffAndPetBonusesAndTheDiscountedUpgrade) {
  catalogue("1%2$1$0.5");
  gdm()->initDiscountInfo("0.8%0.9");
  player({});
  user()->freshBulletData("3$40$250$10");
  ReadyBoard* board = openBoard(app);
  ASSERT_NE(board, nullptr);
  PETDATA biter;
  biter.skillType = PETSKILL_BULLET_DAMAGE;
  biter.skillValue = 15;
  PETDATA other;
  other.skillType = PETSKILL_NONE;
  other.skillValue = 50;
  board->setPetVec({biter, other, biter});
  board->freshBulletInfoByPet({});  // takes the line-up from the pets again
  EXPECT_EQ(ReadyBoard::buffAttack(40), 20);
  EXPECT_EQ(ReadyBoard::petAttacks(40, {biter, other}), (std::vector<int>{6}));
  // The first of the two discount factors applies to the upgrade.
  EXPECT_EQ(ReadyBoard::bulletUpgradePrice(), 200);  // 250 x 0.8

  eng::Node* panel = board->getBulletPanel();
  EXPECT_EQ(digitsOf(panel, ReadyBoard::kTagBulletGrade), "3");
  EXPECT_EQ(digitsOf(panel, ReadyBoard::kTagBulletAttack), "40");
  EXPECT_EQ(digitsOf(panel, ReadyBoard::kTagBuffAttack), "20");
  STBButton* up = board->getButton(ReadyBoard::kTagUpBullet);
  EXPECT_EQ(digitsOf(up, ReadyBoard::kTagUpgradePrice), "200");
  EXPECT_NE(up->getChildByTag(ReadyBoard::kTagUpgradeDiscount), nullptr);
}

// The first case has mints to spare but stands at grade 10 of 10, so the top grade alone stops it.
// The second is at grade 2 and has 299 mints against a price of 300.
TEST_F(ReadyBoardScreen, UpgradeAtTheTopGradeOrWithoutMintOpensItsFrameAndSendsNothing) {
  struct Case {
    const char* bullet;
    int mints;
    int frame;
  } cases[] = {{"10$100$9000$10", 99999, FRAME_BULLETBEST}, {"2$20$300$10", 299, FRAME_NOMINT}};
  ReadyBoard* board = open({});
  ASSERT_NE(board, nullptr);
  for (const Case& c : cases) {
    user()->freshBulletData(c.bullet);
    // addMintNums takes a difference, so the current balance is subtracted to arrive at the case's
    // exact amount.
    user()->addMintNums(c.mints - user()->getTotalMints());
    tapButton(app, board, ReadyBoard::kTagUpBullet);
    ASSERT_NE(frameIn(app), nullptr) << c.bullet;
    EXPECT_EQ(frameIn(app)->getFrameType(), c.frame);
    // The frame has to go and the shield has to be lifted, or the next case would find the old
    // frame and its tap would be ignored.
    app.scene()->removeChildByTag(TAG_FRAME);
    eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
  }
  EXPECT_TRUE(script->urls().empty());
}

TEST_F(ReadyBoardScreen, TheMailBadgeFollowsTheUnreadMail) {
  ReadyBoard* board = open({});
  ASSERT_NE(board, nullptr);
  eng::Node* badge = board->getButton(ReadyBoard::kTagEmail)->getChildByTag(ReadyBoard::kTagEmailBadge);
  ASSERT_NE(badge, nullptr);
  // With no unread mail the badge exists but is hidden, so the same node can be followed when mail
  // arrives.
  EXPECT_FALSE(badge->isVisible());
  user()->setEmailNums("2");
  eng::NotificationCenter::getInstance()->postNotification(Notify::kEmailNewRead, "");
  EXPECT_TRUE(badge->isVisible());
}

// ---- against the reference server ----------------------------------------------------------------

class ReadyBoardLoopback : public Loopback {};

// The heart is spent on the device at the tap, 5 to 4, and is not taken a second time when the
// round begins. Prop 21 comes from the player's own stock, travels in the request as "21" and
// reaches the round through the director's tool list.
TEST_F(ReadyBoardLoopback, StartTappedTwiceStartsOneRoundWithTheChosenProps) {
  start();
  ReadyBoard* board = openBoard(*app);
  ASSERT_NE(board, nullptr);
  ASSERT_EQ(user()->getUserOwnLoveHeartNums(), 5);
  ASSERT_GT(user()->getUserPropsNumsByPROPSTYPE(21), 0);
  tapCell(*app, board, 0);
  tapButton(*app, board, ReadyBoard::kTagStart);
  EXPECT_EQ(board->getStartState(), ReadyBoard::START_SPENDING);
  EXPECT_EQ(user()->getUserOwnLoveHeartNums(), 4);
  // The second tap lands while the heart flies: the board is shielded and Start is taken.
  board->buttonOver(board->getButton(ReadyBoard::kTagStart));
  app->tap(board->getButton(ReadyBoard::kTagStart));
  ASSERT_TRUE(waitFor(
      *app, [&] { return SceneManager::sharedManager()->getCurrentScene() == SCENE_GAME; }, 10));
  // Another second gives a second request time to turn up before they are counted.
  app->advance(1);
  const auto starts = transport->urlsTo("/logic/startGame.php");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(queryValue(starts[0], "prop"), "21");
  EXPECT_EQ(director()->getToolVec(), (std::vector<int>{21}));
  EXPECT_EQ(user()->getUserOwnLoveHeartNums(), 4);
  EXPECT_EQ(user()->getUserPropsNumsByPROPSTYPE(21), 0);
}

// Device and server disagree on purpose: the device believes it has 1000 mints and lets the prop
// be bought, while the server has none and refuses. The spent heart comes back, but the price
// stays deducted because the prop is still selected on the open board; giving it back or leaving
// by Back is what returns mints.
TEST_F(ReadyBoardLoopback, AStartTheServerRefusesGivesTheHeartBackAndKeepsTheBoard) {
  // The server's account has no mint for a paid prop; this device still shows some.
  start(R"({"newPlayer": {"mint": 0, "diamonds": 30, "hearts": 5, "props": {}}})");
  user()->addMintNums(1000);
  ReadyBoard* board = openBoard(*app);
  ASSERT_NE(board, nullptr);
  const int price = DialogBase::propPrice(21);
  ASSERT_GT(price, 0);
  tapCell(*app, board, 0);
  ASSERT_EQ(user()->getTotalMints(), 1000 - price);
  tapButton(*app, board, ReadyBoard::kTagStart);
  ASSERT_TRUE(waitFor(
      *app, [&] { return frameIn(*app) != nullptr; }, 10));
  EXPECT_EQ(frameIn(*app)->getFrameType(), FRAME_SERVERMSG);
  EXPECT_EQ(transport->urlsTo("/logic/startGame.php").size(), 1u);
  EXPECT_EQ(user()->getUserOwnLoveHeartNums(), 5);
  EXPECT_EQ(user()->getTotalMints(), 1000 - price);
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_MAINMENU);
  EXPECT_EQ(boardIn(*app), board);
  EXPECT_EQ(board->getTotalSpend(), price);
  EXPECT_EQ(board->getPropList()->getSelectPropsVector(), (std::vector<int>{21}));
  // The board takes touches again and Start may be pressed once more.
  EXPECT_FALSE(board->isBlocked());
  EXPECT_EQ(board->getStartState(), ReadyBoard::START_IDLE);
}

// The upgrade goes out as a purchase with propId -1. Grade, charge and panel are measured against
// values taken before the tap, so the case does not depend on the server's starting numbers.
TEST_F(ReadyBoardLoopback, TheBulletUpgradeIsBoughtAndShown) {
  start();
  ReadyBoard* board = openBoard(*app);
  ASSERT_NE(board, nullptr);
  // A copy, not a reference: it has to keep the old grade, mints and price while the reply changes
  // the player.
  const UserSelf before = user()->getUserInfo();
  ASSERT_LT(before.bulletGrade, before.bulletMaxGrade);
  tapButton(*app, board, ReadyBoard::kTagUpBullet);
  ASSERT_TRUE(waitFor(
      *app, [&] { return user()->getUserInfo().bulletGrade == before.bulletGrade + 1; }, 10));
  app->frame();
  const auto buys = transport->urlsTo("/logic/buyProp.php");
  ASSERT_EQ(buys.size(), 1u);
  EXPECT_EQ(queryValue(buys[0], "propId"), "-1");
  EXPECT_EQ(user()->getTotalMints(), before.mints - before.bulletUpgradePrice);
  ASSERT_NE(frameIn(*app), nullptr);
  EXPECT_EQ(frameIn(*app)->getFrameType(), FRAME_BULLETUP);
  EXPECT_EQ(digitsOf(board->getBulletPanel(), ReadyBoard::kTagBulletGrade), std::to_string(before.bulletGrade + 1));
}

// ---- over the round screen, after a round ---------------------------------------------------------

TEST_F(ReadyBoardScreen, OverTheRoundScreenBackAndStartStayInTheGameScene) {
  // The start request's answer waits until the case has looked at the board.
  // The flag outlives the case: the transport's worker may look at it after the case is over.
  auto release = std::make_shared<std::atomic<bool>>(false);
  // A failed ASSERT leaves the case early, and the destructor still sets the flag then. Without it
  // the transport's worker would wait in its loop without end.
  struct Release {
    std::shared_ptr<std::atomic<bool>> flag;
    ~Release() { *flag = true; }
  } releaseAtEnd{release};
  // The callback captures the shared pointer by value, which keeps the flag alive for as long as
  // the callback itself exists.
  script = installScript([release](const std::string&) {
    while (!*release) ::usleep(1000);
    return ScriptedTransport::Answer{false, 0, {}};
  });
  catalogue();
  player({.mints = 500});
  SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
  app.advance(0.5);
  // Kept for comparison at the end, where a replay must still be in this very scene object and not
  // in a new one of the same kind.
  eng::Scene* roundScene = app.scene();
  GameUI* screen = GameUI::sharedManager();
  ASSERT_NE(screen, nullptr);
  screen->showReadyBoard();
  app.advance(0.6);
  auto* board = dynamic_cast<ReadyBoard*>(screen->getChildByTag(GameUI::kTagReadyBoard));
  ASSERT_NE(board, nullptr);
  EXPECT_FLOAT_EQ(board->getPositionY(), 0);
  tapCell(app, board, 0);
  ASSERT_EQ(user()->getTotalMints(), 410);

  // Leaves just the posts made by Back, so the missing kMainSceneSetVisual is about this press:
  // over the round screen there is no main board to bring back.
  eng::NotificationCenter::getInstance()->clearPostLog();
  tapButton(app, board, ReadyBoard::kTagBack);
  EXPECT_EQ(user()->getTotalMints(), 500);
  EXPECT_EQ(screen->getChildByTag(GameUI::kTagReadyBoard), nullptr);
  EXPECT_EQ(screen->getChildByTag(GameUI::kTagGoodsMenu), nullptr);
  EXPECT_GE(countPosts(app, Notify::kMainLayerShielded, 1), 1u);
  EXPECT_EQ(countPosts(app, Notify::kMainSceneSetVisual, 1), 0u);

  // A replay: the server's yes hands the props over and the round scene stays.
  screen->showReadyBoard();
  app.advance(0.6);
  // Back removed the first board, so the old pointer must not be used and the new board is looked
  // up again.
  board = dynamic_cast<ReadyBoard*>(screen->getChildByTag(GameUI::kTagReadyBoard));
  ASSERT_NE(board, nullptr);
  tapCell(app, board, 1);
  board->gameStart();
  // Long enough for the heart to land and the request to go out. The transport is still holding
  // its answer, so the board rests in START_SENT.
  app.advance(1.4);
  ASSERT_EQ(board->getStartState(), ReadyBoard::START_SENT);
  // Posting this by hand plays the part of the server's yes. The chosen prop, type 22 from cell 1,
  // is then handed to the director.
  eng::NotificationCenter::getInstance()->postNotification(Notify::kStartGame, "");
  EXPECT_EQ(director()->getToolVec(), (std::vector<int>{22}));
  app.advance(0.1);
  EXPECT_EQ(app.scene(), roundScene);
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_GAME);
}

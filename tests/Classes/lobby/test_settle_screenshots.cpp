// The main menu and the settlement drawn by the real SDL backend off-screen and saved under
// screenshots/ in the build tree for a person to look at: the main menu with its board and goods
// menu, the settlement rolling and finished with the new-best stamp, the level-up frame and a
// first-kill frame. The checks hold what the pictures must show: numbers inside their frames and
// buttons on the screen.
#ifdef QUILLET_HAVE_SDL
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "Base/MainMenuScene.h"
#include "ScreenshotTestSupport.h"
#include "SettleTestSupport.h"
#include "eng/Director.h"
#include "eng/LabelAtlas.h"
#include "lobby/GoodsMenu.h"
#include "lobby/MainBeginBoard.h"
#include "ui/Frame.h"
#include "ui/STBButton.h"

namespace {

// Order matters: boot launches, installs the scripted replies and logs in, and endRound relies on
// the profile that login filled.
class SettleOnScreen : public ScreenshotTest {
 protected:
  void boot(const ScriptedAccount& account) {
    ASSERT_NO_FATAL_FAILURE(launchOffScreen("settle"));
    installScript(scriptFor(account));
    advance(4.5);
    HttpManager::getInstance()->HttpSendData(HTTP_LOGIN, loginQueryFor("shot-player"));
    // A uid of -1 means the login reply has not been taken in yet, so frames keep running until it
    // changes.
    ASSERT_TRUE(waitReal([] { return profile()->getUid() != -1; }, 10));
  }
  // Draws frames until pred holds and sleeps a millisecond after each, so replies have real time
  // to arrive. The limit counts passes: 10 seconds gives 10000 passes, and the real wait is longer
  // by the time the frames take. The last check catches a change made by the final frame.
  template <class Pred>
  bool waitReal(Pred pred, double maxSeconds) {
    for (long i = 0, n = static_cast<long>(maxSeconds * 1000); i < n; ++i) {
      if (pred()) return true;
      frame();
      ::usleep(1000);
    }
    return pred();
  }
  // The round ends with that score; the settlement opens once the server's reply is in.
  AccountUI* endRound(int finalScore, int stage) {
    SceneManager::sharedManager()->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
    advance(0.2);
    GameDirector* d = director();
    d->pauseRuning();
    // The final score depends on the player's grade, so the board score is worked back from it to
    // make the settlement show finalScore.
    d->addScore(boardScoreFor(finalScore, profile()->getUserInfo().grade), SCORE_CUBE);
    // The count starts at 1, so stage 7 takes six upgrades.
    for (int s = 1; s < stage; ++s) d->guankaUpgrad();
    d->addBoHeNum(37);
    d->setGameState(ROUND_GAMEOVER);
    d->commitSeverData();
    waitReal([] { return AccountUI::openSettlement() != nullptr; }, 30);
    // Null when the wait ran out; callers must check before using it.
    return AccountUI::openSettlement();
  }
  // A node lies whole inside the visible screen.
  static bool onScreen(const eng::Node* n) {
    const eng::Rect r = n->worldBoundingBox();
    return r.minX() >= 0 && r.maxX() <= 720 && r.minY() >= 0 && r.maxY() <= 1280;
  }
  // Compares world boxes, so the nodes may have different parents; touching edges count as inside.
  static bool inside(const eng::Node* inner, const eng::Node* outer) {
    const eng::Rect a = inner->worldBoundingBox(), b = outer->worldBoundingBox();
    return a.minX() >= b.minX() && a.maxX() <= b.maxX() && a.minY() >= b.minY() && a.maxY() <= b.maxY();
  }
};

TEST_F(SettleOnScreen, TheMainMenuWithItsBoardAndGoodsMenu) {
  ScriptedAccount account;
  account.unread = 2;
  account.crystals = 128;
  // Taken from the game's own experience table, so the player stays 900 points past that grade's
  // mark if the table changes.
  account.experience = GameDataManager::getlastAllNeedExperceByGrade(6) + 900;
  boot(account);
  // The menu is opened only after login, so it is built from the account's balances and unread
  // mail.
  SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
  advance(0.8);
  auto* scene = eng::Director::getInstance()->getRunningScene();
  auto* board = dynamic_cast<MainBeginBoard*>(scene->getChildByTag(1)->getChildByTag(MainMenuScene::kTagMainBoard));
  auto* goods = dynamic_cast<GoodsMenu*>(scene->getChildByTag(1)->getChildByTag(MainMenuScene::kTagGoodsMenu));
  ASSERT_NE(board, nullptr);
  ASSERT_NE(goods, nullptr);
  for (int tag :
       {MainBeginBoard::kTagAchieve, MainBeginBoard::kTagStart, MainBeginBoard::kTagOption, MainBeginBoard::kTagTask,
        MainBeginBoard::kTagEmail, MainBeginBoard::kTagMap, MainBeginBoard::kTagBenefits})
    EXPECT_TRUE(onScreen(board->getButton(tag))) << tag;
  EXPECT_TRUE(board->isBadgeShown(MainBeginBoard::kTagEmail));
  EXPECT_TRUE(inside(goods->getChildByTag(GoodsMenu::kTagCrytalNums), goods->getChildByTag(GoodsMenu::kTagCrytalBack)));
  EXPECT_TRUE(inside(goods->getChildByTag(GoodsMenu::kTagMintNums), goods->getChildByTag(GoodsMenu::kTagMintBack)));
  shot("main_menu.png");
}

TEST_F(SettleOnScreen, TheSettlementRollingThenFinishedWithTheNewBestStamp) {
  ScriptedAccount account;
  account.bestScore = 30000;
  account.experience = GameDataManager::getlastAllNeedExperceByGrade(4) + 300;
  boot(account);
  AccountUI* s = endRound(123456, 7);
  ASSERT_NE(s, nullptr);
  // 123456 rolls up in 101 steps of 1234, one a frame, so half a second in the number is still
  // turning.
  advance(0.5);
  eng::Node* panel = s->getChildByTag(AccountUI::kTagPanel);
  EXPECT_TRUE(s->getIsRolling());
  EXPECT_TRUE(inside(panel->getChildByTag(AccountUI::kTagRollingScore), panel->getChildByTag(AccountUI::kTagInnerTop)));
  shot("settlement_rolling.png");
  ASSERT_TRUE(waitReal([s] { return s->getIsFinished(); }, 5));
  // The stamp appears oversized when the roll ends and takes about 0.3 seconds to land, with its
  // shine after that; the picture waits for both.
  advance(0.8);
  EXPECT_NE(panel->getChildByTag(AccountUI::kTagBestStamp), nullptr);
  // These buttons exist only once the roll-up has finished.
  for (int tag : {AccountUI::kTagShare, AccountUI::kTagOk})
    EXPECT_TRUE(onScreen(s->getChildByTag(AccountUI::kTagButtonMenu)->getChildByTag(tag))) << tag;
  shot("settlement_new_best.png");
}

TEST_F(SettleOnScreen, TheLevelUpFrameAndAFirstKillFrame) {
  ScriptedAccount account;
  account.levelUp = "1%3%3";
  account.newLevel = "2%5*6%0";
  account.experience = GameDataManager::getlastAllNeedExperceByGrade(2) + 10;
  boot(account);
  AccountUI* s = endRound(8800, 7);
  ASSERT_NE(s, nullptr);
  advance(1.0);
  auto* scene = eng::Director::getInstance()->getRunningScene();
  auto* f = dynamic_cast<Frame*>(scene->getChildByTag(TAG_FRAME));
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isLevelUpFrame());
  shot("settlement_level_up.png");
  // The level-up frame holds the settlement's contents back. Its OK builds them and starts the
  // roll-up, so without this call the wait below would run out.
  f->allCallBack(dynamic_cast<STBButton*>(f->getChildByTag(Frame::kMenuTag)->getChildByTag(Frame::kOkTag)));
  ASSERT_TRUE(waitReal([s] { return s->getIsFinished(); }, 5));
  advance(0.6);
  // Both frames use the same tag, and the first-kill frame opens only after the roll-up, so the
  // pointer is looked up again.
  f = dynamic_cast<Frame*>(scene->getChildByTag(TAG_FRAME));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getFrameType(), FRAME_FIRSTKILL);
  shot("settlement_first_kill.png");
}

}  // namespace
#endif

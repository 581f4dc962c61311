// The mailbox and the ranking detail card drawn by the real SDL backend off-screen, filled from the
// reference server's welcome mails and rivals, and saved under screenshots/ in the build tree for
// a person to look at. The checks hold what the pictures must show: the parts inside the screen
// and every mail's texts inside its cell.
#ifdef QUILLET_HAVE_SDL
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "Base/MainMenuScene.h"
#include "Base/SceneManager.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "LoopbackTestSupport.h"
#include "ScreenshotTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/CurlHttpTransport.h"
#include "eng/Director.h"
#include "eng/Label.h"
#include "eng/TableView.h"
#include "lobby/MainBeginBoard.h"
#include "net/HttpManager.h"
#include "net/ServerAddress.h"
#include "quillet/server/GameServer.h"
#include "social/Emailbox.h"
#include "social/RankView.h"
#include "social/RankingMain.h"
#include "ui/STBButton.h"

namespace {

// Each case calls boot() first, which brings up the off-screen app, the server and the login and
// ends on the main menu. From there the cases find nodes by tag under the running scene, act by
// click or direct call, and use waitReal() for whatever depends on an answer from the server.
// Positions are compared in world coordinates through inside(), and shot() comes after the checks,
// once the part to be pictured stands.
class MailRankOnScreen : public ScreenshotTest {
 protected:
  void boot() {
    // A fatal failure inside a helper ends only that helper, so the wrapper is needed to make
    // boot() return as well.
    ASSERT_NO_FATAL_FAILURE(launchOffScreen("mailrank"));
    ASSERT_NO_FATAL_FAILURE(startReferenceServer(server));
    installTransport<eng::CurlHttpTransport>();
    advance(4.5);
    HttpManager::getInstance()->HttpSendData(
        HTTP_LOGIN, HttpManager::formatQuery("channelId=%s&coordinate=%s;%s;%s&img=%s&sex=%s&username=%s",
                                             {"ch-1", "116.40", "39.90", "x", "3", "1", "shot-player"}));
    // A uid of -1 counts as not logged in yet. The menu must not be built before the answer has
    // replaced it.
    ASSERT_TRUE(waitReal([] { return UserManager::shareManager()->getUid() != -1; }, 10));
    // The weekly login box that opens by itself is not what these cases are about.
    UserManager::shareManager()->setSignInPending(false);
    announcementsAlreadyRead();
    SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
    advance(1.2);
  }
  // The base class winds down while the server still exists, and only then is the server
  // destroyed. The base address is not a member of the fixture and would outlast it, so it is
  // reset by hand.
  void TearDown() override {
    ScreenshotTest::TearDown();
    server.reset();
    setServerBaseUrl("");
  }
  // Runs up to maxSeconds * 1000 rounds of one frame and a sleep of a millisecond, so 10 means
  // 10000 rounds. The time a frame takes comes on top, which makes the real limit longer than the
  // number says. A condition that already holds costs no frame.
  template <class Pred>
  bool waitReal(Pred pred, double maxSeconds) {
    for (long i = 0, n = static_cast<long>(maxSeconds * 1000); i < n; ++i) {
      if (pred()) return true;
      frame();
      ::usleep(1000);
    }
    // Asked once more, so that a condition met by the very last frame still counts.
    return pred();
  }
  static eng::Scene* scene() { return eng::Director::getInstance()->getRunningScene(); }
  // Needs the main menu to be running: the child under tag 1 is used without a check. A node of
  // another type under the board's tag gives null.
  static MainBeginBoard* board() {
    return dynamic_cast<MainBeginBoard*>(scene()->getChildByTag(1)->getChildByTag(MainMenuScene::kTagMainBoard));
  }
  // Allows one unit of overhang on each side for rounding. Against a screen of 720 by 1280 a box
  // from -1 to 721 passes, one that starts at -1.5 does not.
  static bool inside(const eng::Node* n, const eng::Rect& r) {
    const eng::Rect b = n->worldBoundingBox();
    return b.minX() >= r.minX() - 1 && b.maxX() <= r.maxX() + 1 && b.minY() >= r.minY() - 1 && b.maxY() <= r.maxY() + 1;
  }

  std::unique_ptr<quillet::server::GameServer> server;
};

}  // namespace

TEST_F(MailRankOnScreen, TheMailboxWithTheWelcomeMails) {
  boot();
  scene()->removeChildByTag(TAG_WAITING);
  // The origin is the corner with the smallest x and y, so the offset moves the click off the
  // button's edge and into it.
  click(board()->getButton(MainBeginBoard::kTagEmail)->worldBoundingBox().origin + eng::Vec2(30, 30));
  auto* box = dynamic_cast<Emailbox*>(scene()->getChildByTag(TAG_EMAILBOX));
  ASSERT_NE(box, nullptr);
  // The box is there right after the click, but its view may still be null and has to be waited
  // for.
  ASSERT_TRUE(waitReal([box] { return box->getView() != nullptr; }, 10));
  advance(0.5);
  eng::TableView* table = box->getView()->getTable();
  for (int i = 0; i < table->numberOfCells(); ++i) {
    eng::TableViewCell* cell = table->cellAtIndex(i);
    // The table gives null for a row that has no cell at the moment, so the check covers the cells
    // that exist.
    if (!cell) continue;
    // The area takes its size from the constants and not from the cell's own box, so a cell
    // stretched by an overlong text cannot hide the overflow.
    const eng::Rect area(cell->worldBoundingBox().origin, {EmailView::kCellWidth, EmailView::kCellHeight});
    // The cast in the failure message relies on the group holding nothing but labels.
    for (const auto& label : cell->getChildByTag(ZembaTableview::kLabelGroupTag)->getChildren())
      EXPECT_TRUE(inside(label.get(), area))
          << "cell " << i << ": " << static_cast<eng::Label*>(label.get())->getString();
  }
  shot("mailbox.png");
}

TEST_F(MailRankOnScreen, TheDetailCardOfTheWorldsFirst) {
  boot();
  auto* ranking = dynamic_cast<RankingMain*>(board()->getChildByTag(MainBeginBoard::kTagRanking));
  ASSERT_NE(ranking, nullptr);
  ranking->openTab(RANKING_WORLD);
  ASSERT_TRUE(waitReal([ranking] { return ranking->getNode()->getList() != nullptr; }, 10));
  while (gdm()->IsHaveAnnouncement()) gdm()->removeAnnouncement();
  UserManager::shareManager()->initUserProNums(21, 1, 1);
  ASSERT_TRUE(ranking->getNode()->getList()->openDetail(0));
  advance(0.3);
  // The card is a child of the scene and not of the list that opened it.
  auto* card = dynamic_cast<RankTKNode*>(scene()->getChildByTag(RankView::kTagDetailCard));
  ASSERT_NE(card, nullptr);
  const eng::Rect screen(0, 0, 720, 1280);
  for (int tag : {RankTKNode::kTagName, RankTKNode::kTagScore, RankTKNode::kTagCaption, RankTKNode::kTagStage,
                  RankTKNode::kTagPet, RankTKNode::kTagHead})
    EXPECT_TRUE(inside(card->getChildByTag(tag), screen)) << tag;
  shot("rank_detail_card.png");
}
TEST_F(MailRankOnScreen, TheCityHintAndTheFriendsTabWithoutEntries) {
  boot();
  auto* ranking = dynamic_cast<RankingMain*>(board()->getChildByTag(MainBeginBoard::kTagRanking));
  ASSERT_NE(ranking, nullptr);
  // A list must have been there first. Otherwise the null checked further down could simply mean
  // that nothing had loaded yet.
  ASSERT_TRUE(waitReal([ranking] { return ranking->getNode()->getList() != nullptr; }, 10));
  gdm()->setRankingInfo("0");  // the city tab is open: its list comes back empty
  advance(1.2);
  RankingNode* node = ranking->getNode();
  ASSERT_EQ(node->getList(), nullptr);
  auto* hint = node->getChildByTag(RankingNode::kTagHint);
  ASSERT_NE(hint, nullptr);
  // Inside the panel's frame: 620 wide on the screen's middle.
  EXPECT_TRUE(inside(hint, eng::Rect(50, 0, 620, 1280)));
  shot("rank_city_hint.png");
  ranking->openTab(RANKING_FRIEND);
  advance(0.3);
  // The node is asked for again after the change of tab instead of using the pointer taken before
  // it.
  EXPECT_NE(ranking->getNode()->getChildByTag(RankingNode::kTagComingPicture), nullptr);
  shot("rank_friends_empty.png");
}
#endif  // QUILLET_HAVE_SDL

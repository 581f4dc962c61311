// The ready board and both boost offers drawn by the real SDL backend off-screen and saved under
// screenshots/ in the build tree for a person to look at: the board with a paid and a free prop
// chosen, a locked cell and today's discount; the high-energy bullet and the double cube offers.
// The checks hold what the pictures must show: the list inside the panel, the buttons on it and
// clear of each other, the offer's buttons on screen.
#ifdef QUILLET_HAVE_SDL
#include <gtest/gtest.h>

#include <string>

#include "Base/MainMenuScene.h"
#include "Base/NotificationNames.h"
#include "GameTestSupport.h"
#include "ScreenshotTestSupport.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/Menu.h"
#include "eng/TableView.h"
#include "eng/TableViewCell.h"
#include "lobby/DialogBase.h"
#include "lobby/LoveHeartMenu.h"
#include "lobby/ReadyBoard.h"
#include "pets_shops/ToolTuiSong.h"
#include "ui/STBButton.h"

namespace {

class ReadyBoardOnScreen : public ScreenshotTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(launchOffScreen("ready")); }
  eng::Scene* scene() { return eng::Director::getInstance()->getRunningScene(); }
  void player(int mints, int crystals, int hearts, const std::string& props) {
    UserManager::shareManager()->freshUserData(userInfo({{0, "7"},
                                                         {1, "cat"},
                                                         {4, "900"},
                                                         {7, std::to_string(mints)},
                                                         {8, std::to_string(crystals)},
                                                         {9, std::to_string(hearts)},
                                                         {23, props}}));
  }
  static eng::Rect box(const eng::Node* n) { return n->worldBoundingBox(); }
  static bool inside(const eng::Rect& inner, const eng::Rect& outer) {
    return inner.minX() >= outer.minX() - 0.5f && inner.maxX() <= outer.maxX() + 0.5f &&
           inner.minY() >= outer.minY() - 0.5f && inner.maxY() <= outer.maxY() + 0.5f;
  }
};

}  // namespace

TEST_F(ReadyBoardOnScreen, BoardWithChosenPropsALockAndADiscount) {
  toQuietMainMenu();
  auto* data = GameDataManager::sharedManager();
  data->setProsInf("8%21$300$1%22$400$1%23$300$2%24$300$9%25$500$4%26$600$6%27$500$8%28$800$10");
  data->setBufferInf("2%3$1$0.8%2$1$0.2");
  data->initDiscountInfo("0.8%0.9");
  data->setLoveTime(347);
  player(3000, 30, 3, "21*0*0$22*2*0$23*1*0$24*0*0$25*0*0$26*0*0$27*0*0$28*0*0");
  UserManager::shareManager()->freshBulletData("3$40$600$10");
  UserManager::shareManager()->setEmailNums("2");
  eng::NotificationCenter::getInstance()->postNotification(Notify::kShowReadyBoard, "11");
  advance(0.6);
  auto* board = dynamic_cast<ReadyBoard*>(scene()->getChildByTag(1)->getChildByTag(MainMenuScene::kTagReadyBoard));
  ASSERT_NE(board, nullptr);
  board->getPropList()->select(0);  // paid
  board->getPropList()->select(1);  // one of the two owned
  advance(0.3);
  shot("ready_board.png");

  const eng::Rect panel = box(board->getChildByTag(ReadyBoard::kTagBackground));
  eng::TableView* table = board->getPropList()->getTable();
  const eng::Rect list(table->convertToWorldSpace({0, 0}), table->getViewSize());
  EXPECT_TRUE(inside(list, panel));
  EXPECT_TRUE(inside(box(board->getHeartsPanel()->getChildByTag(0)), panel));
  const int tags[] = {ReadyBoard::kTagBack,   ReadyBoard::kTagStart, ReadyBoard::kTagUpBullet,
                      ReadyBoard::kTagOption, ReadyBoard::kTagEmail, ReadyBoard::kTagPetShop};
  for (int a : tags) {
    const eng::Rect ra = box(board->getButton(a));
    EXPECT_TRUE(inside(ra, panel)) << a;
    EXPECT_FALSE(ra.intersectsRect(list)) << a;
    for (int b : tags)
      if (a < b) {
        EXPECT_FALSE(ra.intersectsRect(box(board->getButton(b)))) << a << " " << b;
      }
  }
  // The cell whose prop is not open yet shows its lock.
  EXPECT_NE(table->cellAtIndex(3)->getChildByTag(DialogBase::kTagLockBlock), nullptr);
}

TEST_F(ReadyBoardOnScreen, BothBoostOffers) {
  toQuietMainMenu();
  GameDataManager::sharedManager()->setFrameZuanShiInfo("2%6%8");
  player(3000, 30, 4, "0");
  const std::pair<int, const char*> kinds[] = {{ToolTuiSong::OFFER_ZIDAN, "push_offer_bullets.png"},
                                               {ToolTuiSong::OFFER_DOUBLE, "push_offer_double.png"}};
  for (auto [kind, name] : kinds) {
    auto offer = ToolTuiSong::createWithKind(kind);
    ASSERT_NE(offer, nullptr);
    offer->setPosition(0, -1000);
    scene()->addChild(offer, 4);
    offer->showToolTuiSong();
    advance(0.5);
    shot(name);
    const eng::Rect screen(0, 0, 720, 1280);
    eng::Node* menu = offer->getChildByTag(ToolTuiSong::kTagMenu);
    for (int tag : {ToolTuiSong::kTagDecline, ToolTuiSong::kTagBuy})
      EXPECT_TRUE(inside(box(menu->getChildByTag(tag)), screen)) << name << " " << tag;
    EXPECT_TRUE(inside(box(offer->getChildByTag(ToolTuiSong::kTagTextBack)),
                       box(offer->getChildByTag(ToolTuiSong::kTagPicture))))
        << name;
    offer->removeFromParent();
  }
}
#endif

// The pet shop against the reference server on loopback, as a new player uses it: buy the first
// pet for all of the starting mint, put it on the first site, open the second site for the
// starting diamonds, and an upgrade the server refuses, which changes nothing on screen.
#include <gtest/gtest.h>

#include "PetShopTestSupport.h"
#include "lobby/ReadyBoardTestSupport.h"
#include "pets_shops/PetTK_CP.h"
#include "pets_shops/PetTK_PInfo.h"
#include "pets_shops/PetTK_PK.h"

namespace {

using namespace pettest;
using readytest::queryValue;

class PetShopLoopback : public readytest::Loopback {
 protected:
  PetShop* openShop() {
    ReadyBoard* board = readytest::openBoard(*app);
    if (!board || !app->tap(board->getButton(ReadyBoard::kTagPetShop))) return nullptr;
    app->advance(0.5);
    return shopIn(app->scene());
  }
  bool settled() {
    return waitFor(
        *app, [&] { return !app->scene()->getChildByTag(TAG_WAITING); }, 10);
  }
  // The pet at list position p of the shop's grid, tapped.
  void tapPet(PetShop* shop, int p) {
    PetView* grid = shop->getGrid();
    const int m = static_cast<int>(grid->listed().size());
    for (int b = 0; b < PetView::cellCountFor(m); ++b)
      for (bool upper : {true, false})
        if ((upper ? PetView::upperPosition(m, b) : PetView::lowerPosition(m, b)) == p) {
          const eng::Vec2 at = petPoint(grid, b, upper);
          app->frame();
          app->tapPoint(at);
          return;
        }
  }
  PetTK_PInfo* info(PetShop* shop) { return childOf<PetTK_PInfo>(shop); }
};

TEST_F(PetShopLoopback, NewPlayerBuysDeploysAndOpensASite) {
  ASSERT_NO_FATAL_FAILURE(start());
  PetShop* shop = openShop();
  ASSERT_NE(shop, nullptr);
  PetManager* pets = PetManager::shareManager();
  ASSERT_GE(pets->getPetCount(), 1);
  EXPECT_EQ(pets->getPointNum(), 1);
  EXPECT_EQ(readytest::user()->getTotalMints(), 3000);

  tapPet(shop, 0);
  ASSERT_NE(info(shop), nullptr);
  ASSERT_TRUE(app->tap(info(shop)->getButton(PetTK_PInfo::kTagBuy)));
  ASSERT_TRUE(settled());
  ASSERT_EQ(transport->urlsTo("/logic/buyPetInfo.php").size(), 1u);
  EXPECT_TRUE(pets->getAllPetInfo()[0].isOwned);
  EXPECT_EQ(readytest::user()->getTotalMints(), 0);
  EXPECT_EQ(info(shop), nullptr);
  eng::Node* overlay = shop->getChildByTag(PetTK_PInfo::kTagBuyOverlay);
  ASSERT_NE(overlay, nullptr);
  eng::Node* ok = nullptr;
  for (const auto& c : overlay->getChildren())
    if (auto* m = dynamic_cast<eng::Menu*>(c.get())) ok = m->getChildByTag(PetTK_PInfo::kTagBuyOverlayOk);
  ASSERT_TRUE(app->tap(ok));

  // Owned now: deploy it on the first site, which is free.
  tapPet(shop, 0);
  ASSERT_NE(info(shop), nullptr);
  ASSERT_TRUE(app->tap(info(shop)->getButton(PetTK_PInfo::kTagDeploy)));
  auto* chooser = childOf<PetTK_CP>(shop);
  ASSERT_NE(chooser, nullptr);
  ASSERT_TRUE(app->tap(chooser->getSiteButton(1)));
  ASSERT_TRUE(settled());
  const auto joins = transport->urlsTo("/logic/petJoin.php");
  ASSERT_EQ(joins.size(), 1u);
  EXPECT_EQ(queryValue(joins[0], "site"), "1");
  EXPECT_NE(joins[0].find("changePetId="), std::string::npos);
  EXPECT_EQ(queryValue(joins[0], "changePetId"), "");
  ASSERT_EQ(pets->getPetInfo().size(), 1u);
  auto* picture = shop->getSites()->getChildByTag<eng::Sprite>(PetShop::kFirstSitePicture);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->getPictureName(), "h_pet_1.png");
  EXPECT_TRUE(shop->isTouchOn());

  // The second site for the 30 starting diamonds.
  ASSERT_TRUE(app->tap(shop->getSiteButton(2)));
  auto* opener = childOf<PetTK_PK>(shop);
  ASSERT_NE(opener, nullptr);
  EXPECT_EQ(opener->getPrice(), 30);
  ASSERT_TRUE(app->tap(opener->getChildByTag(PetTK_PK::kTagMenu)->getChildByTag(PetTK_PK::kTagOpen)));
  ASSERT_TRUE(settled());
  EXPECT_EQ(pets->getPointNum(), 2);
  EXPECT_EQ(readytest::user()->getTotalCrytal(), 0);
  EXPECT_EQ(shop->getSiteButton(2)->getOnFrame(), "h_menu_pet.png");
  EXPECT_EQ(shop->getSiteButton(3)->getOnFrame(), "h_pet_break.png");
  EXPECT_TRUE(shop->isTouchOn());

  // Closed: the ready board takes the deployed pet as a pet of the next round.
  ASSERT_TRUE(app->tap(shop->getChildByTag(PetShop::kTagCloseMenu)->getChildByTag(PetShop::kTagClose)));
  EXPECT_EQ(shopIn(app->scene()), nullptr);
  ASSERT_EQ(readytest::boardIn(*app)->getPetVec().size(), 1u);
  EXPECT_EQ(readytest::boardIn(*app)->getPetVec()[0].petId, 1);
}

TEST_F(PetShopLoopback, RefusedUpgradeLeavesTheDialogAsItWas) {
  ASSERT_NO_FATAL_FAILURE(start());
  PetShop* shop = openShop();
  ASSERT_NE(shop, nullptr);
  tapPet(shop, 0);
  ASSERT_TRUE(app->tap(info(shop)->getButton(PetTK_PInfo::kTagBuy)));
  ASSERT_TRUE(settled());
  for (const auto& c : shop->getChildByTag(PetTK_PInfo::kTagBuyOverlay)->getChildren())
    if (auto* m = dynamic_cast<eng::Menu*>(c.get())) app->tap(m->getChildByTag(PetTK_PInfo::kTagBuyOverlayOk));
  tapPet(shop, 0);
  PetTK_PInfo* dialog = info(shop);
  ASSERT_NE(dialog, nullptr);
  const std::string level = dialog->getLevelLabel()->getString();
  const std::string price = dialog->getPriceLabel()->getString();
  // The client believes it can pay; the server, which holds the account, knows it cannot.
  readytest::user()->setPetDataMintNums(100000);
  ASSERT_TRUE(app->tap(dialog->getButton(PetTK_PInfo::kTagUpgrade)));
  ASSERT_TRUE(settled());
  ASSERT_TRUE(waitFor(
      *app, [&] { return readytest::frameIn(*app) != nullptr; }, 5));
  EXPECT_EQ(readytest::frameIn(*app)->getFrameType(), FRAME_SERVERMSG);
  ASSERT_EQ(info(shop), dialog);
  EXPECT_EQ(dialog->getLevelLabel()->getString(), level);
  EXPECT_EQ(dialog->getPriceLabel()->getString(), price);
  EXPECT_EQ(PetManager::shareManager()->getAllPetInfo()[0].level, std::stoi(level));
}

}  // namespace

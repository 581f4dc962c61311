// The goods menu along the top of the main menu: the balances the server last sent, the level
// with its progress, redrawn counts on "shop_freshdata", and its two ways to the shops.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Base/MainMenuScene.h"
#include "Base/NotificationNames.h"
#include "FrameTestSupport.h"
#include "SettleTestSupport.h"
#include "eng/LabelAtlas.h"
#include "eng/ProgressTimer.h"
#include "lobby/GoodsMenu.h"

namespace {

std::string text(GoodsMenu* g, int tag) {
  auto* label = dynamic_cast<eng::LabelAtlas*>(g->getChildByTag(tag));
  return label ? label->getString() : "<none>";
}

class GoodsStrip : public ::testing::Test {
 protected:
  GoodsMenu* boot(const ScriptedAccount& account) {
    app = std::make_unique<AppHarness>();
    installScript(scriptFor(account));
    app->advance(4.5);
    HttpManager::getInstance()->HttpSendData(HTTP_LOGIN, loginQueryFor("goods-player"));
    EXPECT_TRUE(waitFor(
        *app, [] { return profile()->getUid() != -1; }, 10));
    rankingsAlreadySeen();
    SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
    app->advance(0.6);
    return dynamic_cast<GoodsMenu*>(app->find({1, MainMenuScene::kTagGoodsMenu}));
  }
  std::unique_ptr<AppHarness> app;
};

TEST_F(GoodsStrip, ItShowsTheBalancesAndTheLevelAndRedrawsTheCountsOnShopFreshdata) {
  ScriptedAccount account;
  account.crystals = 42;
  // Level 3 and a quarter of the way to level 4.
  account.experience =
      GameDataManager::getlastAllNeedExperceByGrade(2) + GameDataManager::upLevelneedExpericeByGrade(3) / 4;
  GoodsMenu* g = boot(account);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(profile()->getUserInfo().grade, 3);
  EXPECT_EQ(text(g, GoodsMenu::kTagCrytalNums), "42");
  EXPECT_EQ(text(g, GoodsMenu::kTagMintNums), "3000");
  EXPECT_EQ(text(g, GoodsMenu::kTagGrade), "3");
  EXPECT_EQ(text(g, GoodsMenu::kTagPercent), "25");
  auto* bar = dynamic_cast<eng::ProgressTimer*>(g->getChildByTag(GoodsMenu::kTagProgress));
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->getPercentage(), 25);
  for (int tag : {GoodsMenu::kTagCrytalShine, GoodsMenu::kTagMintShine, GoodsMenu::kTagLevelShine})
    EXPECT_GT(g->getChildByTag(tag)->getNumberOfRunningActions(), 0u) << tag;

  // A purchase reply changes the balances and posts "shop_freshdata": the same strip redraws.
  profile()->setCrytalNums(+8);
  profile()->addMintNums(-500);
  EXPECT_EQ(text(g, GoodsMenu::kTagCrytalNums), "42");
  eng::NotificationCenter::getInstance()->postNotification(Notify::kShopFreshdata);
  EXPECT_EQ(app->find({1, MainMenuScene::kTagGoodsMenu}), g);
  EXPECT_EQ(text(g, GoodsMenu::kTagCrytalNums), "50");
  EXPECT_EQ(text(g, GoodsMenu::kTagMintNums), "2500");
}

TEST_F(GoodsStrip, ThePlusButtonsOpenTheDiamondAndMintShops) {
  GoodsMenu* g = boot(ScriptedAccount{});
  ASSERT_NE(g, nullptr);
  registerProbe(SCREEN_CRYTALSHOP);
  registerProbe(SCREEN_MINTSHOP);
  ASSERT_TRUE(app->tap(g->getChildByTag(GoodsMenu::kTagMenu)->getChildByTag(GoodsMenu::kTagAddCrytal)));
  EXPECT_NE(probeAt(*app, {TAG_CRYTALSHOP}), nullptr);
  // The shop shields the strip; the strip takes touches again when it closes.
  app->find({TAG_CRYTALSHOP})->removeFromParent();
  eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
  ASSERT_TRUE(app->tap(g->getChildByTag(GoodsMenu::kTagMenu)->getChildByTag(GoodsMenu::kTagAddMint)));
  EXPECT_NE(probeAt(*app, {TAG_MINTSHOP}), nullptr);

  // Blocked, the buttons do nothing.
  app->find({TAG_MINTSHOP})->removeFromParent();
  g->setBlock(false);
  ASSERT_TRUE(app->tap(g->getChildByTag(GoodsMenu::kTagMenu)->getChildByTag(GoodsMenu::kTagAddCrytal)));
  EXPECT_EQ(app->find({TAG_CRYTALSHOP}), nullptr);
}

}  // namespace

// Buying diamonds as a player does it: the goods menu's plus button, the diamond shop, the
// desktop host's sandbox payment, the order sent to the reference server on loopback over the
// real libcurl transport, and the balance on the goods menu. A payment success reported twice
// for the same order pays once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "AppHarness.h"
#include "Base/MainMenuScene.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "DesktopHost.h"
#include "data/UserManager.h"
#include "eng/CurlHttpTransport.h"
#include "eng/Director.h"
#include "eng/HttpClient.h"
#include "eng/LabelAtlas.h"
#include "eng/NotificationCenter.h"
#include "eng/TableView.h"
#include "eng/TableViewCell.h"
#include "lobby/GoodsMenu.h"
#include "net/JavaBridge.h"
#include "net/ServerAddress.h"
#include "pets_shops/BaseShop.h"
#include "pets_shops/ZuanshiShop.h"
#include "quillet/server/GameServer.h"
#include "ui/ShopTableView.h"

namespace {

class ShopPaymentEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    quillet::server::ServerOptions o;
    o.databasePath = ":memory:";
    o.threads = 2;
    server = std::make_unique<quillet::server::GameServer>(o);
    std::string error;
    ASSERT_TRUE(server->start(&error)) << error;
    setServerBaseUrl(server->baseUrl());
    JavaBridge::setHost(std::make_shared<DesktopHost>(""));
    app = std::make_unique<AppHarness>();
    eng::HttpClient::getInstance()->setTransport(std::make_unique<eng::CurlHttpTransport>());
  }
  void TearDown() override {
    app.reset();
    JavaBridge::setHost(nullptr);
    setServerBaseUrl("");
  }
  template <class Pred>
  bool waitFor(Pred pred, double maxRealSeconds = 10) {
    for (long i = 0, n = static_cast<long>(maxRealSeconds * 1000); i < n; ++i) {
      if (pred()) return true;
      app->frame();
      ::usleep(1000);
    }
    return pred();
  }
  std::string crytalCount() const {
    auto* label =
        dynamic_cast<eng::LabelAtlas*>(app->find({1, MainMenuScene::kTagGoodsMenu, GoodsMenu::kTagCrytalNums}));
    return label ? label->getString() : "<none>";
  }
  std::string lastPaymentReport() const {
    std::string text;
    for (auto& p : eng::NotificationCenter::getInstance()->postLog())
      if (p.name == Notify::kSendHttpRechargeSucc) text = p.payload.asText();
    return text;
  }

  std::unique_ptr<quillet::server::GameServer> server;
  std::unique_ptr<AppHarness> app;
};

}  // namespace

TEST_F(ShopPaymentEndToEnd, TheSandboxPaymentCreditsTheDiamondsOnceEvenWhenReportedTwice) {
  UserManager* user = UserManager::shareManager();
  // A new player: logged in once the nickname editor stands; the name is not what this is about.
  ASSERT_TRUE(waitFor([&] { return app->find({TAG_MODIFYNAME}) != nullptr; }));
  const int start = user->getTotalCrytal();
  SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
  ASSERT_TRUE(waitFor([&] { return app->find({1, MainMenuScene::kTagGoodsMenu}) != nullptr; }));
  app->advance(1.5);
  app->scene()->removeChildByTag(TAG_ANNOUNCEMENT);
  app->scene()->removeChildByTag(TAG_DAILYSIGN);
  eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
  app->frame();
  EXPECT_EQ(crytalCount(), std::to_string(start));

  ASSERT_TRUE(app->tap(app->find({1, MainMenuScene::kTagGoodsMenu, GoodsMenu::kTagMenu, GoodsMenu::kTagAddCrytal})));
  app->advance(0.5);
  auto* shop = dynamic_cast<ZuanshiShop*>(app->find({TAG_CRYTALSHOP}));
  ASSERT_NE(shop, nullptr);
  // The bottom row: the catalogue's first diamonds.
  const int bottom = shop->getRowCount() - 1;
  ASSERT_GE(bottom, 0);
  const int amount = shop->getAmounts()[bottom];
  eng::TableView* table = shop->getBaseShop()->getTableView()->getTable();
  table->scrollToIndex(bottom);
  app->frame();
  eng::TableViewCell* cell = table->cellAtIndex(bottom);
  ASSERT_NE(cell, nullptr);
  eng::NotificationCenter::getInstance()->clearPostLog();
  ASSERT_TRUE(app->tap(cell->getChildByTag(22)->getChildByTag(222)->getChildByTag(222)));
  ASSERT_TRUE(waitFor([&] { return user->getTotalCrytal() == start + amount; }));
  ASSERT_TRUE(waitFor([&] { return app->find({TAG_WAITING}) == nullptr; }));
  app->frame();
  EXPECT_EQ(crytalCount(), std::to_string(start + amount));

  // The payment host says so again: the server knows the order and pays nothing more.
  const std::string report = lastPaymentReport();
  ASSERT_EQ(std::count(report.begin(), report.end(), '/'), 2) << report;
  JavaBridge::rechargeSuccess(report.c_str());
  ASSERT_TRUE(waitFor([&] { return app->find({TAG_WAITING}) != nullptr; }, 2));
  ASSERT_TRUE(waitFor([&] { return app->find({TAG_WAITING}) == nullptr; }));
  app->frame();
  EXPECT_EQ(user->getTotalCrytal(), start + amount);
  EXPECT_EQ(crytalCount(), std::to_string(start + amount));
  EXPECT_NE(app->find({TAG_CRYTALSHOP}), nullptr);
}

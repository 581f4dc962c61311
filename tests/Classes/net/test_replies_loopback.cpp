// Logging in end to end over loopback: the real HTTP transport, the reference game server on a
// free port, and the reply handler on what it really answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "AppHarness.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/CurlHttpTransport.h"
#include "eng/HttpClient.h"
#include "net/HttpManager.h"
#include "pets_shops/PetManager.h"
#include "quillet/server/GameServer.h"
#include "ui/Frame.h"

namespace {

size_t posts(AppHarness& app, const std::string& name) {
  size_t n = 0;
  for (auto& p : app.posts())
    if (p.name == name) ++n;
  return n;
}

}  // namespace

TEST(LoginLoopback, NewPlayerChoosesANameAndReturnsStraightToTheMainMenu) {
  quillet::server::ServerOptions options;
  options.databasePath = ":memory:";
  options.threads = 2;
  quillet::server::GameServer server(options);
  std::string error;
  ASSERT_TRUE(server.start(&error)) << error;
  const std::string base = server.baseUrl();

  AppHarness app;
  eng::HttpClient::getInstance()->setTransport(std::make_unique<eng::CurlHttpTransport>());
  registerProbe(SCREEN_MODIFYNAME);
  auto* http = HttpManager::getInstance();
  auto* user = UserManager::shareManager();
  const std::string login =
      HttpManager::formatQuery("channelId=%s&coordinate=%s;%s;%s&img=%s&sex=%s&username=%s",
                               {"ch-7", "116.40", "39.90", U8(u8"北京"), "3", "1", U8(u8"玩家 one&two")});

  // A new player: the account arrives and the nickname editor opens.
  http->HttpSendData(base + "/logic/login.php", login, nullptr, false);
  ASSERT_TRUE(waitFor(
      app, [&] { return user->getUid() != -1; }, 10));
  EXPECT_TRUE(user->getUserInfo().nickName.empty());
  EXPECT_GT(user->getTotalMints(), 0);
  EXPECT_EQ(user->getUserOwnLoveHeartNums(), 5);
  EXPECT_FALSE(PetManager::shareManager()->getAllPetInfo().empty());
  EXPECT_FALSE(GameDataManager::sharedManager()->getGoodsInfo(GOODS_DIAMOND).empty());
  EXPECT_NE(app.find({TAG_MODIFYNAME}), nullptr);
  EXPECT_EQ(posts(app, Notify::kGotoMainScene), 0u);
  const int uid = user->getUid();

  // The name chosen in the editor: Chinese, so it travels percent-encoded.
  http->HttpSendData(base + "/logic/editName.php",
                     HttpManager::formatQuery("uid=%d&uname=%s&img=%d", {uid, U8(u8"喵喵侠"), 5}), nullptr, false);
  ASSERT_TRUE(waitFor(
      app, [&] { return posts(app, Notify::kGotoMainScene) == 1; }, 10));
  EXPECT_EQ(user->getUserInfo().nickName, U8(u8"喵喵侠"));
  EXPECT_EQ(user->getUserInfo().headPicFile, "touxiang_5.png");

  // Logging in again as the same player goes straight to the main menu with the name kept.
  eng::NotificationCenter::getInstance()->clearPostLog();
  SceneManager::sharedManager()->getCurrentRuningScene()->removeChildByTag(TAG_MODIFYNAME);
  http->HttpSendData(base + "/logic/login.php", login, nullptr, false);
  ASSERT_TRUE(waitFor(
      app, [&] { return posts(app, Notify::kGotoMainScene) == 1; }, 10));
  EXPECT_EQ(user->getUid(), uid);
  EXPECT_EQ(user->getUserInfo().nickName, U8(u8"喵喵侠"));
  EXPECT_EQ(app.find({TAG_MODIFYNAME}), nullptr);
  EXPECT_EQ(app.find({TAG_FRAME}), nullptr);
}

TEST(LoginLoopback, NoServerListeningOpensTheRetryFrame) {
  // A port that was just free: bind a server, note its port, stop it.
  quillet::server::ServerOptions options;
  options.databasePath = ":memory:";
  options.threads = 1;
  std::string base;
  {
    quillet::server::GameServer server(options);
    ASSERT_TRUE(server.start());
    base = server.baseUrl();
  }
  AppHarness app;
  eng::HttpClient::getInstance()->setTransport(std::make_unique<eng::CurlHttpTransport>());
  HttpManager::getInstance()->HttpSendData(base + "/logic/login.php", "channelId=1", nullptr, false);
  ASSERT_TRUE(waitFor(
      app, [&] { return app.find({TAG_FRAME}) != nullptr; }, 10));
  auto* frame = dynamic_cast<Frame*>(app.find({TAG_FRAME}));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getFrameType(), FRAME_NETFAIL);
  EXPECT_EQ(frame->getRequestAddress(), base + "/logic/login.php?channelId=1");
}

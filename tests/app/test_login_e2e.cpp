// Logging in as a player does it: the logo, the loading scene, the desktop host's identity, the
// reference game server on a loopback port over the real libcurl transport, the nickname editor
// for a new player and the main menu; a returning player goes straight there; with no server the
// retry frame appears, and its Retry logs in once the server is back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "AppHarness.h"
#include "Base/LoadingGame.h"
#include "Base/MainMenuScene.h"
#include "Base/SceneManager.h"
#include "DesktopHost.h"
#include "data/UserManager.h"
#include "eng/CurlHttpTransport.h"
#include "eng/Director.h"
#include "eng/HttpClient.h"
#include "net/JavaBridge.h"
#include "net/ServerAddress.h"
#include "quillet/server/GameServer.h"
#include "social/AlterBox.h"
#include "ui/Frame.h"

namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

std::unique_ptr<quillet::server::GameServer> startServer(int port = 0) {
  quillet::server::ServerOptions o;
  o.databasePath = ":memory:";
  o.threads = 2;
  o.port = port;
  auto server = std::make_unique<quillet::server::GameServer>(o);
  std::string error;
  if (!server->start(&error)) {
    ADD_FAILURE() << "server did not start: " << error;
    return nullptr;
  }
  return server;
}

class LoginEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { JavaBridge::setHost(std::make_shared<DesktopHost>("")); }
  void TearDown() override {
    app.reset();
    JavaBridge::setHost(nullptr);
    setServerBaseUrl("");
  }
  void boot() {
    app = std::make_unique<AppHarness>();
    eng::HttpClient::getInstance()->setTransport(std::make_unique<eng::CurlHttpTransport>());
  }
  // Frames until `pred` holds; replies come from the transport's thread, so real time passes too.
  template <class Pred>
  bool waitFor(Pred pred, double maxRealSeconds = 10) {
    for (long i = 0, n = static_cast<long>(maxRealSeconds * 1000); i < n; ++i) {
      if (pred()) return true;
      app->frame();
      editorSeen = editorSeen || app->find({TAG_MODIFYNAME});
      ::usleep(1000);
    }
    return pred();
  }
  AlterBox* editor() const { return dynamic_cast<AlterBox*>(app->find({TAG_MODIFYNAME})); }
  bool onMainMenu() const {
    return SceneManager::sharedManager()->getCurrentScene() == SCENE_MAINMENU && !app->director().isInTransition() &&
           dynamic_cast<MainMenuScene*>(app->find({1}));
  }
  eng::Node* editorNode(int tag) const {
    return app->find({TAG_MODIFYNAME, AlterBox::kTagFrame,
                      tag == AlterBox::kTagConfirm ? AlterBox::kTagConfirmMenu : AlterBox::kTagDiceMenu, tag});
  }
  eng::Node* frameButton(int tag) const { return app->find({TAG_FRAME, Frame::kMenuTag, tag}); }
  // Focuses the box the way a finger does and types.
  void typeName(const std::string& name) {
    AlterBox* e = editor();
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(app->tap(e->getEditBox()));
    ASSERT_TRUE(e->getEditBox()->isEditing());
    e->getEditBox()->typeText(name);
  }

  std::unique_ptr<AppHarness> app;
  bool editorSeen = false;
};

}  // namespace

TEST_F(LoginEndToEnd, ANewPlayerChoosesANameAndAPictureThenComesBackStraightToTheMainMenu) {
  auto server = startServer();
  ASSERT_NE(server, nullptr);
  setServerBaseUrl(server->baseUrl());
  boot();

  ASSERT_TRUE(waitFor([&] { return editor() != nullptr; }));
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_LOADING);
  const int uid = UserManager::shareManager()->getUid();
  EXPECT_GT(uid, 0);
  EXPECT_TRUE(UserManager::shareManager()->getUserInfo().nickName.empty());
  AlterBox* e = editor();
  EXPECT_FALSE(e->getEditBox()->getText().empty());
  EXPECT_TRUE(e->isConfirmEnabled());

  // A name the editor lets through but the server does not: its message stands in the box.
  typeName(U8(u8"喵 喵"));
  ASSERT_TRUE(e->isConfirmEnabled());
  ASSERT_TRUE(app->tap(editorNode(AlterBox::kTagConfirm)));
  ASSERT_TRUE(waitFor([&] { return !e->isConfirmEnabled(); }));
  EXPECT_EQ(e->getEditBox()->getText(), U8(u8"昵称含有不能使用的字符"));
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_LOADING);

  // The lower picture of the third column, and a name the server takes.
  const eng::Rect chooser = e->getChooser()->worldBoundingBox();
  const eng::Rect backing = e->chooserArea();
  app->tapPoint({chooser.minX() + AlterBox::kCellWidth * 2.5f, backing.minY() + backing.size.height / 4});
  ASSERT_EQ(e->getPicNumber(), 6);
  typeName(U8(u8"喵喵侠"));
  ASSERT_TRUE(app->tap(editorNode(AlterBox::kTagConfirm)));
  ASSERT_TRUE(waitFor([&] { return onMainMenu(); }));
  EXPECT_EQ(UserManager::shareManager()->getUserInfo().nickName, U8(u8"喵喵侠"));
  EXPECT_EQ(UserManager::shareManager()->getUserInfo().headPicFile, "touxiang_6.png");

  // The same identity on a fresh start: no editor on the way.
  app.reset();
  editorSeen = false;
  boot();
  ASSERT_TRUE(waitFor([&] { return onMainMenu(); }));
  EXPECT_FALSE(editorSeen);
  EXPECT_EQ(UserManager::shareManager()->getUid(), uid);
  EXPECT_EQ(UserManager::shareManager()->getUserInfo().nickName, U8(u8"喵喵侠"));
}

TEST_F(LoginEndToEnd, WithNoServerTheRetryFrameRetriesOnceItIsBackAndExitEndsTheGame) {
  // A port that nothing listens on once this server has gone.
  int port = 0;
  {
    auto probe = startServer();
    ASSERT_NE(probe, nullptr);
    port = probe->port();
  }
  setServerBaseUrl("http://127.0.0.1:" + std::to_string(port));
  boot();

  ASSERT_TRUE(waitFor([&] { return frameButton(Frame::kOkTag) != nullptr; }));
  EXPECT_EQ(dynamic_cast<Frame*>(app->find({TAG_FRAME}))->getFrameType(), FRAME_NETFAIL);
  EXPECT_EQ(app->find({TAG_WAITING}), nullptr);

  auto server = startServer(port);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(app->tap(frameButton(Frame::kOkTag)));
  ASSERT_TRUE(waitFor([&] { return editor() != nullptr; }));
  EXPECT_GT(UserManager::shareManager()->getUid(), 0);

  // Down again: this time the player leaves.
  server.reset();
  ASSERT_TRUE(app->tap(editorNode(AlterBox::kTagConfirm)));
  ASSERT_TRUE(waitFor([&] { return frameButton(Frame::kCancelTag) != nullptr; }));
  EXPECT_FALSE(app->director().isEndRequested());
  ASSERT_TRUE(app->tap(frameButton(Frame::kCancelTag)));
  EXPECT_TRUE(app->director().isEndRequested());
}
